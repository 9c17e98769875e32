// ServerQueryResult: a server's rows fetched in steps into a result table.
#include "serverresult.h"

#include "engine/engineerror.h"

#include "engine/server/pglibrary.h"

namespace engine::sql {

// Moves rows from an open server cursor into a result table, turning each field from the server's
// text into its stored form. fetchFirst, fetchMore and readRows all go through take, which
// advances the cursor, the table and rowCount_ together. A closed cursor is what marks the result
// complete.
ServerQueryResult::ServerQueryResult(std::unique_ptr<ResultTable> table, std::unique_ptr<ServerCursor> cursor,
                                     std::vector<ServerValueForm> forms)
    : table_(std::move(table)), cursor_(std::move(cursor)), forms_(std::move(forms))
{
}

qint64 ServerQueryResult::fetchFirst(qint64 rows, const ProgressCallback& progress)
{
    return take(rows, progress);
}

qint64 ServerQueryResult::fetchMore(qint64 rows)
{
    return take(rows, {});
}

qint64 ServerQueryResult::take(qint64 rows, const ProgressCallback& progress) const
{
    if (rows <= 0 || !cursor_->isOpen())
        return 0;
    // The batch may be larger than rows: after a full first fetch of 500, 5000 are asked for
    // ahead, and fetchMore(100) then takes that batch. Hence the tests below use next.asked.
    const ServerCursor::Fetched next = cursor_->fetch(rows, progress);
    const server::PgResult& fetched = next.rows;
    const int count = fetched.rowCount();
    if (fetched.columnCount() != static_cast<int>(forms_.size()) && count > 0)
        throw EngineError(QStringLiteral("The server answered with %1 columns where %2 were asked for")
                              .arg(fetched.columnCount())
                              .arg(forms_.size()));
    // The server makes the next rows while these are stored.
    if (count >= next.asked)
        cursor_->fetchAhead(qMax(next.asked, aheadStep));
    std::vector<QList<QVariant>> stored;
    stored.reserve(static_cast<size_t>(count));
    pg_result* result = fetched.get();
    const server::PgFunctions& pq = server::pq();
    for (int row = 0; row < count; ++row) {
        QList<QVariant> values;
        values.reserve(static_cast<qsizetype>(forms_.size()));
        for (int column = 0; column < static_cast<int>(forms_.size()); ++column) {
            // PQgetvalue gives an empty string for a null too, so only PQgetisnull tells them
            // apart.
            const bool null = pq.PQgetisnull(result, row, column) != 0;
            values.append(storedFromServer(null ? nullptr : pq.PQgetvalue(result, row, column),
                                           pq.PQgetlength(result, row, column), forms_[column]));
        }
        stored.push_back(std::move(values));
    }
    table_->append(stored);
    // Counted after the append, so a failed append leaves rowCount_ unchanged.
    rowCount_ += count;
    // A full batch does not show the end: with exactly 500 rows, the first fetch of 500 leaves the
    // cursor open and the next, bringing 0, closes it.
    if (count < next.asked)
        cursor_->close();
    return count;
}

QList<Record> ServerQueryResult::readRows(qint64 first, int count) const
{
    // Rows not there yet are fetched first: the count grows, the rows read stay as they were.
    while (!complete() && rowCount_ < first + count)
        take(qMax<qint64>(first + count - rowCount_, readStep), {});
    if (first >= rowCount_)
        return {};
    return table_->read(first, count);
}

} // namespace engine::sql
