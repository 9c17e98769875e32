// AddConditions: the condition clauses of the WHERE clause.
#include "conditionclauses.h"

#include "literalformat.h"
#include "statementnames.h"

#include "engine/engineerror.h"

namespace builder {
namespace {

using query::ConditionRow;

// A connector word is written into the statement, so only the two words pass.
QString connectorWord(const QString& word, const QString& field)
{
    // An empty word passes as well: in ExtCon it means that the group goes on, and the caller then
    // reads InCon.
    if (word.isEmpty() || word == QLatin1String("AND") || word == QLatin1String("OR"))
        return word;
    throw engine::EngineError(
        QStringLiteral("The condition row of %1 has the connector %2, which is neither AND nor OR").arg(field, word));
}

// The literal of one value of the row, or refusalMark.
QString literalOf(const ConditionInput& input, const ConditionRow& row, const QString& value)
{
    const std::optional<query::FieldReference> reference = query::FieldReference::parse(row.field);
    if (!reference)
        throw engine::EngineError(QStringLiteral("The condition field %1 names no field of a table").arg(row.field));
    return FormatLiteral(input.types.type(reference->table, reference->field), value, row.kind(), input.locale,
                         input.today);
}

// The form the row's field takes a value in, where a refusal is to say it.
QString formHintOf(const ConditionInput& input, const ConditionRow& row)
{
    const std::optional<query::FieldReference> reference = query::FieldReference::parse(row.field);
    if (!reference)
        return QString();
    return valueFormHint(input.types.type(reference->table, reference->field), row.kind(), input.locale, input.today);
}

// The clause of a row of the kinds 2 to 6, from its literal.
QString valueClause(const QString& field, query::ConditionKind kind, const QString& literal)
{
    // The first and last characters of a pattern's literal are its quotes.
    const QString opening = literal.left(1);
    const QString inner = literal.mid(1, literal.size() - 2);
    const QString closing = literal.right(1);
    const QString percent = QStringLiteral("%");
    switch (kind) {
    case query::EqualTo:
        return QLatin1Char('(') + field + QLatin1Char('=') + literal + QLatin1Char(')');
    case query::NotEqual:
        return QLatin1Char('(') + field + QStringLiteral("<>") + literal + QLatin1Char(')');
    default: {
        // A typed "%" or "_" means itself: such a value is written with an
        // escape character, and only such a value, so other lines stay as
        // they always were.
        const bool wildcards = inner.contains(QLatin1Char('%')) || inner.contains(QLatin1Char('_'));
        QString plain = inner;
        if (wildcards) {
            plain.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            plain.replace(QLatin1Char('%'), QStringLiteral("\\%"));
            plain.replace(QLatin1Char('_'), QStringLiteral("\\_"));
        }
        const QString pattern = kind == query::Containing ? opening + percent + plain + percent + closing
            : kind == query::BeginWith                    ? opening + plain + percent + closing
                                                          : opening + percent + plain + closing;
        const QString escape =
            wildcards ? QStringLiteral(" ESCAPE ") + opening + QLatin1Char('\\') + closing : QString();
        return QLatin1Char('(') + field + QStringLiteral(" LIKE ") + pattern + escape + QLatin1Char(')');
    }
    }
}

// The field as the clause writes it: the reference in the statement's form,
// or the text as it stands when it is none (its literal then fails).
QString clauseField(const QString& text)
{
    const std::optional<query::FieldReference> reference = query::FieldReference::parse(text);
    return reference ? fieldReferenceForm(*reference) : text;
}

} // namespace

std::optional<Refusal> AddConditions(QStringList& lines, const ConditionInput& input, int& checkedRows)
{
    checkedRows = 0;
    const auto refusal = [&input](const QString& message, Refusal::Kind kind, int row, bool stepBack,
                                  Refusal::Place place, const QString& value = {}) {
        const QString field = input.rows.at(row).field;
        QString detail = value.isNull()
            ? QStringLiteral("The cut field %1, row %2.").arg(field).arg(row + 1)
            : QStringLiteral("The cut field %1, row %2: \"%3\".").arg(field).arg(row + 1).arg(value);
        if (const QString hint = value.isNull() ? QString() : formHintOf(input, input.rows.at(row)); !hint.isEmpty())
            detail += QLatin1Char(' ') + hint;
        return Refusal{message, kind, row, stepBack, detail, place};
    };
    for (int at = 0; at < input.rows.size(); ++at) {
        const ConditionRow& row = input.rows.at(at);
        const QString field = clauseField(row.field);
        const query::ConditionKind kind = row.kind();
        if (kind == query::NoKind)
            return refusal(noConditionMessage, Refusal::Kind::Error, at, true, Refusal::Place::Kind);
        if (kind == query::FromTo) {
            if (row.from.isEmpty() && row.to.isEmpty())
                return refusal(noValueMessage, Refusal::Kind::Warning, at, true, Refusal::Place::From);
            checkedRows = at + 1;
            const QString low = row.from.isEmpty() ? QString() : literalOf(input, row, row.from);
            const QString high = row.to.isEmpty() ? QString() : literalOf(input, row, row.to);
            if (low == refusalMark || high == refusalMark)
                return refusal(invalidValueMessage, Refusal::Kind::Error, at, false,
                               low == refusalMark ? Refusal::Place::From : Refusal::Place::To,
                               low == refusalMark ? row.from : row.to);
            if (!row.from.isEmpty() && !row.to.isEmpty())
                lines.append(QStringLiteral("((%1 >= %2) And (%1 <= %3))").arg(field, low, high));
            else if (!row.from.isEmpty())
                lines.append(QStringLiteral("(%1 >= %2)").arg(field, low));
            else
                lines.append(QStringLiteral("(%1 <= %2)").arg(field, high));
        } else {
            if (row.value.isEmpty())
                return refusal(noValueMessage, Refusal::Kind::Warning, at, true, Refusal::Place::Value);
            checkedRows = at + 1;
            const QString literal = literalOf(input, row, row.value);
            if (literal == refusalMark)
                return refusal(invalidValueMessage, Refusal::Kind::Error, at, false, Refusal::Place::Value, row.value);
            lines.append(valueClause(field, kind, literal));
        }
        if (!input.query.advancedMode()) {
            lines.append(QStringLiteral(" AND "));
        } else {
            const QString outer = connectorWord(row.extCon, row.field);
            if (!outer.isEmpty())
                lines.append(QStringLiteral(") %1 (").arg(outer));
            else
                lines.append(QStringLiteral(" %1 ").arg(connectorWord(row.inCon, row.field)));
        }
    }
    if (!lines.isEmpty())
        lines.removeLast();
    lines.append(QStringLiteral(")"));
    return std::nullopt;
}

} // namespace builder
