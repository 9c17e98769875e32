// parameterValue: how the registry and the server alias read NAME=VALUE lines.
#include "engine/aliasparameters.h"

#include <QTest>

// Feeds engine::parameterValue small lists of NAME=VALUE lines from a data slot and checks, row by
// row, whether the name was found and which text came back.
class TestAliasParameters : public QObject {
    Q_OBJECT

private slots:
    void parameterValue_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("found") << QStringList{"DRIVER=STANDARD", "PATH=/a"} << "PATH" << true << "/a";
        QTest::newRow("name in another case") << QStringList{"Path=/a"} << "PATH" << true << "/a";
        QTest::newRow("first of two") << QStringList{"PATH=/a", "PATH=/b"} << "PATH" << true << "/a";
        QTest::newRow("blanks around name and value") << QStringList{"  PATH =  /a b  "} << "PATH" << true << "/a b";
        QTest::newRow("later signs belong to the value") << QStringList{"OPTIONS=a=b"} << "OPTIONS" << true << "a=b";
        QTest::newRow("empty value") << QStringList{"HOST="} << "HOST" << true << "";
        // PATHS begins with PATH, so a match on the start of the line would find it; the whole
        // name before the sign has to be equal.
        QTest::newRow("longer name is another") << QStringList{"PATHS=/a"} << "PATH" << false << "";
        QTest::newRow("value is not a name") << QStringList{"X=PATH"} << "PATH" << false << "";
        QTest::newRow("no lines") << QStringList{} << "PATH" << false << "";
    }
    void parameterValue()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const std::optional<QString> read = engine::parameterValue(lines, name);
        // Presence and text are checked apart, since value_or gives the same empty text for a
        // missing name as for HOST=; has_value alone tells them apart.
        QCOMPARE(read.has_value(), found);
        QCOMPARE(read.value_or(QString()), value);
    }
};

QTEST_MAIN(TestAliasParameters)
#include "test_aliasparameters.moc"
