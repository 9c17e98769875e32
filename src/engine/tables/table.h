// The table component: a cursor over the records of one table, as the
// program's windows use it. It names its table by a database (an alias, or
// a directory such as the working directory) and a file name, opens it for
// shared or exclusive use, moves over the records in the order of the
// active index, and edits, inserts and deletes records.
//
// The records are held in memory while the table is open. Every change that
// is posted, deleted or emptied rewrites the table's files at once and
// atomically (FileSetCommit), so other users and a crash see the old or the
// new table; once the change's journal is in place it has happened, and the
// component shows the new records even when its last steps were left to the
// next opener. Keys and indexes follow the order the file keeps values in
// (tableformats::ValueOrder), so the order is the same open and reopened.
// A shared user takes up other users' posted changes when it next moves to
// the first or last record, looks for a key, changes index, refreshes or
// writes.
//
// Fields are reached by position. Values follow the conventions of
// tablereader.h; as text, dates read and write as YYYY-MM-DD, times as
// HH:MM:SS[.mmm], date-times as a date, "T" and a time, logical values as
// true/false, binary fields as hexadecimal; the empty text is a blank field.
#pragma once

#include "engine/tablereader.h"
#include "filestamp.h"
#include "tableformats.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace engine {

class TableLock;

class Table : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    // A record's mark: a position to come back to while the table is open.
    struct Bookmark {
        quint64 id = 0; // 0: no record
        bool isValid() const { return id != 0; }
        bool operator==(const Bookmark&) const = default;
    };

    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    // An alias, or a directory (written as a path with a '/'; a bare name
    // that no alias has may also name a folder). Empty: the working directory.
    void setDatabaseName(const QString& database);
    QString databaseName() const { return database_; }
    // The table's file name, with ".db", ".dbf" or bare (bare names are
    // resolved as resolveTableFile does). Only while the table is closed.
    void setTableName(const QString& name);
    QString tableName() const { return tableName_; }
    void setExclusive(bool exclusive);
    bool exclusive() const { return exclusive_; }
    // The path of the table's main file, as found on disk.
    QString filePath() const;

    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    // Removes every record. Needs the table open.
    void emptyTable();
    // Reads the table again if another user changed it.
    void refresh();

    int recordCount();
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // The position of the current record in the active order, -1 for none.
    int recordNumber() const;

    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }

    // The empty name is the primary key (or the table's own order for a
    // table without one). Other names: an index made with addIndex, or the
    // name of a field, the name Paradox gives a one-field index. The
    // current record stays current.
    void setIndexName(const QString& name);
    QString indexName() const { return indexName_; }
    // An index over the given fields (by position), kept in memory.
    void addIndex(const QString& name, const QList<int>& fields);
    QStringList indexNames() const;

    // Makes current the first record whose leading index fields equal the
    // values (as with setFieldValue); answers whether there was one. When
    // there was none the current record stays.
    bool findKey(const QVariantList& values);

    // Starts a new blank record: append() for the end of the table, insert()
    // before the current record. A keyed table puts it in key order on post.
    void append();
    void insert();
    // Starts, fills from values in field order (missing ones blank) and posts.
    void appendRecord(const QVariantList& values);
    void insertRecord(const QVariantList& values);
    void edit();
    // Writes the record being edited or inserted. An edited record that
    // another user changed or deleted since the edit began is refused
    // (EngineError), and the record stays in the edit state.
    void post();
    void cancel();
    // Moving, finding and changing the index first post a record that was
    // changed and drop one that was not.
    // Deletes the current record; the next one becomes current (the last
    // when the deleted one was last).
    void deleteRecord();

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& mark) const;
    void gotoBookmark(const Bookmark& mark);

    int fieldCount() const { return static_cast<int>(table_.fields.size()); }
    const QList<FieldInfo>& fields() const { return table_.fields; }
    // The position of the named field (any case), -1 when none.
    int fieldIndex(const QString& name) const;
    int keyFieldCount() const { return table_.keyFieldCount; }

    QVariant fieldValue(int field) const;
    bool isNull(int field) const { return !fieldValue(field).isValid(); }
    QString fieldAsString(int field) const;
    qint64 fieldAsInteger(int field) const;
    QStringList memoLines(int field) const;
    // Writing needs the edit or insert state. A string keeps at most its width.
    void setFieldValue(int field, const QVariant& value);
    void setFieldAsString(int field, const QString& text);
    void setFieldAsInteger(int field, qint64 value);
    void setMemoLines(int field, const QStringList& lines);
    void clearField(int field) { setFieldValue(field, QVariant()); }

    // The text form of a value of the field, as fieldAsString gives it.
    static QString valueText(const FieldInfo& field, const QVariant& value);

signals:
    void afterOpen();
    // The current record changed (field -1), or one field of the record
    // being edited did.
    void dataChanged(int field);

private:
    struct Row {
        quint64 id;
        Record values;
    };
    struct Index {
        QString name;
        QList<int> fields;
    };

    void requireOpen(const char* action) const;
    void requireEditing(const char* action) const;
    void requireField(int field) const;
    const Record* currentValues() const;
    void resolvePath();
    void loadFromDisk();
    bool diskChanged() const;
    void syncWithDisk();
    void rebuildOrder();
    void moveTo(int position);
    void placeOn(quint64 id);
    const Index* findIndex(const QString& name) const;
    int comparePrimary(const Record& a, const Record& b) const;
    bool sameValues(const Record& a, const Record& b) const;
    // Applies the change to the table's latest records and writes them.
    void writeChange(const std::function<void(QList<Row>&)>& change);
    void ensureIndex(const QString& name);
    void leaveEditing();
    void checkKeyUnique(const QList<Row>& rows, const Row& row) const;
    void fillAutoIncrement(const QList<Row>& rows, Record& values) const;
    Record blankRecord() const;
    void startInsert(bool atEnd);
    // A new record from values in field order, posted at once; nothing is left half-made.
    void postNewRecord(const QVariantList& values, bool atEnd);

    QString database_;
    QString tableName_;
    bool exclusive_ = false;
    QString path_;
    std::unique_ptr<TableLock> lock_;
    tableformats::LoadedTable table_;
    QList<Row> rows_; // in the table's own (primary key) order
    QList<Index> indexes_;
    QString indexName_;
    QList<int> order_; // positions into rows_, in the active index's order
    int position_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    Record buffer_;
    Record asRead_; // the edited record as it was when the edit began
    quint64 editedId_ = 0;
    bool modified_ = false;
    bool insertAtEnd_ = true;
    quint64 insertBeforeId_ = 0;
    quint64 nextId_ = 1;
    FileStamp diskStamp_;
};

} // namespace engine
