// What every table format gives the rest of the engine: the fields of a
// table and its records, read in the table's own order.
//
// Values are QVariants: an invalid QVariant is a blank (null) field;
// otherwise string and memo fields are QString, whole numbers qint64,
// floating-point and currency double, BCD a QString holding its exact
// decimal ("-12.50"), logical bool, date QDate, time QTime, date-time
// QDateTime in UTC (no time zone is applied), and binary fields (blob,
// graphic, OLE, bytes) QByteArray.
#pragma once

#include "fieldtype.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace engine {

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0; // characters or bytes as the format counts them
    int decimals = 0; // digits after the point, where the format has them
    QString nativeType; // the format's own name of the type, such as "Alpha" or "N"
};

using Record = QList<QVariant>;

class TableReader {
public:
    virtual ~TableReader() = default;

    virtual const QList<FieldInfo>& fields() const = 0;
    // The number of records next() will deliver.
    virtual qint64 recordCount() const = 0;
    // The next record in the table's order; false past the last one.
    // A damaged file raises EngineError naming the file and the fault.
    virtual bool next(Record& record) = 0;
};

} // namespace engine
