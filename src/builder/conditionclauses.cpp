// AddConditions: the condition clauses of the WHERE clause.
#include "conditionclauses.h"

#include "literalformat.h"
#include "statementnames.h"

#include "designer/conditiontable.h"
#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "platform/prompter.h"

#include <algorithm>

namespace builder {
namespace {

using designer::ConditionField;

int kindOf(const QString& sign)
{
    // Exactly one character from 1 to 6 passes and becomes the matching ConditionKind. An empty
    // sign, "7" or "12" gives 0, which no kind uses, so 0 can mean that no condition was chosen.
    if (sign.size() != 1 || sign.at(0) < QLatin1Char('1') || sign.at(0) > QLatin1Char('6'))
        return 0;
    return sign.at(0).unicode() - '0';
}

// Empties the value fields the row's kind does not use and posts the row.
// A row whose other fields are empty already is left as it is: every post
// rewrites the table.
void keepOwnValues(engine::Table& rows, int kind)
{
    // A range uses FVal and TVal, so NotVal is emptied; the other kinds use NotVal, so both ends
    // of the range are emptied.
    const QList<int> others =
        kind == FromTo ? QList<int>{ConditionField::NotVal} : QList<int>{ConditionField::FVal, ConditionField::TVal};
    if (std::all_of(others.begin(), others.end(), [&rows](int field) { return rows.fieldAsString(field).isEmpty(); }))
        return;
    rows.edit();
    for (int field : others)
        rows.setFieldAsString(field, QString());
    rows.post();
}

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

void refuse(BuildInput& input, const QString& message, platform::MessageKind kind, bool stepBack)
{
    // The message comes before the step back, so the user reads the reason first. The callback may
    // be unset and is then left out.
    platform::prompter().inform(message, kind);
    if (stepBack && input.stepBack)
        input.stepBack();
}

} // namespace

// Expects the caller to have written the opening bracket of the group. Each accepted row appends
// exactly two lines, its clause and a connector, and the code after the loop relies on that. A
// refusal returns in the middle of the walk, which keeps the refused row current but leaves the
// lines of earlier rows in the list.
bool AddConditions(QStringList& lines, BuildInput& input)
{
    engine::Table& rows = input.conditionRows;
    if (!rows.isOpen())
        rows.open();
    // A row still being edited is posted first, so that its typed values are stored before the
    // walk moves through the table.
    if (rows.isEditing())
        rows.post();
    const QString& alias = input.state.alias;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString reference = rows.fieldAsString(ConditionField::FldName);
        const QString field = fieldReferenceForm(reference);
        const int kind = kindOf(rows.fieldAsString(ConditionField::Sign));
        if (kind == 0) {
            // A missing kind or value sends the user back to the conditions; a value that does not
            // fit its field, further down, is only reported.
            refuse(input, noConditionMessage, platform::MessageKind::Error, true);
            return false;
        }
        if (kind == FromTo) {
            const QString low = rows.fieldAsString(ConditionField::FVal);
            const QString high = rows.fieldAsString(ConditionField::TVal);
            // One end is enough for a range; only a row with both ends empty is refused.
            if (low.isEmpty() && high.isEmpty()) {
                refuse(input, noValueMessage, platform::MessageKind::Warning, true);
                return false;
            }
            // The row is tidied before its values are checked, so a row refused for an invalid
            // value has already lost the fields its kind does not use.
            keepOwnValues(rows, kind);
            // An open end stays an empty string and is not formatted, since an empty text would be
            // refused for a number or logical field.
            const QString lowLiteral =
                low.isEmpty() ? QString() : FormatLiteral(alias, reference, low, kind, input.locale);
            const QString highLiteral =
                high.isEmpty() ? QString() : FormatLiteral(alias, reference, high, kind, input.locale);
            // The mark cannot be mistaken for typed text: ### typed for a text field comes back
            // between quotes, so it differs from the bare mark.
            if (lowLiteral == refusalMark || highLiteral == refusalMark) {
                refuse(input, invalidValueMessage, platform::MessageKind::Error, false);
                return false;
            }
            // With 18 and 30 for CUSTOMER."AGE" this gives ((CUSTOMER."AGE" >= 18) And
            // (CUSTOMER."AGE" <= 30)). The texts go into one arg call, which replaces in a single
            // pass, so a %1 inside a typed value is not filled in again.
            if (!low.isEmpty() && !high.isEmpty())
                lines.append(QStringLiteral("((%1 >= %2) And (%1 <= %3))").arg(field, lowLiteral, highLiteral));
            else if (!low.isEmpty())
                lines.append(QStringLiteral("(%1 >= %2)").arg(field, lowLiteral));
            else
                lines.append(QStringLiteral("(%1 <= %2)").arg(field, highLiteral));
        } else {
            const QString value = rows.fieldAsString(ConditionField::NotVal);
            if (value.isEmpty()) {
                refuse(input, noValueMessage, platform::MessageKind::Warning, true);
                return false;
            }
            keepOwnValues(rows, kind);
            const QString literal = FormatLiteral(alias, reference, value, kind, input.locale);
            if (literal == refusalMark) {
                refuse(input, invalidValueMessage, platform::MessageKind::Error, false);
                return false;
            }
            // The first and last characters of a pattern's literal are its quotes.
            const QString opening = literal.left(1);
            // FormatLiteral quotes whatever it accepts for the pattern kinds, so this cut fits
            // them. For a bare number it would lose digits, but the comparisons use the whole
            // literal and not these parts.
            const QString inner = literal.mid(1, literal.size() - 2);
            const QString closing = literal.right(1);
            const QString percent = QStringLiteral("%");
            switch (kind) {
            case EqualTo:
                lines.append(QLatin1Char('(') + field + QLatin1Char('=') + literal + QLatin1Char(')'));
                break;
            case NotEqual:
                lines.append(QLatin1Char('(') + field + QStringLiteral("<>") + literal + QLatin1Char(')'));
                break;
            default: {
                // The percent signs go inside the quotes: for "mi", Containing gives "%mi%",
                // BeginWith "mi%" and EndWith, the kind left over, "%mi".
                const QString pattern = kind == Containing ? opening + percent + inner + percent + closing
                    : kind == BeginWith                    ? opening + inner + percent + closing
                                                           : opening + percent + inner + closing;
                lines.append(QLatin1Char('(') + field + QStringLiteral(" LIKE ") + pattern + QLatin1Char(')'));
                break;
            }
            }
        }
        // The simple mode joins all rows with AND and does not read the connector fields. In the
        // advanced mode ExtCon goes first: it closes the group and opens the next, so OR there
        // gives ") OR (". InCon joins two rows within a group and is read only when ExtCon is
        // empty.
        if (!input.state.advancedMode) {
            lines.append(QStringLiteral(" AND "));
        } else {
            const QString outer = connectorWord(rows.fieldAsString(ConditionField::ExtCon), reference);
            if (!outer.isEmpty())
                lines.append(QStringLiteral(") %1 (").arg(outer));
            else
                lines.append(
                    QStringLiteral(" %1 ").arg(connectorWord(rows.fieldAsString(ConditionField::InCon), reference)));
        }
    }
    // The connector after the last row joins nothing. Dropping the whole line also drops a ") OR
    // (", so the brackets still match. Without a single row this would remove a line of the
    // caller, which is why BuildSelect calls only when rows exist.
    if (!lines.isEmpty())
        lines.removeLast();
    lines.append(QStringLiteral(")"));
    return true;
}

} // namespace builder
