// FormatLiteral.
#include "literalformat.h"

#include "engine/namehelpers.h"

#include "typedvalues.h"

#include "query/fieldreference.h"

#include <optional>

namespace builder {
namespace {

QString quotedText(const QString& text)
{
    QString doubled = text;
    // A quote inside the text is doubled so that it does not end the literal: 5" wide becomes "5""
    // wide". The pattern clauses later take the first and last characters off as the quotes.
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool isPatternKind(query::ConditionKind kind)
{
    return kind == query::Containing || kind == query::BeginWith || kind == query::EndWith;
}

// Numbers stand bare in comparisons and as text in the patterns, where
// LIKE matches the number's digits.
QString numberLiteral(const std::optional<QString>& number, query::ConditionKind kind)
{
    // Text that gives no number becomes the mark, which AddConditions turns into a refusal of the
    // row.
    if (!number)
        return refusalMark;
    // A value of 12 gives 12 for EqualTo but "12" for Containing, since the pattern clause puts
    // its percent signs inside the quotes.
    return isPatternKind(kind) ? quotedText(*number) : *number;
}

} // namespace

QString FormatLiteral(engine::FieldType type, const QString& value, query::ConditionKind kind, const QLocale& locale,
                      const QDate& today)
{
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
        // Only the two words pass, in any letter case: true gives TRUE, while yes is refused.
        if (isPatternKind(kind) || (word != QLatin1String("TRUE") && word != QLatin1String("FALSE")))
            return refusalMark;
        return word;
    }
    case FieldType::Date: {
        const std::optional<QDate> date = typedDate(value, locale, today);
        // The mark covers two cases here: text that is no date, and a pattern kind even when the
        // date is good.
        return date && !isPatternKind(kind) ? quotedText(dateForm(*date)) : refusalMark;
    }
    case FieldType::Time: {
        const std::optional<QTime> time = typedTime(value, locale);
        return time && !isPatternKind(kind) ? quotedText(timeForm(*time)) : refusalMark;
    }
    case FieldType::DateTime: {
        const std::optional<QDateTime> stamp = typedDateTime(value, locale, today);
        if (!stamp || isPatternKind(kind))
            return refusalMark;
        return quotedText(dateForm(stamp->date()) + QLatin1Char(' ') + timeForm(stamp->time()));
    }
    default:
        // Binary, memo and unknown fields hold no value a condition can compare.
        return refusalMark;
    }
}

QString valueFormHint(engine::FieldType type, query::ConditionKind kind, const QLocale& locale, const QDate& today)
{
    // A pattern kind is refused on a date field whatever is typed, so naming a form would not
    // help. The caller adds no hint when this is empty.
    if (isPatternKind(kind))
        return QString();
    if (type == engine::FieldType::Date)
        return QStringLiteral("A date is typed as %1.").arg(dateFormsText(locale, today));
    // Both texts go into one arg call, so a percent sign in the first is not taken for a place to
    // fill. A time after noon shows whether the locale marks AM and PM.
    if (type == engine::FieldType::DateTime)
        return QStringLiteral("A date is typed as %1, a time after it such as %2.")
            .arg(dateFormsText(locale, today), locale.toString(QTime(14, 30), QLocale::ShortFormat));
    return QString();
}

} // namespace builder
