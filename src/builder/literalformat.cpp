// FormatLiteral and FindTableFile.
#include "literalformat.h"

#include "statementnames.h"
#include "typedvalues.h"

#include "engine/engineerror.h"
#include "engine/namehelpers.h"
#include "engine/tables/tableservices.h"

#include <optional>

namespace builder {
namespace {

QString quotedText(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool isPatternKind(int kind)
{
    return kind == Containing || kind == BeginWith || kind == EndWith;
}

// Numbers stand bare in comparisons and as text in the patterns, where
// LIKE matches the number's digits.
QString numberLiteral(const std::optional<QString>& number, int kind)
{
    if (!number)
        return refusalMark;
    return isPatternKind(kind) ? quotedText(*number) : *number;
}

} // namespace

QString FindTableFile(const QString& alias, const QString& table)
{
    const QString wanted = engine::upperAscii(table);
    for (const QString& file : engine::listTableNames(alias, true)) {
        const qsizetype point = file.indexOf(QLatin1Char('.'));
        if (engine::upperAscii(point < 0 ? file : file.left(point)) == wanted)
            return file;
    }
    throw engine::EngineError(QStringLiteral("The alias %1 holds no table %2").arg(alias, table));
}

QString FormatLiteral(const QString& alias, const QString& fieldReference, const QString& value, int kind,
                      const QLocale& locale)
{
    const std::optional<FieldReference> parts = splitFieldReference(fieldReference);
    if (!parts)
        throw engine::EngineError(
            QStringLiteral("The condition field %1 names no field of a table").arg(fieldReference));
    const QString file = FindTableFile(alias, parts->table);
    const engine::FieldType type = engine::fieldTypeByName(alias, file, parts->field);
    using engine::FieldType;
    switch (type) {
    case FieldType::String:
        return quotedText(value);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return numberLiteral(wholeNumberForm(value, locale), kind);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return numberLiteral(decimalNumberForm(value, locale), kind);
    case FieldType::Logical: {
        // A logical value has no text for a pattern to match.
        const QString word = engine::upperAscii(value);
        if (isPatternKind(kind) || (word != QLatin1String("TRUE") && word != QLatin1String("FALSE")))
            return refusalMark;
        return word;
    }
    case FieldType::Date: {
        const std::optional<QDate> date = typedDate(value, locale);
        return date && !isPatternKind(kind) ? quotedText(dateForm(*date)) : refusalMark;
    }
    case FieldType::Time: {
        const std::optional<QTime> time = typedTime(value, locale);
        return time && !isPatternKind(kind) ? quotedText(timeForm(*time)) : refusalMark;
    }
    case FieldType::DateTime: {
        const std::optional<QDateTime> stamp = typedDateTime(value, locale);
        if (!stamp || isPatternKind(kind))
            return refusalMark;
        return quotedText(dateForm(stamp->date()) + QLatin1Char(' ') + timeForm(stamp->time()));
    }
    default:
        // Binary, memo and unknown fields hold no value a condition can compare.
        return refusalMark;
    }
}

} // namespace builder
