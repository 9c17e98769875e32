// ConditionRow's kind and values.
#include "conditionrow.h"

namespace query {

ConditionKind ConditionRow::kind() const
{
    if (sign.size() != 1 || sign.at(0) < u'1' || sign.at(0) > u'6')
        return NoKind;
    return ConditionKind(sign.at(0).unicode() - u'0');
}

ConditionRow ConditionRow::withOwnValuesOnly() const
{
    ConditionRow row = *this;
    if (kind() == FromTo) {
        row.value.clear();
    } else {
        row.from.clear();
        row.to.clear();
    }
    return row;
}

QString rowSummary(const ConditionRow& row, bool withConnectors)
{
    QString text = row.field;
    switch (row.kind()) {
    case FromTo:
        if (!row.from.isEmpty())
            text += QStringLiteral(" from ") + row.from;
        if (!row.to.isEmpty())
            text += QStringLiteral(" to ") + row.to;
        break;
    case EqualTo:
        text += QStringLiteral(" = ") + row.value;
        break;
    case NotEqual:
        text += QStringLiteral(" not ") + row.value;
        break;
    case Containing:
        text += QStringLiteral(" containing ") + row.value;
        break;
    case BeginWith:
        text += QStringLiteral(" begins with ") + row.value;
        break;
    case EndWith:
        text += QStringLiteral(" ends with ") + row.value;
        break;
    case NoKind:
        break;
    }
    if (withConnectors) {
        // The same-field connector in the "Same field" items' letters, the other in capitals.
        if (!row.inCon.isEmpty())
            text += QStringLiteral(", ") + row.inCon.left(1) + row.inCon.mid(1).toLower();
        else if (!row.extCon.isEmpty())
            text += QStringLiteral(", ") + row.extCon;
    }
    return text;
}

bool joinsByOr(const QList<ConditionRow>& rows)
{
    const QString orWord = QStringLiteral("OR");
    for (const ConditionRow& row : rows)
        if (row.inCon == orWord || row.extCon == orWord)
            return true;
    return false;
}

} // namespace query
