// ValueBinder: typed binding of reader values; see valuebinder.h.
#include "valuebinder.h"

#include "sqlvalues.h"

#include "engine/engineerror.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace engine::sql {
namespace {

void check(sqlite3_stmt* statement, int code)
{
    if (code != SQLITE_OK)
        throw EngineError(QStringLiteral("Local SQL: cannot bind a value: %1")
                              .arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)))));
}

// Any stored value (null, qint64, double, QString or QByteArray), copied by SQLite.
qint64 bindStored(sqlite3_stmt* statement, int index, const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::UnknownType:
        check(statement, sqlite3_bind_null(statement, index));
        return 0;
    case QMetaType::LongLong:
        check(statement, sqlite3_bind_int64(statement, index, stored.toLongLong()));
        return 8;
    case QMetaType::Double:
        check(statement, sqlite3_bind_double(statement, index, stored.toDouble()));
        return 8;
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        check(statement,
              sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                  SQLITE_TRANSIENT));
        return bytes.size();
    }
    default: {
        const QByteArray text = stored.toString().toUtf8();
        check(statement,
              sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
        return text.size();
    }
    }
}

} // namespace

ValueBinder::ValueBinder(FieldType type) : type_(type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        way_ = Way::Whole;
        break;
    case FieldType::Float:
    case FieldType::Currency:
        way_ = Way::Real;
        break;
    case FieldType::String:
    case FieldType::Memo:
        way_ = Way::Text;
        break;
    default:
        way_ = Way::Other;
        break;
    }
}

qint64 ValueBinder::bind(sqlite3_stmt* statement, int index, const QVariant& value) const
{
    if (value.isNull()) {
        check(statement, sqlite3_bind_null(statement, index));
        return 0;
    }
    // The kind each reader gives for the field's type; any other goes the long way.
    const int kind = value.typeId();
    if (way_ == Way::Whole && kind == QMetaType::LongLong) {
        check(statement, sqlite3_bind_int64(statement, index, *static_cast<const qint64*>(value.constData())));
        return 8;
    }
    if (way_ == Way::Real && kind == QMetaType::Double) {
        check(statement, sqlite3_bind_double(statement, index, *static_cast<const double*>(value.constData())));
        return 8;
    }
    if (way_ == Way::Text && kind == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        check(statement,
              sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC));
        return text.size() + 1;
    }
    return bindStored(statement, index, toStorage(value, type_));
}

} // namespace engine::sql
