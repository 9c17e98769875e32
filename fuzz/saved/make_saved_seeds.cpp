// Makes the seed inputs of fuzz_saved from saved queries as the designer
// saves them: each query is written to a SAVLOD.DB by the save the designer
// uses, read back by its load, and written out in the fuzzer's input form.
// The queries are those a person makes on the fuzzer's alias: one table,
// joined tables with sorting, and each kind of condition.
#include "savedfuzzalias.h"
#include "savedfuzzinput.h"

#include "engine/engineerror.h"
#include "saved/conditionline.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

query::ConditionRow row(qint64 group, const char* field, qint64 index, const char* from, const char* to,
                        const char* value, const char* sign, const char* inCon, const char* extCon)
{
    query::ConditionRow made;
    made.mainIndex = group;
    made.field = QString::fromUtf8(field);
    made.index = index;
    made.from = QString::fromUtf8(from);
    made.to = QString::fromUtf8(to);
    made.value = QString::fromUtf8(value);
    made.sign = QString::fromUtf8(sign);
    made.inCon = QString::fromUtf8(inCon);
    made.extCon = QString::fromUtf8(extCon);
    return made;
}

// The rows become text through saved::conditionLine(), in the order given. The joins are not set
// here, even for queries on two tables.
saved::SavedQuery savedQuery(const char* name, const QStringList& tables, const QStringList& view,
                             const QList<query::ConditionRow>& rows, const QStringList& sort, int direction)
{
    saved::SavedQuery query;
    query.name = QString::fromUtf8(name);
    query.alias = savedfuzz::aliasName;
    query.tables = tables;
    query.viewFields = view;
    for (const query::ConditionRow& condition : rows)
        query.conditionLines.append(saved::conditionLine(condition));
    query.sortFields = sort;
    query.sortDirection = direction;
    return query;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: make_saved_seeds DIRECTORY\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too, and an existing folder is no error.
    QDir().mkpath(out);
    // The position gives the file name: "names" becomes query1 and "not paid" query4, so a new
    // query belongs at the end if the others are to keep theirs. Tables and fields must be ones
    // that makeFuzzAlias() creates.
    const QList<saved::SavedQuery> queries{
        savedQuery("names", {"CUSTOMER"}, {"CUSTOMER.\"Name\""}, {}, {}, 1),
        savedQuery("big orders", {"CUSTOMER", "ORDERS"}, {"CUSTOMER.\"Name\"", "ORDERS.\"AMOUNT\""},
                   {row(1, "ORDERS.\"AMOUNT\"", 1, "100", "300", "", "1", "", "")}, {"ORDERS.\"AMOUNT\""}, 0),
        savedQuery("parts of Ann", {"CUSTOMER", "ITEMS"}, {"ITEMS.\"Part\"", "ITEMS.\"Note\"", "CUSTOMER.\"Since\""},
                   {row(1, "CUSTOMER.\"Name\"", 1, "", "", "Ann", "2", "OR", ""),
                    row(1, "CUSTOMER.\"Name\"", 2, "", "", "D", "5", "", "AND"),
                    row(2, "ITEMS.\"Part\"", 1, "", "", "ol", "4", "", "")},
                   {"CUSTOMER.\"Name\"", "ITEMS.\"Part\""}, 1),
        savedQuery("not paid", {"ORDERS"}, {"ORDERS.\"ORDERNO\"", "ORDERS.\"PAID\""},
                   {row(1, "ORDERS.\"PAID\"", 1, "", "", "true", "3", "", "")}, {}, 1),
    };
    try {
        // Must come first: it creates the working directory and points the environment at the
        // alias.
        const QString work = savedfuzz::makeFuzzAlias();
        saved::ensureSavedQueryTable(work);
        engine::Table table;
        table.setDatabaseName(work);
        table.setTableName(QStringLiteral("SAVLOD.DB"));
        table.open();
        for (qsizetype i = 0; i < queries.size(); ++i) {
            saved::writeSavedQuery(table, queries[i]);
            // readSavedQuery() below is given no name, so it depends on this search to bring the
            // table to the right record. Records of earlier queries stay in the table, which is
            // why each name must be different.
            if (!saved::findSavedQuery(table, queries[i].name))
                throw engine::EngineError(
                    QStringLiteral("the saved query %1 was not found again").arg(queries[i].name));
            QFile file(QStringLiteral("%1/query%2").arg(out).arg(i + 1));
            if (!file.open(QIODevice::WriteOnly))
                throw engine::EngineError(QStringLiteral("cannot write %1").arg(file.fileName()));
            // The seed is encoded from the record read back, not from queries[i], so it holds the
            // texts as the table returned them.
            file.write(savedfuzz::encode(saved::readSavedQuery(table)));
        }
    } catch (const engine::EngineError& error) {
        // The first error ends the run; seeds written before it stay in the folder.
        std::fprintf(stderr, "make_saved_seeds: %s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
