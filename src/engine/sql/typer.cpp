// typeExpressions: every expression typed, and every literal typed by the
// field it meets (a date, a time, a number as written), so SQLite compares
// like with like and a value that fits no field is refused where it stands.
#include "compilerpasses.h"
#include "sqlvalues.h"
#include "syntaxwalk.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <optional>

namespace engine::sql {
namespace {

// Walks each expression of a compiled statement and writes into its nodes a value kind, a field
// type and, for literals, the value to store. Columns must already be bound to their tables, since
// their types are the starting point. Typing runs from the leaves up: a comparison types its
// non-literal sides first, then fits the literals to them, and the checks on conditions and totals
// read the kinds left behind. The text parsers answer nothing for what they cannot read, and the
// typer turns that into an error at the literal's position.
QString kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Number:
        return QStringLiteral("a number");
    case ValueKind::Text:
        return QStringLiteral("a text");
    case ValueKind::Logical:
        return QStringLiteral("a logical value");
    case ValueKind::Date:
        return QStringLiteral("a date");
    case ValueKind::Time:
        return QStringLiteral("a time");
    case ValueKind::DateTime:
        return QStringLiteral("a timestamp");
    case ValueKind::Binary:
        return QStringLiteral("a binary value");
    case ValueKind::Condition:
        return QStringLiteral("a condition");
    default:
        return QStringLiteral("a value");
    }
}

// Decides whether a SUM keeps an integer type; the types not listed here make it a floating-point
// total.
bool isWholeNumberType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word;
}

// Accepts month/day/year or year-month-day, with nothing before or after. The patterns check only
// the shape; 2/30/2024 passes them and is refused by the calendar check at the end.
std::optional<QDate> parseDate(const QString& text)
{
    static const QRegularExpression american(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    int year = 0, month = 0, day = 0;
    if (const QRegularExpressionMatch m = american.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
        // The length of the text decides, not the value: 1/1/45 gets a century, while 1/1/0045
        // stays in the year 45.
        if (m.captured(3).size() == 2)
            year += year < twoDigitYearPivot ? 2000 : 1900;
    } else if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Takes hours and minutes, then optional seconds, a fraction only after seconds, and an optional
// AM or PM. Shapes such as 10:75 match the pattern but fail as a QTime.
std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?\\s*([AaPp][Mm])?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(5).toUpper();
    if (!half.isEmpty()) {
        // With AM or PM the hour runs from 1 to 12, so 0:30 AM and 14:00 PM are refused, though
        // 14:00 alone is accepted.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 3 PM gives 15.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    // The digits are a fraction of a second, so they are padded on the right: .5 becomes 500
    // milliseconds and .05 becomes 50.
    const int milliseconds = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt(), milliseconds);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Trimming first keeps a leading space from being taken for the separator. Only the first
    // space or T splits, so in 3/5/2024 2:30 PM the space before PM stays with the time.
    const qsizetype split = trimmed.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const std::optional<QDate> date = parseDate(split < 0 ? trimmed : trimmed.left(split));
    if (!date)
        return std::nullopt;
    // A date without a time stands for midnight.
    QTime time(0, 0);
    if (split >= 0) {
        const std::optional<QTime> parsed = parseTime(trimmed.mid(split + 1).trimmed());
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    // UTC has no daylight saving changes, so the hour written is kept whatever the machine's time
    // zone.
    return QDateTime(*date, time, Qt::UTC);
}

// A number as written: whole numbers that fit 64 bits stay exact.
std::optional<QVariant> parseNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    if (!trimmed.contains(QLatin1Char('.'))) {
        const qint64 whole = trimmed.toLongLong(&ok);
        if (ok)
            return QVariant(whole);
    }
    // Numbers with a point come here, and so do whole numbers too large for 64 bits:
    // 9223372036854775808 becomes a double and may lose digits.
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return QVariant(number);
}

// What a literal is compared with: a field (for the message) and its type.
struct Target {
    // Unknown means that there is nothing to fit; fitLiteral then types the literal on its own.
    ValueKind kind = ValueKind::Unknown;
    FieldType fieldType = FieldType::Unknown;
    QString description; // field "QTY" (integer) of table ORDERS
};

// Types one root expression after another, writing the results into the nodes. Nodes are changed
// in place, and the first misfit ends the pass through failAt.
class Typer {
public:
    explicit Typer(const std::vector<BoundTable>& tables) : tables_(tables) { }

    // The typing must come first, because the check for a condition reads the kind it sets. Totals
    // may stand in the select list, HAVING and ORDER BY; at other places they are refused.
    void typeRoot(Expr& expr, Place place)
    {
        typeNode(expr);
        if (place == Place::Where || place == Place::On || place == Place::Having)
            requireCondition(expr);
        if (place != Place::SelectList && place != Place::Having && place != Place::OrderBy)
            forbidAggregates(expr, place);
    }

private:
    // A logical field or literal and NULL serve as conditions on their own, so WHERE TRUE passes,
    // while WHERE 1 is refused.
    void requireCondition(const Expr& expr) const
    {
        if (expr.valueKind != ValueKind::Condition && expr.valueKind != ValueKind::Logical &&
            expr.valueKind != ValueKind::Null)
            failAt(QStringLiteral("Type mismatch: a condition is expected, not %1").arg(kindName(expr.valueKind)),
                   expr.position);
    }

    // The whole tree is searched, so a total deep inside a comparison, as in QTY > SUM(PRICE), is
    // found and reported at its own position.
    static void forbidAggregates(Expr& root, Place place)
    {
        forEachNode(root, [place](Expr& expr) {
            if (expr.kind == ExprKind::Aggregate)
                failAt(QStringLiteral("%1 cannot stand in %2")
                           .arg(expr.text,
                                place == Place::GroupBy ? QStringLiteral("GROUP BY")
                                                        : QStringLiteral("a WHERE or ON condition")),
                       expr.position);
        });
    }

    // A bound column is named with its type and table, for use in messages; other expressions are
    // described by kind only, so they must have been typed before.
    QString describe(const Expr& expr) const
    {
        if (expr.kind == ExprKind::Column && expr.tableIndex >= 0) {
            const BoundTable& table = tables_[expr.tableIndex];
            return QStringLiteral("field \"%1\" (%2) of table %3")
                .arg(table.source.fields[expr.fieldIndex].name, fieldTypeName(expr.fieldType), table.writtenName);
        }
        return kindName(expr.valueKind);
    }

    Target targetOf(const Expr& expr) const { return Target{expr.valueKind, expr.fieldType, describe(expr)}; }

    // Types a literal on its own, with no field to meet.
    static void typeFreeLiteral(Expr& expr)
    {
        switch (expr.kind) {
        case ExprKind::String:
            expr.valueKind = ValueKind::Text;
            expr.fieldType = FieldType::String;
            expr.storedValue = expr.text;
            break;
        case ExprKind::Number: {
            const std::optional<QVariant> number = parseNumber(expr.text);
            expr.valueKind = ValueKind::Number;
            expr.storedValue = number ? *number : QVariant();
            // The parsed value decides the type: 5 is held as a 64-bit integer and typed Integer,
            // while 5.0 is held as a double and typed Float.
            expr.fieldType = expr.storedValue.typeId() == QMetaType::LongLong ? FieldType::Integer : FieldType::Float;
            break;
        }
        case ExprKind::Boolean:
            expr.valueKind = ValueKind::Logical;
            expr.fieldType = FieldType::Logical;
            // The comparison is exact, so the text of a Boolean literal has to be TRUE in capitals
            // to count as 1.
            expr.storedValue = qint64(expr.text == QLatin1String("TRUE") ? 1 : 0);
            break;
        default:
            // NULL gets a kind but no stored value.
            expr.valueKind = ValueKind::Null;
            break;
        }
    }

    // Quotes are put back around a text, so the message tells "12" from 12. It does not return,
    // which lets callers use the parsed value right after their check.
    [[noreturn]] static void misfit(const Expr& literal, const Target& target)
    {
        const QString written =
            literal.kind == ExprKind::String ? QStringLiteral("\"%1\"").arg(literal.text) : literal.text;
        failAt(QStringLiteral("Type mismatch: the value %1 does not fit %2").arg(written, target.description),
               literal.position);
    }

    // Types a literal by what it meets; a value that does not fit is an error.
    void fitLiteral(Expr& literal, const Target& target) const
    {
        // NULL fits any target. A target of unknown kind, or one that is itself NULL, asks nothing
        // of the literal, which then keeps its own type.
        if (literal.kind == ExprKind::Null || target.kind == ValueKind::Unknown || target.kind == ValueKind::Null) {
            typeFreeLiteral(literal);
            return;
        }
        literal.valueKind = target.kind;
        literal.fieldType = target.fieldType;
        // Trimmed text serves logical values, dates, times and timestamps; the text case below
        // stores the literal untrimmed.
        const QString text = literal.text.trimmed();
        switch (target.kind) {
        case ValueKind::Number: {
            if (literal.kind == ExprKind::Boolean)
                misfit(literal, target);
            // A quoted number is accepted too: "12" against a number field is stored as the
            // integer 12. Only the digits matter, not the quotes.
            const std::optional<QVariant> number = parseNumber(literal.text);
            if (!number)
                misfit(literal, target);
            literal.storedValue = *number;
            return;
        }
        case ValueKind::Text:
            // The reverse does not hold: a bare 12 against a text field is refused, since its
            // spelling as text would be a guess.
            if (literal.kind != ExprKind::String)
                misfit(literal, target);
            literal.storedValue = literal.text;
            return;
        case ValueKind::Logical:
            // A Boolean literal gives its value directly, and a quoted true or false is read in
            // any case. A number does not fit, not even 0 or 1.
            if (literal.kind == ExprKind::Boolean)
                literal.storedValue = qint64(literal.text == QLatin1String("TRUE") ? 1 : 0);
            else if (literal.kind == ExprKind::String && text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                literal.storedValue = qint64(1);
            else if (literal.kind == ExprKind::String && text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                literal.storedValue = qint64(0);
            else
                misfit(literal, target);
            return;
        case ValueKind::Date: {
            // Only a quoted text can be a date; a bare number or Boolean goes straight to the
            // error.
            const std::optional<QDate> date = literal.kind == ExprKind::String ? parseDate(text) : std::nullopt;
            if (!date)
                misfit(literal, target);
            // Storing it in the field's own form lets the literal compare equal with the values
            // copied from the table.
            literal.storedValue = toStorage(*date, FieldType::Date);
            return;
        }
        case ValueKind::Time: {
            const std::optional<QTime> time = literal.kind == ExprKind::String ? parseTime(text) : std::nullopt;
            if (!time)
                misfit(literal, target);
            literal.storedValue = toStorage(*time, FieldType::Time);
            return;
        }
        case ValueKind::DateTime: {
            // A date alone fits a timestamp and means midnight, so an equality with it finds only
            // rows stamped exactly at midnight.
            const std::optional<QDateTime> stamp =
                literal.kind == ExprKind::String ? parseDateTime(text) : std::nullopt;
            if (!stamp)
                misfit(literal, target);
            literal.storedValue = toStorage(*stamp, FieldType::DateTime);
            return;
        }
        default:
            // Binary fields and conditions end up here, since no literal can be written for them.
            failAt(QStringLiteral("Type mismatch: %1 cannot be compared").arg(target.description), literal.position);
        }
    }

    // Both sides of a comparison must be of one kind; a literal takes the
    // kind of the field it meets.
    void typeComparison(Expr& expr, size_t firstValue)
    {
        // The first argument is the side that all the others are measured against, for a plain
        // comparison as well as for BETWEEN and IN.
        Expr& left = *expr.args[0];
        // Non-literals are typed before any literal is looked at, because a literal takes its kind
        // from them.
        for (ExprPtr& arg : expr.args)
            if (!isLiteral(*arg))
                typeNode(*arg);
        if (isLiteral(left)) {
            // The first non-literal decides, else the first literal's own type.
            for (ExprPtr& arg : expr.args) {
                if (!isLiteral(*arg)) {
                    // In 5 < QTY the left side is fitted to QTY. When several non-literals follow,
                    // the first one decides, and the others are checked against it below.
                    fitLiteral(left, targetOf(*arg));
                    break;
                }
            }
            // Still unknown here means that every argument is a literal. In '1' = 1 the left side
            // becomes a text, and the bare number on the right is then refused.
            if (left.valueKind == ValueKind::Unknown)
                typeFreeLiteral(left);
        }
        // This stands before the look at the other side, so a binary field is refused even when
        // compared with NULL.
        if (left.valueKind == ValueKind::Binary)
            failAt(QStringLiteral("Type mismatch: %1 cannot be compared").arg(describe(left)), left.position);
        if (left.valueKind == ValueKind::Condition)
            failAt(QStringLiteral("Type mismatch: a condition cannot be compared"), left.position);
        // The target is taken only now, after the left side has its final kind; an earlier one
        // could still be unknown and would let misfits through.
        const Target target = targetOf(left);
        for (size_t i = firstValue; i < expr.args.size(); ++i) {
            Expr& value = *expr.args[i];
            if (isLiteral(value)) {
                fitLiteral(value, target);
                continue;
            }
            // Kinds must be equal, not field types: a SmallInt field compares with a Float field,
            // but a date does not compare with a timestamp. NULL goes with either side.
            if (value.valueKind != left.valueKind && value.valueKind != ValueKind::Null &&
                left.valueKind != ValueKind::Null)
                failAt(QStringLiteral("Type mismatch: cannot compare %1 with %2").arg(describe(left), describe(value)),
                       value.position);
        }
        expr.valueKind = ValueKind::Condition;
    }

    // Types the value, the pattern and the optional escape character, each by its own rule; unlike
    // a comparison, the literals are not fitted to the field.
    void typeLike(Expr& expr)
    {
        Expr& value = *expr.args[0];
        Expr& pattern = *expr.args[1];
        if (isLiteral(value))
            typeFreeLiteral(value);
        else
            typeNode(value);
        // Numbers are allowed on the left as well as texts; dates, times and logical values are
        // not.
        if (value.valueKind != ValueKind::Text && value.valueKind != ValueKind::Number &&
            value.valueKind != ValueKind::Null)
            failAt(QStringLiteral("Type mismatch: LIKE needs a text or a number, not %1").arg(describe(value)),
                   expr.position);
        if (isLiteral(pattern)) {
            // The pattern is text; a number written bare stands for its digits.
            if (pattern.kind == ExprKind::Boolean)
                failAt(QStringLiteral("Type mismatch: a LIKE pattern must be a text"), pattern.position);
            typeFreeLiteral(pattern);
            if (pattern.kind == ExprKind::Number)
                pattern.storedValue = pattern.text;
            pattern.valueKind = pattern.kind == ExprKind::Null ? ValueKind::Null : ValueKind::Text;
        } else {
            typeNode(pattern);
            if (pattern.valueKind != ValueKind::Text)
                failAt(QStringLiteral("Type mismatch: a LIKE pattern must be a text, not %1").arg(describe(pattern)),
                       pattern.position);
        }
        if (expr.args.size() == 3) {
            // The escape character is written in the statement: one character in quotes.
            Expr& escape = *expr.args[2];
            // Counting in UCS-4 makes a character outside the basic plane, which QString holds as
            // two units, count as one. An empty text is refused.
            if (escape.kind != ExprKind::String || escape.text.toUcs4().size() != 1)
                failAt(QStringLiteral("ESCAPE needs one character in quotes"), escape.position);
            typeFreeLiteral(escape);
            escape.valueKind = ValueKind::Text;
        }
        expr.valueKind = ValueKind::Condition;
    }

    // Types the argument first and derives the type of the total from it. The order of the
    // branches matters, as COUNT leaves before the checks that the others must pass.
    void typeAggregate(Expr& expr)
    {
        // The flag is seen at any depth below the argument, so SUM(MAX(QTY)) is refused at the
        // inner total.
        if (inAggregate_)
            failAt(QStringLiteral("%1 cannot stand inside another total").arg(expr.text), expr.position);
        // A total without an argument is a count of rows.
        if (expr.args.empty()) {
            expr.valueKind = ValueKind::Number;
            expr.fieldType = FieldType::Integer;
            return;
        }
        inAggregate_ = true;
        Expr& arg = *expr.args[0];
        if (isLiteral(arg))
            typeFreeLiteral(arg);
        else
            typeNode(arg);
        // Clearing the flag here lets totals stand side by side, as in SUM(A) > SUM(B).
        inAggregate_ = false;
        // COUNT accepts an argument of any kind, binary fields included, because its result does
        // not depend on the values' type.
        if (expr.text == QLatin1String("COUNT")) {
            expr.valueKind = ValueKind::Number;
            expr.fieldType = FieldType::Integer;
            return;
        }
        if (arg.valueKind == ValueKind::Binary || arg.valueKind == ValueKind::Condition)
            failAt(QStringLiteral("Type mismatch: %1 cannot take %2").arg(expr.text, describe(arg)), arg.position);
        if (expr.text == QLatin1String("SUM") || expr.text == QLatin1String("AVG")) {
            if (arg.valueKind != ValueKind::Number && arg.valueKind != ValueKind::Null)
                failAt(QStringLiteral("Type mismatch: %1 needs a number, not %2").arg(expr.text, describe(arg)),
                       arg.position);
            expr.valueKind = ValueKind::Number;
            // A SUM of a whole-number field stays Integer, while AVG is Float even over integers,
            // since 1 and 2 average to 1.5.
            expr.fieldType = expr.text == QLatin1String("SUM") && isWholeNumberType(arg.fieldType) ? FieldType::Integer
                                                                                                   : FieldType::Float;
            return;
        }
        // The remaining totals answer one of the kind they are given, so a date field gives a date
        // that can be compared with date literals.
        expr.valueKind = arg.valueKind;
        expr.fieldType = arg.fieldType;
    }

    // Serves NOT, AND and OR alike. Each argument is typed and then must be a condition itself, so
    // QTY AND TRUE is refused at QTY.
    void typeConnective(Expr& expr)
    {
        for (ExprPtr& arg : expr.args) {
            if (isLiteral(*arg))
                typeFreeLiteral(*arg);
            else
                typeNode(*arg);
            requireCondition(*arg);
        }
        expr.valueKind = ValueKind::Condition;
    }

    // Dispatches on the kind of node and recurses through the methods above. There is no default
    // case, so a new kind of expression needs its own case here or it stays untyped.
    void typeNode(Expr& expr)
    {
        switch (expr.kind) {
        case ExprKind::Column:
            expr.valueKind = valueKindOf(expr.fieldType);
            if (expr.valueKind == ValueKind::Unknown)
                expr.valueKind = ValueKind::Binary;
            return;
        case ExprKind::String:
        case ExprKind::Number:
        case ExprKind::Boolean:
        case ExprKind::Null:
            typeFreeLiteral(expr);
            return;
        case ExprKind::Compare:
            typeComparison(expr, 1);
            return;
        case ExprKind::Between:
        case ExprKind::In:
            // For BETWEEN both bounds, and for IN every list entry, must match the first argument,
            // so QTY BETWEEN 1 AND 'x' is refused at 'x'.
            typeComparison(expr, 1);
            return;
        case ExprKind::Like:
            typeLike(expr);
            return;
        case ExprKind::IsNull:
            // The argument may be of any kind, binary fields included, as only its presence is
            // asked about.
            if (isLiteral(*expr.args[0]))
                typeFreeLiteral(*expr.args[0]);
            else
                typeNode(*expr.args[0]);
            expr.valueKind = ValueKind::Condition;
            return;
        case ExprKind::Not:
        case ExprKind::And:
        case ExprKind::Or:
            typeConnective(expr);
            return;
        case ExprKind::Aggregate:
            typeAggregate(expr);
            return;
        }
    }

    // Held by reference, so the tables must outlive the typer; describe uses the column's indexes
    // into them unchecked.
    const std::vector<BoundTable>& tables_;
    // True only while the argument of a total is being typed.
    bool inAggregate_ = false;
};

} // namespace

void typeExpressions(CompiledStatement& compiled)
{
    // One typer serves all roots in turn, which works because the flag for totals is false again
    // after each root that succeeds.
    Typer typer(compiled.tables);
    forEachRoot(compiled.syntax, [&typer](ExprPtr& root, Place place) { typer.typeRoot(*root, place); });
}

} // namespace engine::sql
