// Conversions between engine values and their stored SQLite forms.
#include "sqlvalues.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace engine::sql {

ValueKind valueKindOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return ValueKind::Text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return ValueKind::Number;
    case FieldType::Logical:
        return ValueKind::Logical;
    case FieldType::Date:
        return ValueKind::Date;
    case FieldType::Time:
        return ValueKind::Time;
    case FieldType::DateTime:
        return ValueKind::DateTime;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return ValueKind::Binary;
    case FieldType::Unknown:
        // Leaves the switch for the return below. With no default label, a compiler can warn when
        // a new FieldType is not handled here.
        break;
    }
    return ValueKind::Unknown;
}

// The column type must suit what toStorage() produces: dates, times and logicals are INTEGER
// because they are stored as whole numbers. A type of unknown kind gives an empty string.
QString storageTypeName(FieldType type)
{
    switch (valueKindOf(type)) {
    case ValueKind::Text:
        return QStringLiteral("TEXT");
    case ValueKind::Number:
        return (type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD)
            ? QStringLiteral("REAL")
            : QStringLiteral("INTEGER");
    case ValueKind::Logical:
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return QStringLiteral("INTEGER");
    case ValueKind::Binary:
        return QStringLiteral("BLOB");
    default:
        return QString();
    }
}

// The form is chosen by the type the value actually holds; the field type matters only for BCD. An
// invalid or null value becomes an invalid QVariant, the same that fromStorage() returns for NULL.
QVariant toStorage(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        // A day number, so dates compare as integers: 2000-01-01 is stored as 2451545.
        return value.toDate().toJulianDay();
    case QMetaType::QTime:
        // Milliseconds since midnight: 01:00:00 is stored as 3600000.
        return qint64(value.toTime().msecsSinceStartOfDay());
    case QMetaType::QDateTime:
        // Milliseconds since the epoch, which fix an instant. fromStorage() rebuilds it in UTC, so
        // the time zone of the original value is not kept.
        return value.toDateTime().toMSecsSinceEpoch();
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    // BCD arrives as its exact decimal text; it is kept as a number so it
    // compares as one.
    if (type == FieldType::BCD) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        // "12.50" is stored as 12.5; text that is not a number, the empty text included, is stored
        // as null.
        return ok ? QVariant(number) : QVariant();
    }
    return value.toString();
}

QVariant fromStorage(sqlite3_stmt* statement, int column, FieldType type)
{
    // Asked before any value is read, because SQLite leaves the reported type undefined once a
    // read has converted the value. NULL must be caught first, as an integer read of it gives 0,
    // which would turn into false or midnight.
    const int storedType = sqlite3_column_type(statement, column);
    if (storedType == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Logical:
        return sqlite3_column_int64(statement, column) != 0;
    case FieldType::Date:
        return QDate::fromJulianDay(sqlite3_column_int64(statement, column));
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(sqlite3_column_int64(statement, column)));
    case FieldType::DateTime:
        return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC);
    default:
        break;
    }
    // The remaining types follow what SQLite holds, not the field type, so a BCD field comes back
    // as a double and not as its decimal text.
    switch (storedType) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // The pointer is fetched before the length, the order SQLite advises. The bytes are
        // copied, since SQLite's buffer lasts only until the next step or conversion.
        return QByteArray(bytes, sqlite3_column_bytes(statement, column));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The length is passed explicitly, so a text with a zero character inside is not cut
        // short.
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

} // namespace engine::sql
