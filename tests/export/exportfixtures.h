// Fixtures of the export tests: a small table of every value the writers
// treat apart (ITEMS), a result that makes its rows on demand for the
// large and failing cases, and the workbook as openpyxl reads it.
#pragma once

#include "engine/sql/queryresult.h"
#include "engine/tablereader.h"

#include <QList>
#include <QStringList>

namespace exporttest {

QList<engine::FieldInfo> itemsFields();
QList<engine::Record> itemsRecords();

// A result of `rows` rows of two columns, N (the row's number from 1) and
// TEXT (`text`), made as they are read; it remembers the largest piece asked for.
class GeneratedResult : public engine::sql::QueryResult {
public:
    GeneratedResult(qint64 rows, QString text);

    const std::vector<engine::sql::ResultColumn>& columns() const override { return columns_; }
    qint64 rowCount() const override { return rows_; }
    bool complete() const override { return true; }
    qint64 fetchMore(qint64) override { return 0; }
    QList<engine::Record> readRows(qint64 first, int count) const override;

    int largestPiece() const { return largestPiece_; }

private:
    std::vector<engine::sql::ResultColumn> columns_;
    qint64 rows_;
    QString text_;
    mutable int largestPiece_ = 0;
};

// The worksheet's title, then one JSON array a row (see readworkbook.py);
// the reader's complaint as the one line "ERROR: ..." when it fails.
QStringList readWorkbook(const QString& path);

} // namespace exporttest
