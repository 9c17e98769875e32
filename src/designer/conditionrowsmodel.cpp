// ConditionRowsModel: the rows of ASKPRM.DB for AskGrid.
#include "conditionrowsmodel.h"

#include "engine/tables/table.h"

#include <QThread>
#include <QTimer>

namespace designer {

using namespace query;

namespace {

// Counts a walk of the model over the table for its lifetime.
class WalkGuard {
public:
    // A count rather than a flag lets walks nest. tableChanged ignores the table's signals while
    // it is above zero, and the destructor lowers it again also when a table call throws.
    explicit WalkGuard(int& depth) : depth_(depth) { ++depth_; }
    ~WalkGuard() { --depth_; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    int& depth_;
};

constexpr int fieldCount = conditionFieldCount;

// How long a reload waits while a message box or another nested loop runs.
constexpr int postponedReloadMs = 50;

} // namespace

ConditionRowsModel::ConditionRowsModel(engine::Table& table, std::function<bool()> advancedMode, QObject* parent)
    : QAbstractTableModel(parent), table_(table), advancedMode_(std::move(advancedMode))
{
    connect(&table_, &engine::Table::dataChanged, this, &ConditionRowsModel::tableChanged);
}

int ConditionRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ConditionRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fieldCount;
}

QVariant ConditionRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fieldCount)
        return {};
    const ConditionRow& row = rows_[index.row()];
    // The field's column shows the whole row, as the builder reads it.
    if (index.column() == FldName && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return rowSummary(row, advancedMode_ && advancedMode_());
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    return fieldText(row, ConditionField(index.column()));
}

QVariant ConditionRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // currentRow() answers -1 when there is no current record, which matches no section, so the
    // header then shows no mark.
    if (orientation == Qt::Vertical)
        return section == currentRow() ? QStringLiteral("\u25B8") : QString(); // the row indicator
    const auto& fields = conditionTableLayout().fields;
    return section >= 0 && section < fields.size() ? QVariant(fields[section].name) : QVariant();
}

Qt::ItemFlags ConditionRowsModel::flags(const QModelIndex& index) const
{
    // The grid only shows the rows; the bound controls edit them.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QString ConditionRowsModel::value(int row, query::ConditionField field) const
{
    return row >= 0 && row < rows_.size() ? fieldText(rows_[row], field) : QString();
}

void ConditionRowsModel::reload()
{
    if (!table_.isOpen()) {
        if (!rows_.isEmpty()) {
            beginResetModel();
            rows_.clear();
            endResetModel();
        }
        announceCurrentRow();
        return;
    }
    // Row numbers here count in primary order; rows read while another index is active would stand
    // in other places than currentRow() and setCurrentRow() expect.
    if (table_.isEditing() || !table_.indexName().isEmpty())
        return;
    QList<ConditionRow> rows;
    {
        // The guard's block also covers the return to the mark, so neither the walk nor the way
        // back reaches tableChanged as a change.
        WalkGuard walk(walking_);
        const engine::Table::Bookmark mark = table_.bookmark();
        table_.first();
        while (!table_.eof()) {
            rows.append(currentConditionRow(table_));
            table_.next();
        }
        // Without a valid mark the cursor goes to the first record instead of staying at the end,
        // where the walk stopped.
        if (table_.bookmarkValid(mark))
            table_.gotoBookmark(mark);
        else
            table_.first();
    }
    // With an unchanged count the rows are replaced in place: a model reset would make the grid
    // drop its current index and selection. A reset is needed once the number of rows differs.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        if (!rows_.isEmpty())
            emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, fieldCount - 1));
    } else {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    announceCurrentRow();
}

void ConditionRowsModel::announceCurrentRow()
{
    if (!rows_.isEmpty())
        emit headerDataChanged(Qt::Vertical, 0, static_cast<int>(rows_.size()) - 1);
    const int row = currentRow();
    emit rowsShown(row);
    // The record is compared by its bookmark id, not its row number: after a deletion another
    // record may stand at the same row, and that counts as a move.
    const quint64 current = table_.isOpen() ? table_.bookmark().id : 0;
    if (current != announced_) {
        announced_ = current;
        emit currentRowMoved(row);
    }
}

int ConditionRowsModel::currentRow() const
{
    if (!table_.isOpen() || !table_.indexName().isEmpty())
        return -1;
    const int row = table_.recordNumber();
    // The table can hold more records than the last reload saw: with 5 rows read, a new record at
    // number 5 answers -1 until the next reload.
    return row < rows_.size() ? row : -1;
}

void ConditionRowsModel::setCurrentRow(int row)
{
    if (!table_.isOpen() || row < 0 || row == table_.recordNumber())
        return;
    // Asked before the walk, because first() posts the open edit and the table no longer tells
    // afterwards that there was one.
    const bool posting = table_.isEditing();
    {
        WalkGuard walk(walking_);
        // The cursor is placed by counting from the first record: row 3 takes first() and three
        // calls of next().
        table_.first();
        for (int i = 0; i < row && !table_.eof(); ++i)
            table_.next();
    }
    // The signals of that post came during the walk and were ignored, so the rows have to be read
    // again on request.
    if (posting)
        scheduleReload();
    announceCurrentRow();
}

void ConditionRowsModel::tableChanged(int field)
{
    if (walking_ > 0)
        return;
    const int row = table_.recordNumber();
    // One field changed in an open edit is copied into the kept row, since reload() does nothing
    // during an edit. The row number fits rows_ just in primary order, hence the check of the
    // index.
    if (field >= 0 && field < fieldCount && table_.state() == engine::Table::State::Edit && row >= 0 &&
        row < rows_.size() && table_.indexName().isEmpty()) {
        setFieldText(rows_[row], ConditionField(field), table_.fieldAsString(field));
        emit dataChanged(index(row, field), index(row, field));
        return;
    }
    if (field < 0)
        scheduleReload();
}

void ConditionRowsModel::scheduleReload()
{
    // Several changes in one routine end in a single reload, as the later ones find this request
    // waiting.
    if (reloadPending_)
        return;
    reloadPending_ = true;
    // The loop level at the time of the request is the yardstick: asked at level 1, a message box
    // running at level 2 puts the attempt off by 50 ms at a time until level 1 is back.
    const int level = QThread::currentThread()->loopLevel();
    auto attempt = [this, level](auto& self) -> void {
        // A message box raised in the middle of a routine runs a nested loop;
        // the routine may still be walking the cursor, so wait until it is done.
        if (QThread::currentThread()->loopLevel() > level) {
            QTimer::singleShot(postponedReloadMs, this, [this, self]() { self(self); });
            return;
        }
        // Cleared before reload(), so that a change signalled from then on can ask for another
        // one.
        reloadPending_ = false;
        reload();
    };
    // The model is the timer's context object, so a waiting attempt is dropped when the model is
    // destroyed.
    QTimer::singleShot(0, this, [this, attempt]() { attempt(attempt); });
}

} // namespace designer
