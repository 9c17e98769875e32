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

bool joinsByOr(const QList<ConditionRow>& rows)
{
    const QString orWord = QStringLiteral("OR");
    for (const ConditionRow& row : rows)
        if (row.inCon == orWord || row.extCon == orWord)
            return true;
    return false;
}

} // namespace query
