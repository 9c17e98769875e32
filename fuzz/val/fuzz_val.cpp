// libFuzzer target: the fuzz input as a .VAL file, read through the same
// code as files on disk. Only EngineError may come out; anything else (a
// crash, a sanitizer report, a hang) is a find.
#include "engine/engineerror.h"
#include "engine/paradox/validityfile.h"

using namespace engine::paradox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        MemorySource source(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        const ValidityFile file = readValidityFrom(source, QStringLiteral("fuzz.val"), 1252);
        // Every rule names fields the footer has.
        for (const ReferentialRule& rule : file.rules)
            if (rule.fields.size() != rule.referredFields.size())
                __builtin_trap();
    } catch (const engine::EngineError&) {
    }
    return 0;
}
