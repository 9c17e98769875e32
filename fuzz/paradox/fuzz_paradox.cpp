// libFuzzer target: a .DB file and its .MB file from the fuzz input, read
// in full through the same code as tables on disk. Only EngineError may
// come out; anything else (a crash, a sanitizer report, a hang) is a find.
#include "paradoxfuzzinput.h"

#include "engine/engineerror.h"
#include "engine/paradox/paradoxsource.h"
#include "engine/session.h"

using namespace engine::paradox;

namespace {
class FuzzPassword final : public engine::PasswordSource {
public:
    std::optional<QString> password(const QString&) override { return QString::fromLatin1(paradoxfuzz::password); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzPassword source;
    engine::session().setPasswordSource(&source);
    engine::session().forgetPasswords(); // every input asks afresh
    const paradoxfuzz::Files files = paradoxfuzz::split(data, size);
    try {
        MemorySource header(files.db);
        readHeaderFrom(header, QStringLiteral("fuzz.db"));
    } catch (const engine::EngineError&) {
    }
    try {
        BlobOpener blobs;
        if (!files.mb.isEmpty()) {
            const QByteArray mb = files.mb;
            blobs = [mb] { return std::unique_ptr<ByteSource>(std::make_unique<MemorySource>(mb)); };
        }
        auto reader = openReaderFrom(std::make_unique<MemorySource>(files.db), QStringLiteral("fuzz.db"),
                                     std::move(blobs), QStringLiteral("fuzz.mb"));
        engine::Record record;
        while (reader->next(record)) { }
    } catch (const engine::EngineError&) {
    }
    return 0;
}
