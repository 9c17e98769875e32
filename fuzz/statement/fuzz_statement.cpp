// Feeds arbitrary text to designOfStatement. An EngineError (a text that is
// no statement) or a part no design shows is a proper answer; a crash or a
// hang is a fault, and so is a design that does not come back: the design
// read, built into a statement (every field a text), must read back to a
// design that builds the same statement.
#include "builder/buildselect.h"
#include "builder/statementreader.h"
#include "engine/engineerror.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Every field the design and its rows name, as a text field of its table.
builder::FieldTypes textTypes(const builder::StatementDesign& read)
{
    QHash<QString, QStringList> fields;
    const auto note = [&fields](const query::FieldReference& field) {
        QStringList& known = fields[field.table];
        if (!known.contains(field.field))
            known << field.field;
    };
    for (const QString& table : read.design.tables())
        fields[table];
    for (const query::FieldReference& field : read.design.viewFields())
        note(field);
    for (const query::FieldReference& field : read.design.sortFields())
        note(field);
    for (const query::ConditionRow& row : read.rows) {
        if (const std::optional<query::FieldReference> field = query::FieldReference::parse(row.field))
            note(*field);
    }
    builder::FieldTypes types;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QList<engine::FieldInfo> infos;
        for (const QString& name : it.value()) {
            engine::FieldInfo info;
            info.name = name;
            info.type = engine::FieldType::String;
            infos << info;
        }
        types.add(it.key(), it.key() + QStringLiteral(".DB"), infos);
    }
    return types;
}

[[noreturn]] void fault(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s:\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const builder::DesignReading first = builder::designOfStatement(text);
        if (!first.fits())
            return 0;
        const builder::FieldTypes types = textTypes(*first.design);
        const builder::Statement built = builder::BuildSelect(first.design->design, first.design->rows, types);
        if (!built.built())
            return 0; // an empty value the builder refuses
        const QString statement = builder::statementText(built.lines);
        const builder::DesignReading second = builder::designOfStatement(statement);
        if (!second.fits())
            fault("a built statement does not read back", statement);
        const builder::Statement again = builder::BuildSelect(second.design->design, second.design->rows, types);
        if (again.lines != built.lines)
            fault("a built statement reads back to another statement", statement);
    } catch (const engine::EngineError&) {
    }
    return 0;
}
