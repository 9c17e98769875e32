// engine::server::PgParameter: one value bound to a statement's $n, with the
// server type it is bound as, so no value ever becomes part of a statement's text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

namespace engine::server {

// The server's type numbers (pg_type oids) the engine binds and reads.
namespace pgtype {
constexpr unsigned unknown = 0; // the server infers the type from where the value stands
constexpr unsigned boolean = 16;
constexpr unsigned bytea = 17;
constexpr unsigned int8 = 20;
constexpr unsigned int2 = 21;
constexpr unsigned int4 = 23;
constexpr unsigned text = 25;
constexpr unsigned float4 = 700;
constexpr unsigned float8 = 701;
constexpr unsigned bpchar = 1042;
constexpr unsigned varchar = 1043;
constexpr unsigned date = 1082;
constexpr unsigned time = 1083;
constexpr unsigned timestamp = 1114;
constexpr unsigned timestamptz = 1184;
constexpr unsigned numeric = 1700;
} // namespace pgtype

struct PgParameter {
    unsigned type = pgtype::unknown;
    std::optional<QByteArray> value; // nothing binds NULL
    bool binary = false; // value holds the type's binary form (used for bytea)

    // A value of Qt's kinds bound by its kind: bool, whole numbers (int8),
    // double (float8), QString (text), QDate, QTime, QDateTime (timestamp),
    // QByteArray (bytea, binary); a null QVariant binds NULL of unknown type.
    static PgParameter fromVariant(const QVariant& value);
    static PgParameter ofType(unsigned type, const QString& text) { return {type, text.toUtf8(), false}; }
};

// A statement's parameters laid out as the arrays libpq's calls take; the
// values point into the parameters, which must outlive the arrays.
struct PgParameterArrays {
    explicit PgParameterArrays(const QList<PgParameter>& parameters);
    int count() const { return int(values.size()); }

    std::vector<unsigned> types; // libpq's Oid
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

} // namespace engine::server
