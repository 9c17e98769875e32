// QueryDesign, the query a designer builds, as a value: its alias, the
// chosen tables, the joins between them, the fields to view and to sort by
// with the sort direction, and the two options. Its operations keep the
// query's rules, so no window or page repeats them:
// - a table and a join are each kept once, compared with a..z folded to
//   capitals; a join brings in its two tables;
// - a field is viewed once and sorted by once, compared exactly;
// - a field enters the sort fields only as a field to view, and removing a
//   field to view removes its sort field (only "Clean all" forgets the
//   fields to view and keeps the sort fields);
// - the query can run while it has fields to view, and its direction can be
//   chosen while it has sort fields;
// - advanced mode, once on, stays on.
// The condition rows are kept apart, in ASKPRM.DB (conditiontable.h).
#pragma once

#include "fieldreference.h"
#include "linktext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace query {

// The item index of the "Order direction" group; a saved query may hold any
// other number, which sorts without a direction and is saved back as it was.
enum class SortDirection : int {
    None = -1,
    Descending = 0,
    Ascending = 1,
};

class QueryDesign {
public:
    const QString& alias() const { return alias_; }
    void setAlias(const QString& alias) { alias_ = alias; }

    // Table names without extension, in the order they were chosen.
    const QStringList& tables() const { return tables_; }
    void setTables(const QStringList& tables) { tables_ = tables; }
    // Appends the table unless it is there; false when it was.
    bool addTable(const QString& table);

    const QList<LinkText>& joins() const { return joins_; }
    void clearJoins() { joins_.clear(); }
    // Appends the join and its two tables, the first first, each unless it is
    // there; false when the join was.
    bool addJoin(const LinkText& join);
    // Replaces the joins as they are, as a saved query kept them.
    void setJoins(const QList<LinkText>& joins) { joins_ = joins; }

    const QList<FieldReference>& viewFields() const { return viewFields_; }
    // Appends the field unless it is viewed already; false when it was.
    bool addViewField(const FieldReference& field);
    bool isViewed(const FieldReference& field) const { return viewFields_.contains(field); }
    // Removes the fields to view at these positions, and their sort fields.
    void removeViewFields(const QList<int>& positions);
    // No fields to view and no sort fields.
    void clearViewFields();
    // "Clean all": no fields to view; the sort fields stay as they are.
    void forgetViewFields() { viewFields_.clear(); }
    void moveViewField(int from, int to) { viewFields_.move(from, to); }
    // A query runs while it has fields to view.
    bool canRun() const { return !viewFields_.isEmpty(); }

    const QList<FieldReference>& sortFields() const { return sortFields_; }
    enum class SortAdding { Added, AlreadySorted, NotViewed };
    // Appends a field to view to the sort fields; a field not viewed is not added.
    SortAdding addSortField(const FieldReference& field);
    // Appends the field to the fields to view and to the sort fields.
    void addViewedSortField(const FieldReference& field);
    bool isSorted(const FieldReference& field) const { return sortFields_.contains(field); }
    void removeSortFields(const QList<int>& positions);
    void clearSortFields() { sortFields_.clear(); }
    void moveSortField(int from, int to) { sortFields_.move(from, to); }
    // The direction can be chosen while there are sort fields.
    bool hasSortFields() const { return !sortFields_.isEmpty(); }

    // Both lists as a saved query kept them, not checked against each other.
    void setFields(const QList<FieldReference>& view, const QList<FieldReference>& sort);

    SortDirection sortDirection() const { return sortDirection_; }
    void setSortDirection(SortDirection direction) { sortDirection_ = direction; }

    // "Show duplicate": SELECT without DISTINCT.
    bool showsDuplicates() const { return showDuplicates_; }
    void setShowDuplicates(bool shown) { showDuplicates_ = shown; }

    // The connectors of the condition rows are the user's.
    bool advancedMode() const { return advancedMode_; }
    void enterAdvancedMode() { advancedMode_ = true; }

private:
    QString alias_;
    QStringList tables_;
    QList<LinkText> joins_;
    QList<FieldReference> viewFields_;
    QList<FieldReference> sortFields_;
    SortDirection sortDirection_ = SortDirection::Ascending;
    bool showDuplicates_ = false;
    bool advancedMode_ = false;
};

// The references of texts, and the texts of references.
QStringList textsOf(const QList<FieldReference>& fields);
QStringList joinTextsOf(const QList<LinkText>& joins);

} // namespace query
