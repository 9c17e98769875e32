// engine::server::PgResult: one result of a statement on the server, owning
// libpq's PGresult, with its values as text (the server's text form) or null.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct pg_result;

namespace engine::server {

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);

    bool isNull() const { return !result_; }
    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    // The column's type as the server's type number (an oid of pg_type).
    unsigned columnType(int column) const;
    // The type modifier of the column (such as a varchar's length + 4); -1 when none.
    int columnModifier(int column) const;

    bool isNullValue(int row, int column) const;
    // The value in the server's text form, UTF-8 decoded; empty for null.
    QString text(int row, int column) const;
    // The value's bytes as the server sent them (text form, or binary when asked so).
    QByteArray bytes(int row, int column) const;

    pg_result* get() const { return result_.get(); }

private:
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

} // namespace engine::server
