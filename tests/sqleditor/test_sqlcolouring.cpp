// The SQL editor's colouring: which part of a statement is a keyword, a
// name, a text, a number, a date or a comment, also across lines.
#include "sqleditor/sqlcolouring.h"
#include "sqleditor/sqlhighlighter.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using sqleditor::SqlPart;

namespace {

// Checks the colouring at two levels: classifySqlLine() on plain strings, and SqlHighlighter on a
// live document. The table of statements goes through classified(), which cuts a statement into
// lines, hands one state from line to line and prints each span as a letter with its text, so an
// expected result is a readable string. The highlighter's test reads the formats laid on a block
// instead and compares their colours with formatOf().
QString letter(SqlPart part)
{
    switch (part) {
    case SqlPart::Keyword:
        return QStringLiteral("K");
    case SqlPart::Name:
        return QStringLiteral("N");
    case SqlPart::Text:
        return QStringLiteral("T");
    case SqlPart::Number:
        return QStringLiteral("9");
    case SqlPart::Date:
        return QStringLiteral("D");
    case SqlPart::Comment:
        return QStringLiteral("C");
    }
    // A value outside the cases above matches no expected string, so its row fails with the span's
    // text in view.
    return QStringLiteral("?");
}

// The statement's lines classified in order, each span as PART(its text),
// the lines' spans joined by " | ".
QString classified(const QString& statement)
{
    QStringList lines;
    sqleditor::SqlLineState state = 0;
    for (const QString& line : statement.split(QLatin1Char('\n'))) {
        QStringList spans;
        // Characters in no span, such as commas, points and operators, leave no trace in the
        // result: A.N prints as N(A) N(N).
        for (const sqleditor::SqlSpan& span : sqleditor::classifySqlLine(line, state))
            spans << letter(span.part) + QLatin1Char('(') + line.mid(span.start, span.length) + QLatin1Char(')');
        lines << spans.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" | "));
}

} // namespace

class TestSqlColouring : public QObject {
    Q_OBJECT

private slots:
    void partsOfStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("parts");
        QTest::newRow("keywords and names") << "SELECT DISTINCT A.\"Name\", B.CITY"
                                            << "K(SELECT) K(DISTINCT) N(A) N(\"Name\") N(B) N(CITY)";
        QTest::newRow("keywords in any case") << "select * from CUSTOMER"
                                              << "K(select) K(from) N(CUSTOMER)";
        // Double quotes hold a name or a text by what stands before them: "City" follows a
        // qualifier's point, "Haifa" an equals sign.
        QTest::newRow("double-quoted text after =") << "WHERE A.\"City\" = \"Haifa\""
                                                    << "K(WHERE) N(A) N(\"City\") T(\"Haifa\")";
        QTest::newRow("field compared with a field") << "A.\"CustNo\" = B.\"CustNo\""
                                                     << "N(A) N(\"CustNo\") N(B) N(\"CustNo\")";
        // The point after "ORDER" makes it a qualifier, although it is quoted and follows = just
        // as "Haifa" does above.
        QTest::newRow("quoted qualifier after =") << "A.\"No\" = \"ORDER\".\"No\""
                                                  << "N(A) N(\"No\") N(\"ORDER\") N(\"No\")";
        QTest::newRow("quoted tables in FROM") << "FROM \"ORDER\" A, CUSTOMER B"
                                               << "K(FROM) N(\"ORDER\") N(A) N(CUSTOMER) N(B)";
        QTest::newRow("date") << "A.\"Day\" >= \"1/5/2020\""
                              << "N(A) N(\"Day\") D(\"1/5/2020\")";
        QTest::newRow("date and time") << "A.\"At\" < \"12/31/1999 23:59:59.250\""
                                       << "N(A) N(\"At\") D(\"12/31/1999 23:59:59.250\")";
        QTest::newRow("time") << "A.\"T\" <> \"08:30:00\""
                              << "N(A) N(\"T\") D(\"08:30:00\")";
        // It begins like a date, but the x in the year makes the whole of it a text.
        QTest::newRow("a text that is not a date") << "A.\"T\" = \"1/5/20x\""
                                                   << "N(A) N(\"T\") T(\"1/5/20x\")";
        QTest::newRow("between numbers") << "A.\"N\" BETWEEN 1 AND 5.25"
                                         << "N(A) N(\"N\") K(BETWEEN) 9(1) K(AND) 9(5.25)";
        QTest::newRow("between texts") << "A.\"N\" BETWEEN \"a\" AND \"b\""
                                       << "N(A) N(\"N\") K(BETWEEN) T(\"a\") K(AND) T(\"b\")";
        // The AND inside a BETWEEN is followed by a value, this one by a new condition. So "b" in
        // the row above is a text and "B" here is a name.
        QTest::newRow("AND between conditions") << "A.\"X\" = \"a\" AND \"B\".\"Y\" = .5"
                                                << "N(A) N(\"X\") T(\"a\") K(AND) N(\"B\") N(\"Y\") 9(.5)";
        // The list goes on giving texts after its comma; once it is closed and OR has come, "Z" is
        // a name again.
        QTest::newRow("IN list") << "A.\"X\" NOT IN (\"a\", \"b\") OR \"Z\" = 1"
                                 << "N(A) N(\"X\") K(NOT) K(IN) T(\"a\") T(\"b\") K(OR) N(\"Z\") 9(1)";
        QTest::newRow("LIKE pattern") << "A.\"X\" NOT LIKE \"Ab%\""
                                      << "N(A) N(\"X\") K(NOT) K(LIKE) T(\"Ab%\")";
        QTest::newRow("single quotes are texts") << "SELECT 'O''Brien', \"Name\""
                                                 << "K(SELECT) T('O''Brien') N(\"Name\")";
        QTest::newRow("doubled quote inside a name") << "SELECT \"a\"\"b\" FROM T"
                                                     << "K(SELECT) N(\"a\"\"b\") K(FROM) N(T)";
        // A blank before the parenthesis still makes SUM a call. COUNT is a name after a point,
        // and also where no parenthesis follows.
        QTest::newRow("totals are keywords as calls") << "SELECT COUNT(*), SUM (A.N), A.COUNT, COUNT FROM T A"
                                                      << "K(SELECT) K(COUNT) K(SUM) N(A) N(N) N(A) N(COUNT) N(COUNT) "
                                                         "K(FROM) N(T) N(A)";
        QTest::newRow("keyword after a point is a name") << "SELECT A.ORDER FROM T A"
                                                         << "K(SELECT) N(A) N(ORDER) K(FROM) N(T) N(A)";
        QTest::newRow("comment") << "SELECT * -- the \"rest\" = 'x'"
                                 << "K(SELECT) C(-- the \"rest\" = 'x')";
        QTest::newRow("Hebrew names and text")
            << QStringLiteral(
                   "SELECT \u05D0.\"\u05E9\u05DD\" FROM \u05DC\u05E7\u05D5\u05D7 \u05D0 WHERE "
                   "\u05D0.\"\u05E9\u05DD\" = \"\u05D3\u05E0\"")
            << QStringLiteral(
                   "K(SELECT) N(\u05D0) N(\"\u05E9\u05DD\") K(FROM) N(\u05DC\u05E7\u05D5\u05D7) "
                   "N(\u05D0) K(WHERE) N(\u05D0) N(\"\u05E9\u05DD\") T(\"\u05D3\u05E0\")");
        // The comparison left open at the end of a line decides what the next one starts with.
        // Without quotes 1/5 is no date but two numbers, the slash belonging to neither.
        QTest::newRow("a value on the next line")
            << "WHERE A.\"X\" =\n\"Haifa\" AND B.\"N\" >\n1/5"
            << "K(WHERE) N(A) N(\"X\") | T(\"Haifa\") K(AND) N(B) N(\"N\") | 9(1) 9(5)";
        QTest::newRow("a text over two lines")
            << "WHERE A.\"X\" = \"two\nlines\" AND \"B\".\"C\" = 'a\nb'"
            << "K(WHERE) N(A) N(\"X\") T(\"two) | T(lines\") K(AND) N(\"B\") N(\"C\") T('a) | T(b')";
        QTest::newRow("a name over two lines") << "SELECT \"MY\nNAME\" FROM T"
                                               << "K(SELECT) N(\"MY) | N(NAME\") K(FROM) N(T)";
        QTest::newRow("unclosed quote to the end") << "WHERE A.\"X\" = \"open"
                                                   << "K(WHERE) N(A) N(\"X\") T(\"open)";
    }

    void partsOfStatements()
    {
        QFETCH(QString, statement);
        QFETCH(QString, parts);
        QCOMPARE(classified(statement), parts);
    }

    // The highlighter draws the spans it is given, carrying the state from
    // line to line, and draws a line again when an earlier one changes it.
    void highlighterFollowsEarlierLines()
    {
        QPlainTextEdit editor;
        editor.setPlainText(QStringLiteral("WHERE A.\"X\" =\n\"Haifa\""));
        sqleditor::SqlHighlighter highlighter(editor.document());
        // A QSyntaxHighlighter leaves its first pass over a document to the event loop; this call
        // makes the pass now, so the formats can be read at once.
        highlighter.rehighlight();
        // Takes the first format of the second line, where "Haifa" starts. With no formats it
        // returns an invalid colour, so a line left undrawn does not pass for a coloured one.
        const auto secondLineColour = [&] {
            const QList<QTextLayout::FormatRange> formats = editor.document()->findBlockByNumber(1).layout()->formats();
            return formats.isEmpty() ? QColor() : formats.constFirst().format.foreground().color();
        };
        QCOMPARE(secondLineColour(), highlighter.formatOf(SqlPart::Text).foreground().color());
        // A new cursor stands at position 0, so the end of its block is just behind the = of the
        // first line.
        QTextCursor cursor(editor.document());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deletePreviousChar(); // the "=" goes: "Haifa" is a name now
        // No rehighlight() is called here. The edit touches the first line only; its changed end
        // state is what makes the highlighter go on to the second.
        QCOMPARE(secondLineColour(), highlighter.formatOf(SqlPart::Name).foreground().color());
        QVERIFY(highlighter.formatOf(SqlPart::Keyword).fontWeight() == QFont::Bold);
    }
};

QTEST_MAIN(TestSqlColouring)
#include "test_sqlcolouring.moc"
