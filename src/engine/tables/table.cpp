// The table component: records held in memory in the table's own order, an
// order of positions for the active index, and every change written back
// through one atomic rewrite of the table's files (writeChange).

#include "table.h"

#include "changefault.h"
#include "fieldvalues.h"
#include "filesetcommit.h"
#include "filestamp.h"
#include "tablelock.h"
#include "tableservices.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace engine {
namespace {

// A database is a directory when it is written as a path; otherwise it is
// an alias, and only a name that no alias has may name a folder.
QString databaseDirectory(const QString& database)
{
    if (database.isEmpty())
        return QDir::currentPath();
    if (database.contains(QLatin1Char('/')))
        return database;
    try {
        return aliasDirectory(database);
    } catch (const EngineError&) {
        if (QFileInfo(database).isDir())
            return QFileInfo(database).absoluteFilePath();
        // Neither an alias nor a folder: the caller gets the alias's own error.
        throw;
    }
}

// Identifies a record across a reload: its key, or all its values.
QString recordIdentity(const QList<FieldInfo>& fields, const Record& values, int count)
{
    // The separator after each value keeps neighbours apart: without it "1", "23" and "12", "3"
    // would both read "123". With a key, `count` is the number of key fields, which are the first
    // fields of the record.
    QString identity;
    for (int i = 0; i < count && i < values.size(); ++i) {
        identity += fieldvalues::text(fields[i].type, values[i]);
        identity += QChar(0x1f);
    }
    return identity;
}

} // namespace

bool Table::sameValues(const Record& a, const Record& b) const
{
    const int count = static_cast<int>(table_.fields.size());
    return recordIdentity(table_.fields, a, count) == recordIdentity(table_.fields, b, count);
}

Table::Table(QObject* parent) : QObject(parent) { }

Table::~Table() = default;

// The known indexes hold field numbers of the former table, so they are dropped. The active
// index's name stays and is looked up again by open().
void Table::setDatabaseName(const QString& database)
{
    if (isOpen())
        throw EngineError(QStringLiteral("Cannot change the database of the open table %1").arg(tableName_));
    database_ = database;
    indexes_.clear();
}

// Unlike a change of database, this also forgets the active index, so the table opens in its own
// order.
void Table::setTableName(const QString& name)
{
    if (isOpen())
        throw EngineError(QStringLiteral("Cannot change the name of the open table %1").arg(tableName_));
    tableName_ = name;
    indexes_.clear();
    indexName_.clear();
}

// open() picks the kind of lock by this flag and syncWithDisk() relies on it, so it must not
// change while a lock is held.
void Table::setExclusive(bool exclusive)
{
    if (isOpen())
        throw EngineError(QStringLiteral("Cannot change how the open table %1 is shared").arg(tableName_));
    exclusive_ = exclusive;
}

// Set when open() resolves the name, and kept by close().
QString Table::filePath() const
{
    return path_;
}

void Table::resolvePath()
{
    if (tableName_.isEmpty())
        throw EngineError(QStringLiteral("The table component has no table name"));
    const QString directory = databaseDirectory(database_);
    const QString found = findTableFile(directory, tableName_);
    if (found.isEmpty())
        throw EngineError(QStringLiteral("Table %1 does not exist in %2").arg(tableName_, directory));
    path_ = QFileInfo(found).absoluteFilePath();
}

void Table::open()
{
    if (isOpen())
        return;
    resolvePath();
    // The lock on the table's use lasts until close(); the hold for reading below spans only the
    // load.
    lock_ = std::make_unique<TableLock>(path_, exclusive_ ? TableLock::Use::Exclusive : TableLock::Use::Shared);
    try {
        const auto guard = lock_->holdForReading();
        loadFromDisk();
    } catch (...) {
        lock_.reset();
        throw;
    }
    // Set before the index is looked up, because close() in the handler below does nothing on a
    // table that is not open.
    state_ = State::Browse;
    try {
        // The name may come from an earlier opening, since close() keeps it; the fields must be
        // loaded before it can be checked.
        ensureIndex(indexName_);
    } catch (...) {
        close();
        throw;
    }
    rebuildOrder();
    moveTo(0);
    // moveTo() clears both flags, so this has to follow it.
    bof_ = true;
    emit afterOpen();
    emit dataChanged(-1);
}

void Table::close()
{
    if (!isOpen())
        return;
    // As the original component did, an unposted change is dropped.
    state_ = State::Inactive;
    // The rows go but nextId_ runs on, so a bookmark from before the close matches no record after
    // the table is opened again.
    buffer_.clear();
    rows_.clear();
    order_.clear();
    table_ = {};
    lock_.reset();
    position_ = -1;
    eof_ = bof_ = true;
}

// Everything is built aside first, so a failing load leaves the records in memory as they were.
// Afterwards order_ still refers to the old rows: the caller has to call rebuildOrder() and then
// set the position.
void Table::loadFromDisk()
{
    tableformats::LoadedTable loaded = tableformats::loadTable(path_);
    const QList<Row> previous = rows_;
    // Without a key, all the fields together identify a record.
    const int identityFields = loaded.keyFieldCount > 0 ? loaded.keyFieldCount : static_cast<int>(loaded.fields.size());
    // Records that are still there keep their bookmarks.
    QHash<QString, QList<quint64>> known;
    if (!previous.isEmpty() && loaded.fields.size() == table_.fields.size()) {
        // Each identity keeps a list of ids, as records without a key may be alike. Two equal
        // records with ids 4 and 7 get 4 and 7 back in turn; a third one is given a new id.
        for (const Row& row : previous)
            known[recordIdentity(loaded.fields, row.values, identityFields)].append(row.id);
    }
    QList<Row> rows;
    rows.reserve(loaded.records.size());
    for (Record& values : loaded.records) {
        quint64 id = 0;
        auto found = known.find(recordIdentity(loaded.fields, values, identityFields));
        if (found != known.end() && !found->isEmpty())
            id = found->takeFirst();
        // An id of 0 stands for "no record", here as in editedId_ and insertBeforeId_.
        if (id == 0)
            id = nextId_++;
        rows.append({id, std::move(values)});
    }
    // The values were moved into `rows`, so table_ is to keep only the description of the table;
    // rows_ holds the records.
    loaded.records.clear();
    table_ = std::move(loaded);
    rows_ = std::move(rows);
    diskStamp_ = FileStamp::of(path_);
}

bool Table::diskChanged() const
{
    // A journal counts as a change even when the stamp is the same: another process may have
    // stopped before it replaced the main file.
    return FileStamp::of(path_) != diskStamp_ || QFileInfo::exists(FileSetCommit::journalPath(path_));
}

void Table::syncWithDisk()
{
    // During an edit nothing is reloaded, so the buffer and the current record stay together;
    // writeChange() catches up when the record is posted.
    if (!isOpen() || isEditing() || exclusive_ || !diskChanged())
        return;
    // Remembered by id, since a record at position 5 may stand at 6 after another program has
    // added one before it.
    const quint64 current = position_ >= 0 && position_ < order_.size() ? rows_[order_[position_]].id : 0;
    {
        const auto guard = lock_->holdForReading();
        loadFromDisk();
    }
    rebuildOrder();
    placeOn(current);
}

void Table::refresh()
{
    requireOpen("refresh");
    syncWithDisk();
    emit dataChanged(-1);
}

void Table::requireOpen(const char* action) const
{
    if (!isOpen())
        throw EngineError(QStringLiteral("Cannot %1: table %2 is not open").arg(QLatin1String(action), tableName_));
}

void Table::requireEditing(const char* action) const
{
    requireOpen(action);
    if (!isEditing())
        throw EngineError(
            QStringLiteral("Cannot %1: table %2 is not in edit or insert mode").arg(QLatin1String(action), tableName_));
}

void Table::requireField(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw EngineError(QStringLiteral("Table %1 has no field number %2").arg(tableName_).arg(field));
}

// May reload the table and so move the current record to another position; numbers a caller noted
// before may then no longer fit.
int Table::recordCount()
{
    requireOpen("count the records");
    syncWithDisk();
    return static_cast<int>(rows_.size());
}

// Counted from 0 in the order of the active index; -1 when there is no current record.
int Table::recordNumber() const
{
    return isOpen() && position_ >= 0 && position_ < order_.size() ? position_ : -1;
}

void Table::moveTo(int position)
{
    if (order_.isEmpty()) {
        position_ = -1;
        eof_ = bof_ = true;
        return;
    }
    // With 10 records, 12 becomes 9 and -3 becomes 0. Both flags are cleared, so a caller that
    // wants to report an end sets its flag afterwards.
    position_ = std::clamp(position, 0, static_cast<int>(order_.size()) - 1);
    eof_ = bof_ = false;
}

void Table::placeOn(quint64 id)
{
    for (int i = 0; i < order_.size(); ++i) {
        if (rows_[order_[i]].id == id) {
            moveTo(i);
            return;
        }
    }
    // When the record is gone, the same position is kept as far as it exists: position 7 becomes 4
    // when five records are left.
    moveTo(std::min(position_, static_cast<int>(order_.size()) - 1));
}

void Table::first()
{
    requireOpen("go to the first record");
    // Comes before syncWithDisk(), which does nothing while a record is being edited. If posting
    // fails, the exception leaves the position as it was.
    leaveEditing();
    syncWithDisk();
    moveTo(0);
    bof_ = true;
    eof_ = order_.isEmpty();
    emit dataChanged(-1);
}

void Table::last()
{
    requireOpen("go to the last record");
    leaveEditing();
    syncWithDisk();
    moveTo(static_cast<int>(order_.size()) - 1);
    eof_ = true;
    bof_ = order_.isEmpty();
    emit dataChanged(-1);
}

// At the last record only eof_ is set and the position stays, so a loop that runs until the end
// meets each record once. Unlike first() and last(), it does not look for changes on disk itself.
void Table::next()
{
    requireOpen("go to the next record");
    leaveEditing();
    if (position_ < 0 || position_ + 1 >= order_.size()) {
        eof_ = true;
        return;
    }
    ++position_;
    bof_ = eof_ = false;
    emit dataChanged(-1);
}

void Table::prior()
{
    requireOpen("go to the prior record");
    leaveEditing();
    if (position_ <= 0) {
        bof_ = true;
        return;
    }
    --position_;
    bof_ = eof_ = false;
    emit dataChanged(-1);
}

// The pointer leads into indexes_ and holds only until that list changes.
const Table::Index* Table::findIndex(const QString& name) const
{
    for (const Index& index : indexes_) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

QStringList Table::indexNames() const
{
    QStringList names;
    for (const Index& index : indexes_)
        names.append(index.name);
    return names;
}

// An index here is a list of fields to sort by, the first one weighing most. It lives in memory
// and nothing is written to disk for it.
void Table::addIndex(const QString& name, const QList<int>& fields)
{
    requireOpen("add an index");
    if (name.isEmpty() || findIndex(name))
        throw EngineError(QStringLiteral("Table %1 already has an index named '%2'").arg(tableName_, name));
    for (const int field : fields)
        requireField(field);
    indexes_.append({name, fields});
}

void Table::setIndexName(const QString& name)
{
    requireOpen("change the index");
    leaveEditing();
    // Comes before anything is changed, so an unknown name throws and the former index stays
    // active. An empty name passes and selects the table's own order.
    ensureIndex(name);
    syncWithDisk();
    const quint64 current = position_ >= 0 && position_ < order_.size() ? rows_[order_[position_]].id : 0;
    indexName_ = name;
    rebuildOrder();
    placeOn(current);
    emit dataChanged(-1);
}

void Table::ensureIndex(const QString& name)
{
    if (name.isEmpty() || findIndex(name))
        return;
    // Paradox names a one-field index after its field.
    const int field = fieldIndex(name);
    if (field < 0)
        throw EngineError(QStringLiteral("Table %1 has no index named '%2'").arg(tableName_, name));
    // Takes the field's own spelling, not the caller's; findIndex() ignores case and finds it
    // under either.
    indexes_.append({fields()[field].name, {field}});
}

// The key is made of the first keyFieldCount fields, so i is a field number as well. In a table
// without key any two records compare as equal.
int Table::comparePrimary(const Record& a, const Record& b) const
{
    for (int i = 0; i < table_.keyFieldCount; ++i) {
        if (const int order = table_.order->compare(i, a.value(i), b.value(i)))
            return order;
    }
    return 0;
}

// order_[p] is the index in rows_ of the record at position p: rows C, A, B sorted by that field
// give 1, 2, 0. It must run after every change of rows_, or positions lead to wrong records or
// past the end.
void Table::rebuildOrder()
{
    order_.resize(rows_.size());
    for (int i = 0; i < order_.size(); ++i)
        order_[i] = i;
    const Index* index = indexName_.isEmpty() ? nullptr : findIndex(indexName_);
    if (!index)
        return;
    // Equal index values keep the table's own order.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        for (const int field : index->fields) {
            const int order = table_.order->compare(field, rows_[a].values.value(field), rows_[b].values.value(field));
            if (order)
                return order < 0;
        }
        return false;
    });
}

// Fewer values than key fields are allowed: one value for an index of two fields finds the first
// record that matches in the first field. When none matches, the answer is false and the record
// that was current stays so.
bool Table::findKey(const QVariantList& values)
{
    requireOpen("find a key");
    leaveEditing();
    syncWithDisk();
    QList<int> keyFields;
    if (indexName_.isEmpty()) {
        for (int i = 0; i < table_.keyFieldCount; ++i)
            keyFields.append(i);
    } else {
        // The result is not null: setIndexName() and open() let a name become active only after
        // ensureIndex() has found or added it.
        keyFields = findIndex(indexName_)->fields;
    }
    if (keyFields.isEmpty())
        throw EngineError(QStringLiteral("Table %1 has no key to find records by").arg(tableName_));
    if (values.isEmpty() || values.size() > keyFields.size())
        throw EngineError(QStringLiteral("Table %1: a key of %2 values was looked for, the index has %3 fields")
                              .arg(tableName_)
                              .arg(values.size())
                              .arg(keyFields.size()));
    QVariantList wanted;
    // Brings text or numbers from the caller to the field's own kind, which is what the comparison
    // below works on.
    for (int i = 0; i < values.size(); ++i)
        wanted.append(fieldvalues::convert(table_.fields[keyFields[i]], values[i]));
    for (int position = 0; position < order_.size(); ++position) {
        const Record& row = rows_[order_[position]].values;
        bool equal = true;
        for (int i = 0; i < wanted.size() && equal; ++i)
            equal = table_.order->compare(keyFields[i], row.value(keyFields[i]), wanted[i]) == 0;
        if (equal) {
            moveTo(position);
            emit dataChanged(-1);
            return true;
        }
    }
    return false;
}

// Leads into buffer_ during an edit and into rows_ otherwise, so the pointer must not be kept
// across a call that posts, cancels or reloads.
const Record* Table::currentValues() const
{
    if (!isOpen())
        return nullptr;
    if (isEditing())
        return &buffer_;
    if (position_ < 0 || position_ >= order_.size())
        return nullptr;
    return &rows_[order_[position_]].values;
}

// The values are invalid QVariants, which is how blanks are told: fillAutoIncrement() fills just
// such fields.
Record Table::blankRecord() const
{
    Record record;
    record.resize(table_.fields.size());
    return record;
}

void Table::startInsert(bool atEnd)
{
    requireOpen("insert a record");
    leaveEditing();
    insertAtEnd_ = atEnd;
    // Kept as an id and not as a position, because post() may reload the table first. It is taken
    // after leaveEditing(), which can move the current record.
    insertBeforeId_ = !atEnd && position_ >= 0 && position_ < order_.size() ? rows_[order_[position_]].id : 0;
    buffer_ = blankRecord();
    // Makes post() draw a new id. position_ stays where it was, so cancel() returns to the former
    // record.
    editedId_ = 0;
    modified_ = false;
    state_ = State::Insert;
    emit dataChanged(-1);
}

void Table::append()
{
    startInsert(true);
}

void Table::insert()
{
    startInsert(false);
}

void Table::appendRecord(const QVariantList& values)
{
    postNewRecord(values, true);
}

void Table::insertRecord(const QVariantList& values)
{
    postNewRecord(values, false);
}

void Table::postNewRecord(const QVariantList& values, bool atEnd)
{
    startInsert(atEnd);
    try {
        // Values beyond the last field are passed over; fields without a value stay blank.
        for (int i = 0; i < values.size() && i < fieldCount(); ++i)
            setFieldValue(i, values[i]);
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

void Table::edit()
{
    requireOpen("edit a record");
    if (isEditing())
        return;
    if (position_ < 0 || position_ >= order_.size()) {
        // Editing an empty table starts a new record, as the original did.
        append();
        return;
    }
    const Row& row = rows_[order_[position_]];
    editedId_ = row.id;
    buffer_ = row.values;
    asRead_ = row.values;
    modified_ = false;
    state_ = State::Edit;
}

void Table::leaveEditing()
{
    // As the original component did: a changed record is posted, an
    // untouched one dropped.
    if (!isEditing())
        return;
    // When post() throws, the buffer and the edit mode stay, and the move that led here does not
    // take place.
    if (modified_)
        post();
    else
        cancel();
}

void Table::cancel()
{
    if (!isEditing())
        return;
    state_ = State::Browse;
    buffer_.clear();
    emit dataChanged(-1);
}

// Works on the rows writeChange() has just brought up to date, so numbers given by other programs
// count. A number the caller set himself is kept.
void Table::fillAutoIncrement(const QList<Row>& rows, Record& values) const
{
    QList<Record> records;
    for (int i = 0; i < table_.fields.size(); ++i) {
        if (table_.fields[i].nativeType.compare(QLatin1String("Autoincrement"), Qt::CaseInsensitive) != 0 ||
            values.value(i).isValid())
            continue;
        // The records are copied only once a field really needs a number, and then serve the other
        // fields too.
        if (records.isEmpty()) {
            for (const Row& row : rows)
                records.append(row.values);
        }
        // The header's next value too: a number once given is never given again.
        values[i] = tableformats::nextAutoIncrement(table_, records, i);
    }
}

void Table::checkKeyUnique(const QList<Row>& rows, const Row& row) const
{
    if (table_.keyFieldCount == 0)
        return;
    for (const Row& other : rows) {
        if (other.id != row.id && comparePrimary(other.values, row.values) == 0)
            throw EngineError(
                QStringLiteral("Key violation: table %1 already has a record with this key").arg(tableName_));
    }
}

void Table::post()
{
    requireEditing("post a record");
    Row changed{editedId_ ? editedId_ : nextId_++, buffer_};
    const bool inserting = state_ == State::Insert;
    const quint64 beforeId = insertBeforeId_;
    const bool atEnd = insertAtEnd_;
    writeChange([&](QList<Row>& rows) {
        qsizetype editedAt = -1;
        if (inserting) {
            fillAutoIncrement(rows, changed.values);
        } else {
            const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == changed.id; });
            // A keyed record keeps its place across a reload by its key, so
            // another user's change to it shows only in its values.
            if (found == rows.end() || !sameValues(found->values, asRead_))
                throw EngineError(
                    QStringLiteral("The record of table %1 was changed or deleted by another user").arg(tableName_));
            editedAt = found - rows.begin();
            rows.erase(found);
        }
        checkKeyUnique(rows, changed);
        qsizetype at = rows.size();
        if (table_.keyFieldCount > 0) {
            at = std::upper_bound(rows.begin(), rows.end(), changed,
                                  [&](const Row& a, const Row& b) { return comparePrimary(a.values, b.values) < 0; }) -
                rows.begin();
        } else if (!inserting) {
            at = editedAt; // an edited record of a table without key keeps its place
        } else if (!atEnd && beforeId) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].id == beforeId) {
                    at = i;
                    break;
                }
            }
        }
        rows.insert(at, changed);
    });
    state_ = State::Browse;
    buffer_.clear();
    placeOn(changed.id);
    emit dataChanged(-1);
}

void Table::deleteRecord()
{
    requireOpen("delete a record");
    // The new record is not among the rows yet, so deleting it means dropping the buffer.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (position_ < 0 || position_ >= order_.size())
        throw EngineError(QStringLiteral("Cannot delete: table %1 has no current record").arg(tableName_));
    state_ = State::Browse;
    buffer_.clear();
    // Taken before writeChange(), which may reload the table and shift positions. If another
    // program has deleted the record already, nothing is left to remove and no error is raised.
    const quint64 id = rows_[order_[position_]].id;
    const int position = position_;
    writeChange([&](QList<Row>& rows) { rows.removeIf([&](const Row& r) { return r.id == id; }); });
    // The next record takes the deleted one's place; past the end, the last.
    moveTo(position);
    emit dataChanged(-1);
}

void Table::emptyTable()
{
    requireOpen("empty the table");
    state_ = State::Browse;
    buffer_.clear();
    writeChange([](QList<Row>& rows) { rows.clear(); });
    moveTo(0);
    emit dataChanged(-1);
}

void Table::writeChange(const std::function<void(QList<Row>&)>& change)
{
    TableLock::ChangeGuard guard(*lock_);
    FileSetCommit::recover(path_);
    if (diskChanged()) {
        const quint64 current = position_ >= 0 && position_ < order_.size() ? rows_[order_[position_]].id : 0;
        loadFromDisk();
        rebuildOrder();
        placeOn(current);
    }
    QList<Row> rows = rows_;
    change(rows);
    QList<Record> records;
    records.reserve(rows.size());
    for (const Row& row : rows)
        records.append(row.values);
    FileSetCommit commit(path_);
    tableformats::FileLayout written;
    try {
        written = tableformats::stageTable(path_, table_, records, commit);
        // Once committed the change has happened, even when its last steps
        // were left to the next opener: the records are the new ones.
        commit.commit();
    } catch (const EngineError& error) {
        // Said once for the table, whichever of its files met the fault.
        throw EngineError(changefault::writeFault(path_, error.message()));
    }
    table_.layout = std::move(written);
    diskStamp_ = FileStamp::of(path_);
    rows_ = std::move(rows);
    rebuildOrder();
}

Table::Bookmark Table::bookmark() const
{
    if (!isOpen() || position_ < 0 || position_ >= order_.size())
        return {};
    return {rows_[order_[position_]].id};
}

// Looks only at the records in memory, not at the disk.
bool Table::bookmarkValid(const Bookmark& mark) const
{
    if (!mark.isValid())
        return false;
    return std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.id == mark.id; });
}

void Table::gotoBookmark(const Bookmark& mark)
{
    requireOpen("go to a bookmark");
    // Posting may reload and sort anew, so it has to be over before the position is looked for.
    leaveEditing();
    for (int i = 0; i < order_.size(); ++i) {
        if (rows_[order_[i]].id == mark.id) {
            moveTo(i);
            emit dataChanged(-1);
            return;
        }
    }
    throw EngineError(QStringLiteral("The bookmarked record of table %1 no longer exists").arg(tableName_));
}

int Table::fieldIndex(const QString& name) const
{
    for (int i = 0; i < table_.fields.size(); ++i) {
        if (table_.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Blank when there is no current record; a field number out of range throws instead.
QVariant Table::fieldValue(int field) const
{
    requireField(field);
    const Record* values = currentValues();
    return values ? values->value(field) : QVariant();
}

QString Table::valueText(const FieldInfo& field, const QVariant& value)
{
    return fieldvalues::text(field.type, value);
}

QString Table::fieldAsString(int field) const
{
    // value() gives an empty FieldInfo for a bad number, where [] would not check; this matters
    // because the arguments may be evaluated before fieldValue() has tested the number.
    return valueText(table_.fields.value(field), fieldValue(field));
}

qint64 Table::fieldAsInteger(int field) const
{
    const QVariant value = fieldValue(field);
    // A blank field counts as 0.
    if (!value.isValid())
        return 0;
    bool ok = false;
    // Floating point values are rounded, so 12.6 gives 13. Others are read from their text: " 42 "
    // gives 42, while "12.5" as text throws.
    const qint64 number =
        value.typeId() == QMetaType::Double ? qRound64(value.toDouble()) : value.toString().trimmed().toLongLong(&ok);
    if (value.typeId() != QMetaType::Double && !ok)
        throw EngineError(QStringLiteral("'%1' is not a valid integer value for field %2")
                              .arg(fieldAsString(field), table_.fields[field].name));
    return number;
}

QStringList Table::memoLines(int field) const
{
    QString text = fieldValue(field).toString();
    if (text.isEmpty())
        return {};
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one line break is dropped, the one that ends the last line: "a\r\n\r\n" gives "a" and
    // an empty line. setMemoLines() ends each line with a break, so its lines come back unchanged.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void Table::setFieldValue(int field, const QVariant& value)
{
    requireField(field);
    requireEditing("change a field");
    // If the conversion throws, the buffer and modified_ keep their state. Once modified_ is set,
    // leaving the record posts it instead of dropping it.
    buffer_[field] = fieldvalues::convert(table_.fields[field], value);
    modified_ = true;
    emit dataChanged(field);
}

void Table::setFieldAsString(int field, const QString& text)
{
    setFieldValue(field, QVariant(text));
}

void Table::setFieldAsInteger(int field, qint64 value)
{
    setFieldValue(field, QVariant(value));
}

void Table::setMemoLines(int field, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // An empty list makes the field blank, whereas a list with one empty line stores a line break.
    setFieldValue(field, text.isEmpty() ? QVariant() : QVariant(text));
}

} // namespace engine
