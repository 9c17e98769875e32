// Any bytes as a link file: the profile parser must read them without a
// fault, give an unchanged file back byte for byte, read back what is
// written into it, and LoadLinks must deliver well-formed join texts only.
#include "engine/profilefile.h"
#include "query/linkfile.h"

#include "engine/engineerror.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    engine::ProfileFile file = engine::ProfileFile::fromBytes(bytes);
    check(file.toBytes() == bytes);

    QStringList tables = file.sectionNames();
    for (const QString& section : file.sectionNames()) {
        for (const QString& key : file.keyNames(section)) {
            file.readString(section, key);
            tables.append(key.left(key.indexOf(u'.')));
        }
    }
    tables.removeDuplicates();

    QStringList links;
    links::LoadLinksFromReader(links::LinkFileReader(file), tables, links);
    for (const QString& join : links)
        check(query::LinkText::parseJoin(join).has_value());

    // A write into the file reads back as written, after a trip through bytes.
    const QString value = bytes.size() > 2 ? QString::fromLatin1(bytes.sliced(bytes.size() / 2)) : QStringLiteral("v");
    const QString section = tables.isEmpty() ? QStringLiteral("S") : tables.back();
    const QString key = QStringLiteral("KEY.1");
    try {
        file.writeString(section, key, value);
        check(engine::ProfileFile::fromBytes(file.toBytes()).readString(section, key) == value);
    } catch (const engine::EngineError&) {
        // A name or value the file cannot hold is refused, not written.
    }
    if (!tables.isEmpty()) {
        file.eraseSection(tables.front());
        check(!engine::ProfileFile::fromBytes(file.toBytes()).hasSection(tables.front()));
    }
    return 0;
}
