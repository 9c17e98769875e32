// The sample tables of the DEMO alias: read from the readable CSV sources
// in data/samples, plus one large sales history made from them by rule, and
// written each in one format: some as Paradox, some as dBASE tables, so that
// both formats meet in one query. The DEMO alias also gets its link file,
// DEMO.INI, with the natural links between the tables.
//
// A source file NAME.csv makes the table NAME.DB or NAME.DBF (formatOf). Its first
// row names the fields as "Name:type[:size[:decimals]]", a leading "*"
// marking the key fields; the types are string, integer, float, money,
// date (YYYY-MM-DD), logical (T or F) and memo. An empty value is a blank.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>

namespace samples {

struct SampleTable {
    QString name;
    QList<engine::FieldInfo> fields;
    int keyFieldCount = 0;
    QList<engine::Record> records;
};

SampleTable readCsvTable(const QString& csvPath);

// `rows` sales of parts to customers by employees, the same for every run.
SampleTable makeSalesHistory(const SampleTable& customers, const SampleTable& parts, const SampleTable& employees,
                             int rows);

// The code page the table's texts are written in: 1252, or 1255 for Hebrew.
int codePageFor(const SampleTable& table);

void writeDbase(const SampleTable& table, const QString& directory);
void writeParadox(const SampleTable& table, const QString& directory);

enum class SampleFormat { Paradox, Dbase };
// The format the sample table is written in.
SampleFormat formatOf(const QString& tableName);
// The table's file name in its format (CUSTOMER.DB, ORDERS.DBF).
QString sampleFileName(const QString& tableName);

// The links between the sample tables, as the link editor writes them.
QStringList naturalLinks();

// Every source table of `sourceDirectory` and the sales history, each in its
// format, into `outputDirectory`, with the link file DEMO.INI of their
// natural links; the names of the tables written.
QStringList makeSampleTables(const QString& sourceDirectory, const QString& outputDirectory);

constexpr int salesHistoryRows = 120000;

} // namespace samples
