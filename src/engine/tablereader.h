// What every table format gives the rest of the engine: the fields of a
// table and its records, read in the table's own order.
//
// Two ways to read the records. next() gives QVariants: an invalid QVariant
// is a blank (null) field; otherwise string and memo fields are QString,
// whole numbers qint64, floating-point and currency double, BCD a QString
// holding its exact decimal ("-12.50"), logical bool, date QDate, time
// QTime, date-time QDateTime in UTC (no time zone is applied), and binary
// fields (blob, graphic, OLE, bytes) QByteArray.
//
// nextValues() gives the same values typed, without a QVariant a field, for
// scans that touch every record (the local SQL's load): a kind and an
// integer, a double or a view. Views stay valid until the next call on the
// reader. The dBASE and Paradox readers decode there, and next() is an
// adapter over it; other readers get nextValues() as an adapter over next().
//
//   kind      value                     for
//   Blank     -                         every blank field
//   Integer   integer                   whole numbers, autoincrement
//   Double    number                    floating-point and currency
//   Logical   integer (0 or 1)          logical
//   Date      integer: Julian day       date
//   Time      integer: ms of the day    time
//   DateTime  integer: ms since the start of Julian day 0, UTC   date-time
//   Text      text                      string, memo, formatted memo
//   Decimal   text: the exact decimal   BCD
//   Bytes     bytes                     bytes, blob, graphic, OLE
#pragma once

#include "fieldtype.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters or bytes as the format counts them
    int decimals = 0; // digits after the point, where the format has them
    QString nativeType; // the format's own name of the type, such as "Alpha" or "N"
};

using Record = QList<QVariant>;

enum class ValueKind : quint8 { Blank, Integer, Double, Logical, Date, Time, DateTime, Text, Decimal, Bytes };

inline constexpr qint64 msPerDay = 86400000;

struct FieldValue {
    ValueKind kind = ValueKind::Blank;
    qint64 integer = 0;
    double number = 0;
    QStringView text;
    QByteArrayView bytes;
};

using FieldValues = std::vector<FieldValue>;

namespace detail {
// assignVariant for the kinds it does not take inline.
void assignOtherVariant(QVariant& slot, const FieldValue& value);
} // namespace detail

// The QVariant of a typed value, as next() gives it; `slot` keeps its string
// buffer when it already holds a string of its own. Inline for the kinds
// most fields have, for the readers' next() calls it for every field; a slot
// that holds a value of the same type is overwritten in place.
[[gnu::always_inline]] inline void assignVariant(QVariant& slot, const FieldValue& value)
{
    switch (value.kind) {
    case ValueKind::Blank:
        // Whether the slot holds a value, without a call into Qt.
        if (std::as_const(slot).data_ptr().typeInterface() != nullptr)
            slot = QVariant();
        return;
    case ValueKind::Integer:
        slot.setValue(value.integer);
        return;
    case ValueKind::Double:
        slot.setValue(value.number);
        return;
    case ValueKind::Logical:
        slot.setValue(value.integer != 0);
        return;
    case ValueKind::Date:
        slot.setValue(QDate::fromJulianDay(value.integer));
        return;
    default:
        detail::assignOtherVariant(slot, value);
        return;
    }
}
// The typed value of a QVariant as next() gives it; `text` and `bytes` keep
// what the views point into.
FieldValue valueOfVariant(const QVariant& variant, QString& text, QByteArray& bytes);

class TableReader {
public:
    virtual ~TableReader() = default;

    virtual const QList<FieldInfo>& fields() const = 0;
    // The number of records next() will deliver.
    virtual qint64 recordCount() const = 0;
    // The next record in the table's order; false past the last one.
    // A damaged file raises EngineError naming the file and the fault.
    virtual bool next(Record& record) = 0;
    // The same record typed (see above); a reader uses one of the two ways
    // for a whole scan.
    virtual bool nextValues(FieldValues& values);
    // Before a scan: it needs only these fields (ascending indexes into
    // fields()); a reader may leave the others blank and skip their bytes.
    // Readers that do not skip ignore it.
    virtual void readOnly(const std::vector<int>& fields) { }
    // Before a scan: deliver only every `parts`-th run of records, from run
    // `part` on (0 <= part < parts). A run is about `runRecords` records in
    // the table's order, cut alike by every reader of the same table, so that
    // readers on several threads can share a scan. Readers that cannot answer
    // false and deliver every record.
    virtual bool readPart(int part, int parts, int runRecords) { return false; }
    // After readPart: the run of the record nextValues() gave last, and once
    // it has given the last one, how many runs the table has.
    virtual qint64 currentRun() const { return 0; }
    virtual qint64 runCount() const { return 1; }

private:
    Record adapted_;
    std::vector<QString> adaptedTexts_;
    std::vector<QByteArray> adaptedBytes_;
};

// For readers that decode in place: the fields a scan decodes, every one
// until readOnly() names fewer.
class DecodedFields {
public:
    explicit DecodedFields(size_t count) : count_(count)
    {
        for (size_t field = 0; field < count; ++field)
            list_.push_back(field);
    }

    void readOnly(const std::vector<int>& fields)
    {
        list_.clear();
        for (const int field : fields)
            if (field >= 0 && size_t(field) < count_)
                list_.push_back(size_t(field));
        changed_ = true;
    }

    // Ascending.
    const std::vector<size_t>& list() const { return list_; }

    // Sizes a record's values for every field; after readOnly() the fields
    // no longer decoded are made blank once.
    void prepare(FieldValues& values)
    {
        if (values.size() != count_ || changed_)
            blankAll(values);
    }

private:
    void blankAll(FieldValues& values);

    size_t count_;
    std::vector<size_t> list_;
    bool changed_ = false;
};

// For readers that can share a scan: the part this reader delivers (see
// TableReader::readPart).
class ScanPart {
public:
    // False, and nothing changed, for a part that is none.
    bool set(int part, int parts, int runRecords)
    {
        if (parts < 1 || part < 0 || part >= parts || runRecords < 1)
            return false;
        part_ = part;
        parts_ = parts;
        return true;
    }
    bool owns(qint64 run) const { return parts_ < 2 || run % parts_ == part_; }

private:
    int part_ = 0;
    int parts_ = 1;
};

} // namespace engine
