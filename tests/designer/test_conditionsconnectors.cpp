// Advanced mode on the designer's conditions page, driven through its
// controls: "&Advance...", the "Same field" and "Other field" connector
// groups in every state a row can be in, their indicators, the refusal of
// "Or" beside a "From...to..." value, "Show duplicate", and ASKPRM.DB held
// for exclusive use.
#include "conditionsfixture.h"

#include "engine/engineerror.h"

using conditionsfixture::Fixture;
using platform::MessageKind;

namespace {

// Compared letter for letter with the question the page puts to the prompter, so a change of
// wording on either side fails connectorStates.
const QString changeQuestion = QStringLiteral("Do you confirm the changing of the conecting word? (AND/OR)");

// Rows written as "FIELD INDEX INCON EXTCON [FVAL]", an empty word written "-".
void writeRows(Fixture& f, const QStringList& rows)
{
    auto word = [](const QString& text) { return text == "-" ? QString() : text; };
    for (const QString& row : rows) {
        // "A 1 - AND" becomes MainIndex 1, PEOPLE."A", Index 1, no values, kind "2", a null InCon
        // and ExtCon "AND". A fifth word goes into the From column and makes the kind "1". The
        // first four words are required; parts.value(4) gives an empty text when the fifth is left
        // out. Any field but A gets MainIndex 2, so B and C share that number.
        const QStringList parts = row.split(QLatin1Char(' '));
        f.askTable.appendRecord({parts[0] == "A" ? 1 : 2, QStringLiteral("PEOPLE.\"%1\"").arg(parts[0]),
                                 parts[1].toInt(), parts.value(4), QString(), QString(),
                                 parts.size() > 4 ? QStringLiteral("1") : QStringLiteral("2"), word(parts[2]),
                                 word(parts[3])});
    }
    // The records went straight into the table, past the page, so the page has to be told to take
    // them up before a test picks a row.
    f.page->refreshRows();
}

// The rows as "MainIndex FIELD Index InCon ExtCon".
QStringList connectors(Fixture& f)
{
    QStringList rows;
    for (const QString& row : f.rows()) {
        // Section 3, the value, is dropped: '1 PEOPLE."A" 1 - - AND' becomes "1 A 1 - AND". The
        // sections are counted by spaces, so a value with a space in it would shift the
        // connectors.
        QString text = row.section(QLatin1Char(' '), 0, 2) + " " + row.section(QLatin1Char(' '), 4);
        rows.append(text.replace(QStringLiteral("PEOPLE.\""), QString()).remove(QLatin1Char('"')));
    }
    return rows;
}

bool anyChecked(const QList<QRadioButton*>& buttons)
{
    return std::any_of(buttons.begin(), buttons.end(), [](auto* b) { return b->isChecked(); });
}

} // namespace

// Each test builds its own Fixture, so no rows carry over from one to the next. Tests that press
// connectors straight away pass true to it; the others start in the plain mode and click ProgresBt
// when they need the connectors.
class TestConditionsConnectors : public QObject {
    Q_OBJECT

private slots:
    void advanceShowsTheConnectors();
    // Qt Test pairs this with connectorStates by the "_data" suffix and runs that test once per
    // row added here, so the two names have to change together.
    void connectorStates_data();
    void connectorStates();
    void orIsRefusedBesideAFromToValue();
    void sameFieldOnAnEmptyTableChangesNothing();
    void aRemovedLastRowLeavesNoHiddenConnector();
    void theGridShowsEachRowWhole();
    void indicatorsFollowTheCurrentRow();
    void indicatorsStayBlackOutsideAdvancedMode();
    void showDuplicateKeepsCheckBoxAndMenuTogether();
    void readOnlyIsInert();
    void theTableIsHeldForExclusiveUse();
};

void TestConditionsConnectors::advanceShowsTheConnectors()
{
    Fixture f;
    // The same names are checked before and after the click, so a control that was visible all
    // along fails as surely as one that never appears.
    const QStringList shownLater{"InRd", "ExtRd", "InAndChk", "InOrChk", "ExtAndChk", "ExtOrChk"};
    for (const QString& name : shownLater)
        QVERIFY2(!f.named<QWidget>(name)->isVisible(), qPrintable(name));
    QVERIFY(!f.page->advancedMode());
    f.drop({"A"});
    // Outside advanced mode a dropped field gets its "AND" at once, even as the last row. That
    // stored word is what the later tests on existing connectors build on.
    QCOMPARE(connectors(f), QStringList{"1 A 1 - AND"});

    f.ProgresBt->click();
    for (const QString& name : shownLater)
        QVERIFY2(f.named<QWidget>(name)->isVisible(), qPrintable(name));
    QVERIFY(!f.ProgresBt->isVisible());
    QVERIFY(f.page->advancedMode());
    QVERIFY(f.state.advancedMode());
    // Rows added now carry no connector.
    f.drop({"B"});
    QCOMPARE(connectors(f), (QStringList{"1 A 1 - AND", "2 B 1 - -"}));
}

void TestConditionsConnectors::connectorStates_data()
{
    // "before" uses the format of writeRows, without MainIndex, while "after" uses that of
    // connectors(), with it. An empty "after" means the rows must stay as they were. Rows count
    // from 0, and item 0 is And, item 1 is Or.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("sameField");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("answer");
    // Kept apart from "answer" because an answer is queued in every case, also where no question
    // may come.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("colours"); // InAnd InOr ExtAnd ExtOr

    // A lone row without connectors. A "Same field" press writes the word into it and adds a row
    // with Index 2, which becomes current; "Other field" writes its word and adds nothing.
    const QStringList fresh{"A 1 - -"};
    QTest::newRow("fresh, Same And") << fresh << 0 << true << 0 << true << false
                                     << QStringList{"1 A 1 AND -", "1 A 2 - -"} << 1 << "255 0 0 0";
    QTest::newRow("fresh, Same Or") << fresh << 0 << true << 1 << true << false
                                    << QStringList{"1 A 1 OR -", "1 A 2 - -"} << 1 << "0 255 0 0";
    QTest::newRow("fresh, Other AND") << fresh << 0 << false << 0 << true << false << QStringList{"1 A 1 - AND"} << 0
                                      << "0 0 255 0";
    QTest::newRow("fresh, Other OR") << fresh << 0 << false << 1 << true << false << QStringList{"1 A 1 - OR"} << 0
                                     << "0 0 0 255";

    // A's last row already holds a connector to the next field. When "Same field" adds a row, that
    // AND moves down to it, so it stays on the last row of the group: "A 1 - AND" gives "A 1 AND
    // -" and "A 2 - AND". Replacing the word itself by "Other field" needs a confirmation.
    const QStringList last{"A 1 - AND", "B 1 - -"};
    QTest::newRow("last, Same And") << last << 0 << true << 0 << true << false
                                    << QStringList{"1 A 1 AND -", "1 A 2 - AND", "2 B 1 - -"} << 1 << "255 0 0 0";
    QTest::newRow("last, Same Or") << last << 0 << true << 1 << true << false
                                   << QStringList{"1 A 1 OR -", "1 A 2 - AND", "2 B 1 - -"} << 1 << "0 255 0 0";
    // mid(0, 0) is an empty list of the same type, which connectorStates reads as "unchanged".
    QTest::newRow("last, Other same word")
        << last << 0 << false << 0 << true << false << last.mid(0, 0) << 0 << "0 0 255 0";
    QTest::newRow("last, Other OR confirmed")
        << last << 0 << false << 1 << true << true << QStringList{"1 A 1 - OR", "2 B 1 - -"} << 0 << "0 0 0 255";
    QTest::newRow("last, Other OR cancelled")
        << last << 0 << false << 1 << false << true << last.mid(0, 0) << 0 << "0 0 255 0";

    // Row 0 is followed by another row of its own field, so it holds a "Same field" word. Changing
    // that word asks first and adds no row. "Other field" changes nothing here, asks nothing and
    // leaves all four indicators black.
    const QStringList inside{"A 1 AND -", "A 2 - AND", "B 1 - -"};
    QTest::newRow("inside, Same same word")
        << inside << 0 << true << 0 << true << false << inside.mid(0, 0) << 0 << "255 0 0 0";
    QTest::newRow("inside, Same Or confirmed")
        << inside << 0 << true << 1 << true << true << QStringList{"1 A 1 OR -", "1 A 2 - AND", "2 B 1 - -"} << 0
        << "0 255 0 0";
    QTest::newRow("inside, Same Or cancelled")
        << inside << 0 << true << 1 << false << true << inside.mid(0, 0) << 0 << "255 0 0 0";
    QTest::newRow("inside, Other AND") << inside << 0 << false << 0 << true << false << inside.mid(0, 0) << 0
                                       << "0 0 0 0";
    QTest::newRow("inside, Other OR") << inside << 0 << false << 1 << true << false << inside.mid(0, 0) << 0
                                      << "0 0 0 0";
    // Row 1 ends the group, so the press extends it without a question: the new row gets Index 3
    // and takes over the AND to B.
    QTest::newRow("group's last row, Same Or")
        << inside << 1 << true << 1 << true << false
        << QStringList{"1 A 1 AND -", "1 A 2 OR -", "1 A 3 - AND", "2 B 1 - -"} << 2 << "0 255 0 0";
}

void TestConditionsConnectors::connectorStates()
{
    QFETCH(QStringList, before);
    QFETCH(int, row);
    QFETCH(bool, sameField);
    QFETCH(int, item);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, after);
    QFETCH(int, currentRow);
    QFETCH(QString, colours);
    Fixture f(true);
    writeRows(f, before);
    // Read back through connectors() so that it has the MainIndex form of "after" and can stand in
    // for an empty one.
    const QStringList unchanged = connectors(f);
    f.pickRow(row);
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    f.answer({answer});
    (sameField ? f.sameField(item) : f.otherField(item))->click();
    // The grid's later reload leaves the indicators as the handler set them.
    QCoreApplication::processEvents();
    // The whole list is compared, so a second question or a stray warning fails too.
    QCOMPARE(f.prompter.texts(), asked ? QStringList{changeQuestion} : QStringList{});
    if (asked)
        QCOMPARE(f.prompter.records[0].kind, MessageKind::Confirmation);
    QCOMPARE(connectors(f), after.isEmpty() ? unchanged : after);
    // The table's record and the grid's row are checked separately, since the two could drift
    // apart when a row is added.
    QCOMPARE(f.askTable.recordNumber(), currentRow);
    QCOMPARE(f.AskGrid->currentIndex().row(), currentRow);
    QCOMPARE(f.colours(), colours);
    // Both groups act as command buttons: no item stays selected.
    QVERIFY(!anyChecked(f.radios("InRd")));
    QVERIFY(!anyChecked(f.radios("ExtRd")));
}

void TestConditionsConnectors::orIsRefusedBesideAFromToValue()
{
    Fixture f(true);
    // The fifth word gives A a From value of 5, and that alone is enough for "Or" to be refused.
    writeRows(f, {"A 1 - - 5", "B 1 - -"});
    f.pickRow(0);
    f.sameField(1)->click();
    QCOMPARE(f.prompter.texts(), QStringList{"Its not allowed to use \"OR\" and \"From...To...\" on the same field!"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Warning);
    // A plain message with no choice to make, which is why no answer is queued before the click.
    QVERIFY(!f.prompter.records[0].question);
    QCOMPARE(connectors(f), (QStringList{"1 A 1 - -", "2 B 1 - -"}));
    QVERIFY(!anyChecked(f.radios("InRd")));

    f.prompter.clear();
    // "And" is accepted beside the same value, so the refusal concerns the word and not the adding
    // of a row.
    f.sameField(0)->click();
    QCOMPARE(f.prompter.texts(), QStringList{});
    QCOMPARE(connectors(f), (QStringList{"1 A 1 AND -", "1 A 2 - -", "2 B 1 - -"}));

    // A value typed in the new row counts too, once posted.
    f.kind(0)->click();
    // Just the To bound is typed; one bound is enough for the refusal.
    QTest::keyClicks(f.named<QLineEdit>("ToEdit"), "9");
    f.pickRow(1);
    f.sameField(1)->click();
    QCOMPARE(f.prompter.texts().size(), 1);
}

void TestConditionsConnectors::aRemovedLastRowLeavesNoHiddenConnector()
{
    // A, then B, "Del cut field" on B; then advanced mode and "Same field"
    // "Or" on A adds A's second row at once, with nothing to confirm.
    Fixture f;
    f.drop({"A"});
    f.drop({"B"});
    f.pickRow(1);
    f.named<QPushButton>("RemoveFromCut")->click();
    // A still holds the AND it got when dropped, though no field follows it any more.
    QCOMPARE(f.rows(), QStringList{"1 PEOPLE.\"A\" 1 - - AND"});
    f.ProgresBt->click();
    f.pickRow(0);
    f.sameField(1)->click();
    QCOMPARE(f.prompter.texts(), QStringList{});
    // The leftover AND has moved to the new last row of A, and the first row holds the "OR" just
    // chosen.
    QCOMPARE(f.rows(), (QStringList{"1 PEOPLE.\"A\" 1 - OR -", "1 PEOPLE.\"A\" 2 - - AND"}));
}

void TestConditionsConnectors::theGridShowsEachRowWhole()
{
    // Two rows of A (a range, then an equality) joined by Or, then B.
    Fixture f;
    // Written out in full because writeRows can't give a To value or an equality value. The order
    // is MainIndex, field, Index, From, To, equal value, kind, InCon, ExtCon.
    f.askTable.appendRecord({1, "PEOPLE.\"A\"", 1, "a", "m", QVariant(), "1", "OR", QVariant()});
    f.askTable.appendRecord({1, "PEOPLE.\"A\"", 2, QVariant(), QVariant(), "x", "2", QVariant(), "AND"});
    f.askTable.appendRecord(
        {2, "PEOPLE.\"B\"", 1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    f.page->refreshRows();
    const auto shown = [&f] {
        QStringList texts;
        for (int row = 0; row < f.AskGrid->model()->rowCount(); ++row)
            texts << f.AskGrid->model()->index(row, query::FldName).data().toString();
        return texts;
    };
    // Outside advanced mode every row is joined by AND, and no connector is shown.
    QCOMPARE(shown(), (QStringList{"PEOPLE.\"A\" from a to m", "PEOPLE.\"A\" = x", "PEOPLE.\"B\""}));
    f.ProgresBt->click();
    // The stored "OR" between rows of one field is shown as "Or", while the "AND" to the next
    // field keeps its capitals. B has no stored word, so its text is the same in both modes.
    QCOMPARE(shown(), (QStringList{"PEOPLE.\"A\" from a to m, Or", "PEOPLE.\"A\" = x, AND", "PEOPLE.\"B\""}));
    QCOMPARE(f.AskGrid->model()->index(0, query::FldName).data(Qt::ToolTipRole).toString(),
             QStringLiteral("PEOPLE.\"A\" from a to m, Or"));
}

void TestConditionsConnectors::sameFieldOnAnEmptyTableChangesNothing()
{
    Fixture f(true);
    f.sameField(0)->click();
    f.sameField(1)->click();
    f.otherField(1)->click();
    // Checks the records of every kind, so neither a warning nor a question may appear without a
    // row to act on.
    QVERIFY(f.prompter.records.isEmpty());
    QCOMPARE(f.rows(), QStringList{});
    QVERIFY(!anyChecked(f.radios("InRd")));
}

void TestConditionsConnectors::indicatorsFollowTheCurrentRow()
{
    Fixture f(true);
    // One row for each case: a word to the same field, AND to the next, no word at all, and OR to
    // the next.
    writeRows(f, {"A 1 OR -", "A 2 - AND", "B 1 - -", "C 1 - OR"});
    const QStringList expected{"0 255 0 0", "0 0 255 0", "0 0 0 0", "0 0 0 255"};
    // The walk goes back as well as forward, so an indicator has to go black again and not just
    // light up. It must end on row 0, whose OR the two palette checks below rely on.
    for (int row : {0, 1, 2, 3, 1, 0})
        QCOMPARE((f.pickRow(row), f.colours()), expected[row]);
    // The indicators are red by the colour value 255.
    QCOMPARE(f.named<QWidget>("InOrChk")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(f.named<QWidget>("InAndChk")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

void TestConditionsConnectors::indicatorsStayBlackOutsideAdvancedMode()
{
    Fixture f;
    writeRows(f, {"A 1 OR -", "A 2 - AND"});
    // Moving away and back makes the current row really change to row 0, whose OR would light
    // InOrChk in advanced mode.
    f.pickRow(1);
    f.pickRow(0);
    QCOMPARE(f.colours(), QStringLiteral("0 0 0 0"));
}

void TestConditionsConnectors::showDuplicateKeepsCheckBoxAndMenuTogether()
{
    Fixture f;
    auto* box = f.named<QCheckBox>("DupliRec");
    auto* item = f.named<QAction>("N28");
    QVERIFY(!box->isChecked() && !item->isChecked() && !f.state.showsDuplicates());
    // Box on, menu off, menu on, box off: each control switches both ways, and the state is
    // compared with both after every step.
    box->click();
    QVERIFY(box->isChecked() && item->isChecked() && f.state.showsDuplicates());
    item->trigger();
    QVERIFY(!box->isChecked() && !item->isChecked() && !f.state.showsDuplicates());
    item->trigger();
    QVERIFY(box->isChecked() && item->isChecked() && f.state.showsDuplicates());
    box->click();
    QVERIFY(!box->isChecked() && !item->isChecked() && !f.state.showsDuplicates());
}

void TestConditionsConnectors::readOnlyIsInert()
{
    Fixture f;
    QVERIFY(!f.named<QCheckBox>("IsReadOnly")->isEnabled());
    QVERIFY(!f.named<QAction>("N20")->isEnabled());
}

void TestConditionsConnectors::theTableIsHeldForExclusiveUse()
{
    Fixture f;
    f.drop({"A"});
    engine::Table second;
    try {
        query::openConditionTable(second, QDir::currentPath());
        // QFAIL leaves the function by itself, and the catch takes only EngineError, so an open
        // that succeeds can't pass unnoticed.
        QFAIL("a second user opened ASKPRM.DB");
    } catch (const engine::EngineError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("ASKPRM.DB")), error.what());
    }
    QVERIFY(!second.isOpen());
    // The first user goes on.
    f.drop({"B"});
    QCOMPARE(f.rows().size(), 2);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included below it.
QTEST_MAIN(TestConditionsConnectors)
#include "test_conditionsconnectors.moc"
