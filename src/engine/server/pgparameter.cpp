// engine::server::PgParameter: Qt values bound by their kind.
#include "pgparameter.h"

#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace engine::server {

// Turns Qt values into the form libpq sends beside a statement, then lays a list of them out as
// parallel arrays. fromVariant picks the server type from the variant's metatype, so the kind of a
// value and not its content decides the type; a null variant leaves first, whatever its kind.
// PgParameterArrays walks the finished parameters in order, its entry 0 standing for $1. Its value
// pointers borrow the parameters' buffers, so the list must stay alive and unchanged until the
// send call has returned.
PgParameter PgParameter::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return {pgtype::unknown, std::nullopt, false};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return {pgtype::boolean, value.toBool() ? QByteArray("t") : QByteArray("f"), false};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {pgtype::int8, QByteArray::number(value.toLongLong()), false};
    // Unsigned 64-bit values can pass int8's limit of 9223372036854775807, so they go as numeric:
    // 18446744073709551615 keeps its digits.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return {pgtype::numeric, QByteArray::number(value.toULongLong()), false};
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return {pgtype::float8, QByteArray("NaN"), false};
        if (std::isinf(number))
            return {pgtype::float8, number > 0 ? QByteArray("Infinity") : QByteArray("-Infinity"), false};
        // 17 significant digits bring a finite double back exactly; 0.1 goes out as
        // 0.10000000000000001.
        return {pgtype::float8, QByteArray::number(number, 'g', 17), false};
    }
    case QMetaType::QString:
        return {pgtype::text, value.toString().toUtf8(), false};
    case QMetaType::QDate:
        return {pgtype::date, value.toDate().toString(Qt::ISODate).toUtf8(), false};
    case QMetaType::QTime:
        return {pgtype::time, value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8(), false};
    case QMetaType::QDateTime:
        return {pgtype::timestamp, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8(),
                false};
    case QMetaType::QByteArray:
        return {pgtype::bytea, value.toByteArray(), true};
    default:
        throw EngineError(QStringLiteral("A value of the kind %1 cannot be sent to a server")
                              .arg(QString::fromLatin1(value.metaType().name())));
    }
}

PgParameterArrays::PgParameterArrays(const QList<PgParameter>& parameters)
{
    for (const PgParameter& parameter : parameters) {
        types.push_back(parameter.type);
        // A null pointer is libpq's NULL. An empty QByteArray still gives a pointer to its
        // terminator, so an empty string stays distinct from NULL.
        values.push_back(parameter.value ? parameter.value->constData() : nullptr);
        lengths.push_back(parameter.value ? int(parameter.value->size()) : 0);
        formats.push_back(parameter.binary ? 1 : 0);
    }
}

} // namespace engine::server
