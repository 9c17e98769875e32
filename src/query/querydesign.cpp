// QueryDesign's operations.
#include "querydesign.h"

#include "engine/namehelpers.h"

#include <algorithm>

namespace query {
namespace {

// Removes the items at the positions, the last first so the others stay put.
template <typename T> void removeAt(QList<T>& items, QList<int> positions)
{
    // The positions come by value, so sorting leaves the caller's list alone. Repeats have to go,
    // or the second removal would hit the neighbour that moved into the gap. From a, b, c, d the
    // positions 2, 0, 2 become 0, 2 and leave b, d.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (qsizetype i = positions.size() - 1; i >= 0; --i) {
        const int at = positions.at(i);
        if (at >= 0 && at < items.size())
            items.removeAt(at);
    }
}

} // namespace

bool QueryDesign::addTable(const QString& table)
{
    // Only the comparison uses the folded name. The list keeps the spelling that came first, so
    // adding orders after ORDERS changes nothing and returns false.
    const QString folded = engine::upperAscii(table);
    for (const QString& known : tables_)
        if (engine::upperAscii(known) == folded)
            return false;
    tables_.append(table);
    return true;
}

bool QueryDesign::addJoin(const LinkText& join)
{
    // The join text has a direction: A."X"=B."Y" and B."Y"=A."X" count as two joins. A join
    // already known returns before its tables are added, so it does not bring back a table that
    // setTables has dropped.
    const QString folded = engine::upperAscii(join.joinForm());
    for (const LinkText& known : joins_)
        if (engine::upperAscii(known.joinForm()) == folded)
            return false;
    joins_.append(join);
    addTable(join.first.table);
    addTable(join.second.table);
    return true;
}

bool QueryDesign::addViewField(const FieldReference& field)
{
    if (isViewed(field))
        return false;
    viewFields_.append(field);
    return true;
}

void QueryDesign::removeViewFields(const QList<int>& positions)
{
    // The sort fields go first, while the positions still point into the untouched list of fields
    // to view. They are matched by value, not by position, because the two lists have their own
    // orders.
    for (int at : positions)
        if (at >= 0 && at < viewFields_.size())
            sortFields_.removeAll(viewFields_.at(at));
    removeAt(viewFields_, positions);
}

void QueryDesign::clearViewFields()
{
    viewFields_.clear();
    sortFields_.clear();
}

QueryDesign::SortAdding QueryDesign::addSortField(const FieldReference& field)
{
    // This test comes before the one for viewed fields. After forgetViewFields a field can be
    // sorted without being viewed, and it is then reported as AlreadySorted, not as NotViewed.
    if (isSorted(field))
        return SortAdding::AlreadySorted;
    if (!isViewed(field))
        return SortAdding::NotViewed;
    sortFields_.append(field);
    return SortAdding::Added;
}

void QueryDesign::addViewedSortField(const FieldReference& field)
{
    // The result is ignored on purpose of the rule alone: whether the field was new or already
    // viewed, it is viewed before it enters the sort fields.
    addViewField(field);
    if (!isSorted(field))
        sortFields_.append(field);
}

void QueryDesign::removeSortFields(const QList<int>& positions)
{
    removeAt(sortFields_, positions);
}

void QueryDesign::setFields(const QList<FieldReference>& view, const QList<FieldReference>& sort)
{
    // Both lists are replaced without the tests of the adding methods, so repeats and sort fields
    // that are not viewed can enter here.
    viewFields_ = view;
    sortFields_ = sort;
}

QStringList textsOf(const QList<FieldReference>& fields)
{
    QStringList texts;
    texts.reserve(fields.size());
    for (const FieldReference& field : fields)
        texts.append(field.text());
    return texts;
}

QStringList joinTextsOf(const QList<LinkText>& joins)
{
    QStringList texts;
    texts.reserve(joins.size());
    for (const LinkText& join : joins)
        texts.append(join.joinForm());
    return texts;
}

} // namespace query
