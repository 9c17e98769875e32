// The table letters the builder writes are read back by the local SQL as
// letters: never one of its reserved words, however many tables there are.
#include "builder/tableletters.h"

#include "engine/sql/sqlnames.h"
#include "engine/sql/sqlparser.h"

#include <QTest>

class TestTableLetters : public QObject {
    Q_OBJECT

private slots:
    // Past AS (the 45th), ALL, AND and ASC (the 1000th to 1173rd), each
    // table of a FROM list keeps the letter the builder gave it.
    void lettersOfALongFromListParseAsLetters()
    {
        QStringList tables;
        for (int n = 0; n < 1200; ++n)
            tables << QStringLiteral("T%1").arg(n);
        const QStringList letters = builder::tableLetters(tables);
        QCOMPARE(letters.size(), tables.size());
        QStringList from;
        for (qsizetype n = 0; n < tables.size(); ++n) {
            QVERIFY2(!engine::sql::reservedWords().contains(letters.at(n)), qPrintable(letters.at(n)));
            from << tables.at(n) + QLatin1Char(' ') + letters.at(n);
        }
        const engine::sql::SelectStatement statement =
            engine::sql::parseStatement(QStringLiteral("SELECT * FROM ") + from.join(QStringLiteral(", ")));
        QCOMPARE(qsizetype(statement.tables.size()), tables.size());
        for (qsizetype n = 0; n < tables.size(); ++n)
            QCOMPARE(statement.tables.at(size_t(n)).correlation, letters.at(n));
    }

    // The words the parser refuses as a letter are the exported list.
    void everyReservedWordIsRefusedAsALetter()
    {
        for (const QString& word : engine::sql::reservedWords()) {
            const QString statement = QStringLiteral("SELECT * FROM T0 %1").arg(word);
            bool kept = false;
            try {
                kept = engine::sql::parseStatement(statement).tables.at(0).correlation == word;
            } catch (const std::exception&) {
            }
            QVERIFY2(!kept, qPrintable(statement));
        }
    }
};

QTEST_MAIN(TestTableLetters)
#include "test_tableletters.moc"
