// The result grid as a person uses it: values shown as they are read, Copy
// of cells and rows with their headings, the heading click's three orders
// among all the rows (more than the grid first fetched), Find forwards and
// back, the memo and picture viewers, the navigator, and the export through
// its choices, its save dialog and its progress with Cancel.
#include "exportfixtures.h"

#include "resultview/chartdialog.h"
#include "resultview/exportcommand.h"
#include "resultview/findbar.h"
#include "resultview/gridnavigator.h"
#include "resultview/resultgrid.h"
#include "resultview/valueviewer.h"

#include "engine/sql/localsql.h"
#include "engine/sql/resultmodel.h"
#include "engine/sql/tablesource.h"
#include "export/resultexport.h"
#include "platform/modalrun.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using resultview::FindDirection;
using resultview::ResultGrid;

namespace {

// A picture of 3 x 2 pixels in the format's bytes.
QByteArray pictureBytes(const char* format)
{
    // A new QImage has undefined pixels, so it is filled before saving. The tests call this again
    // to get the expected size and hex text instead of fixing an encoder's output.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// Reads only the rows the model has fetched so far, since rowCount() does not count the others.
QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

// initTestCase() fills an in-memory source with two tables, and init() gives each test a new grid
// over ITEMS. A test that needs more rows swaps in MANY or a generated result. Dialogs are
// answered by a ScopedModalRunner and prompts by a ScriptedPrompter, both local to the test, so
// the grid's actions run to their end without a person.
class TestResultGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void valuesAsAPersonReadsThem_data();
    void valuesAsAPersonReadsThem();
    void textCutShortHasItsTooltip();
    void copy_data();
    void copy();
    void selectAllTakesRowsNotYetFetched();
    void headingClicksSortAllRows();
    void tooManyRowsToSortIsTold();
    void find_data();
    void find();
    void findBarByKeys();
    void viewers();
    void bitmapWithoutItsFileHeader();
    void navigator();
    void exportThroughItsDialogs();
    void exportCancelledAtEachStep();
    void exportOffersTheAliasCodePage();
    void chartRefusals_data();
    void chartRefusals();
    void chartOfTheRows();

private:
    // The caller owns the model; the grid is given a bare pointer, so the model has to live as
    // long as it is shown.
    std::unique_ptr<engine::sql::ResultModel> run(const QString& statement);

    engine::sql::MemoryTableSource source_;
    engine::sql::LocalSql sql_;
    std::unique_ptr<engine::sql::ResultModel> model_;
    // Declared after the model, so the grid is destroyed before the model it shows.
    std::unique_ptr<ResultGrid> grid_;
};

void TestResultGrid::initTestCase()
{
    // The expected texts such as "1/15/96" and "8:30 AM" are in this locale's short formats;
    // without it they would follow the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using engine::FieldType;
    using testsupport::field;
    // The picture is appended as column 8, after the shared fields 0 to 7, so those keep their
    // numbers.
    QList<engine::FieldInfo> fields = exporttest::itemsFields();
    fields << field(QStringLiteral("PHOTO"), FieldType::Graphic, 10);
    QList<engine::Record> records = exporttest::itemsRecords();
    records[0] << pictureBytes("PNG");
    records[0][5] = QStringLiteral("A memo long enough that the grid's cell cuts it short, and more");
    // Every record needs a value for the added field; the other rows get a blank picture.
    for (int i = 1; i < records.size(); ++i)
        records[i] << QVariant();
    source_.setTable(QStringLiteral("ITEMS"), fields, records);
    // 600 rows, more than the grid fetches at first, K counting down.
    QList<engine::Record> many;
    // N rises while K falls, so sorting by K must turn the rows round. D is the last digit of N,
    // but blank for each multiple of 7, which makes 85 blanks in 600 rows.
    for (int n = 1; n <= 600; ++n)
        many.append(
            engine::Record{qint64(n), qint64(601 - n), n % 7 == 0 ? QVariant() : QVariant(QString::number(n % 10))});
    source_.setTable(QStringLiteral("MANY"),
                     {field(QStringLiteral("N"), FieldType::Integer), field(QStringLiteral("K"), FieldType::Integer),
                      field(QStringLiteral("D"), FieldType::String, 4)},
                     many);
}

std::unique_ptr<engine::sql::ResultModel> TestResultGrid::run(const QString& statement)
{
    auto model = std::make_unique<engine::sql::ResultModel>(sql_.run(statement, source_));
    // Fetches the first piece here, so a test can read rows and count them without a view having
    // asked for any.
    if (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return model;
}

void TestResultGrid::init()
{
    // The old grid goes before the model it shows is replaced on the next line.
    grid_.reset();
    model_ = run(QStringLiteral("SELECT * FROM ITEMS ORDER BY ID"));
    grid_ = std::make_unique<ResultGrid>();
    grid_->resize(600, 300);
    grid_->setResultModel(model_.get());
}

void TestResultGrid::valuesAsAPersonReadsThem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("whole number") << 0 << 0 << "1" << true << "";
    QTest::newRow("fraction") << 0 << 2 << "0.75" << true << "";
    QTest::newRow("date, short") << 0 << 3 << "1/15/96" << false << "";
    QTest::newRow("time, short") << 0 << 6 << "8:30 AM" << false << "";
    QTest::newRow("date and time, short") << 0 << 7 << "1/15/96 8:30 AM" << false << "";
    QTest::newRow("blank") << 1 << 3 << "" << false << "";
    QTest::newRow("blank number") << 3 << 5 << "" << false << "";
    QTest::newRow("long memo, whole in the tooltip")
        << 0 << 5 << "A memo long enough that the grid's cell cuts it short, and more" << false
        << "A memo long enough that the grid's cell cuts it short, and more";
    // The cell shows the line break as a blank, while the tooltip keeps it; a text changed for
    // display gets a tooltip even when it is short.
    QTest::newRow("memo of two lines on one") << 1 << 5 << "line break" << false << "line\nbreak";
    QTest::newRow("picture") << 0 << 8 << QStringLiteral("(picture, %1 bytes)").arg(pictureBytes("PNG").size()) << false
                             << "";
}

void TestResultGrid::valuesAsAPersonReadsThem()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(bool, right);
    QFETCH(QString, tooltip);
    const QModelIndex index = grid_->model()->index(row, column);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    // Only the right-hand bit is tested, so the vertical alignment may be anything.
    QCOMPARE(bool(index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight), right);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), tooltip);
}

// A text the cell shows cut short has its whole text as the tooltip; one shown whole has none.
void TestResultGrid::textCutShortHasItsTooltip()
{
    // The same cell is measured at two widths: 60 pixels cannot hold its text and 400 can, so the
    // tooltip has to follow the current width and not the text's length.
    grid_->setColumnWidth(1, 60);
    QCOMPARE(grid_->toolTipAt(grid_->model()->index(1, 1)), QStringLiteral("Comma, quote \"q\""));
    grid_->setColumnWidth(1, 400);
    QCOMPARE(grid_->toolTipAt(grid_->model()->index(1, 1)), QString());
    QCOMPARE(grid_->toolTipAt(grid_->model()->index(0, 0)), QString());
}

void TestResultGrid::copy_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row); none: Select All
    QTest::addColumn<QString>("text");

    // Only columns with a selected cell are copied: PRICE lies between these two and is left out.
    // The date is copied as 2000-02-29, not in the short form the cell shows.
    QTest::newRow("two cells of a row") << QList<QPoint>{{1, 2}, {3, 2}} << "NAME\tADDED\r\nx, y\t2000-02-29\r\n";
    // The selected cells span rows 0 and 1 and columns ID and PRICE. Each row writes both columns,
    // so the first ends in an empty cell and the second starts with one.
    QTest::newRow("ragged: a missing cell is empty")
        << QList<QPoint>{{0, 0}, {2, 1}} << "ID\tPRICE\r\n1\t\r\n\t12.5\r\n";
    // A tab or line break inside a value would split it on pasting, so such a value is put in
    // quotes. A comma alone needs none, as "x, y" above shows.
    QTest::newRow("quoted where a tab or a line break is")
        << QList<QPoint>{{5, 1}, {5, 2}} << "NOTE\r\n\"line\nbreak\"\r\n\"tab\there\"\r\n";
    // Quotes inside a quoted value are doubled, and the picture is copied as the hex digits of its
    // bytes. Each row keeps its tabs for blank cells, so the columns stay in line.
    QTest::newRow("select all, the values exact")
        << QList<QPoint>()
        << QString::fromUtf8(
               "ID\tNAME\tPRICE\tADDED\tACTIVE\tNOTE\tAT\tSTAMP\tPHOTO\r\n"
               "1\tPlain\t0.75\t1996-01-15\ttrue\tA memo long enough that the grid's cell cuts it short, and more\t"
               "08:30:00\t1996-01-15T08:30:05\t") +
            QString::fromLatin1(pictureBytes("PNG").toHex()) +
            QString::fromUtf8(
                "\r\n2\t\"Comma, quote \"\"q\"\"\"\t12.5\t\tfalse\t\"line\nbreak\"\t\t\t\r\n"
                "3\tx, y\t120\t2000-02-29\t\t\"tab\there\"\t23:59:59\t\t\r\n"
                "4\tשלום\t-7\t1899-12-31\ttrue\t\t\t\t\r\n");
}

// Ctrl+C puts on the clipboard what a spreadsheet pastes whole.
void TestResultGrid::copy()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(QString, text);
    if (cells.isEmpty()) {
        QTest::keySequence(grid_.get(), QKeySequence::SelectAll);
    } else {
        // The point holds the column as x and the row as y, so they are swapped for index().
        // Select adds to the selection without clearing the cells before it.
        for (const QPoint& cell : cells)
            grid_->selectionModel()->select(grid_->model()->index(cell.y(), cell.x()), QItemSelectionModel::Select);
    }
    // Cleared first, so a text left by an earlier test cannot pass for this copy.
    QApplication::clipboard()->clear();
    QTest::keySequence(grid_.get(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestResultGrid::selectAllTakesRowsNotYetFetched()
{
    model_ = run(QStringLiteral("SELECT N FROM MANY ORDER BY N"));
    grid_->setResultModel(model_.get());
    // Shows that part of the result is still unfetched; otherwise the test would not prove that
    // Select All gets the rest.
    QCOMPARE(grid_->model()->rowCount(), engine::sql::ResultModel::fetchSize);
    QTest::keySequence(grid_.get(), QKeySequence::SelectAll);
    QTest::keySequence(grid_.get(), QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 602); // the heading, 600 rows, and the empty text after the last line end
    // Position 0 is the heading, so position 600 is the last row, whose N is 600.
    QCOMPARE(lines.value(600), QStringLiteral("600"));
}

void TestResultGrid::headingClicksSortAllRows()
{
    model_ = run(QStringLiteral("SELECT * FROM MANY ORDER BY N"));
    grid_->setResultModel(model_.get());
    QCOMPARE(grid_->model()->rowCount(), engine::sql::ResultModel::fetchSize);
    QHeaderView* header = grid_->horizontalHeader();
    // Clicks inside the section, 5 pixels from its left edge, through the viewport, so the
    // header's own mouse handling is tested. The section's position is looked up at each click, as
    // widths or scrolling may move it.
    const auto clickHeading = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // Ascending by K: every row fetched, the statement's last row first.
    clickHeading(1);
    // Sorting only the fetched rows would give a wrong first row: K is 1 in the row where N is
    // 600, which the grid had not yet read.
    QCOMPARE(grid_->model()->rowCount(), 600);
    QCOMPARE(grid_->model()->index(0, 0).data().toString(), QStringLiteral("600"));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Blanks first ascending, last descending; texts in the engine's order.
    clickHeading(2);
    QStringList ascending = column(*grid_->model(), 2);
    // The 85 blanks are the multiples of 7 up to 600 (600 / 7 = 85.7), so position 85 holds the
    // first real text, "0".
    QCOMPARE(ascending.mid(0, 85), QStringList(85, QString()));
    QCOMPARE(ascending.value(85), QStringLiteral("0"));
    QCOMPARE(ascending.last(), QStringLiteral("9"));
    // A second click on the same heading turns the order round; the click before it, on a heading
    // not yet sorted, started with ascending.
    clickHeading(2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(column(*grid_->model(), 2).first(), QStringLiteral("9"));
    QCOMPARE(column(*grid_->model(), 2).last(), QString());
    // The third click: the statement's order again, no indicator.
    clickHeading(2);
    QStringList statementOrder;
    for (int n = 1; n <= 600; ++n)
        statementOrder << QString::number(n);
    QCOMPARE(column(*grid_->model(), 0), statementOrder);
    QVERIFY(!header->isSortIndicatorShown());
}

void TestResultGrid::tooManyRowsToSortIsTold()
{
    testsupport::ScriptedPrompter prompter;
    // One row above the limit, the smallest result that must be refused. The rows are generated,
    // so no table of that size has to be built.
    auto generated = std::make_shared<exporttest::GeneratedResult>(ResultGrid::sortableRows + 1, QStringLiteral("t"));
    engine::sql::ResultModel model(generated);
    model.fetchMore(QModelIndex());
    grid_->setResultModel(&model);
    grid_->sortByHeading(0);
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("The result has 200001 rows, too many to sort here (at most "
                                        "200000): sort them in the query instead.")});
    // The refusal comes before the remaining rows are fetched, so the count stays at the first
    // piece.
    QCOMPARE(grid_->model()->rowCount(), engine::sql::ResultModel::fetchSize);
    QVERIFY(!grid_->horizontalHeader()->isSortIndicatorShown());
    // The model is local and the grid outlives it, so the grid lets go of it before it is
    // destroyed.
    grid_->setResultModel(nullptr);
}

void TestResultGrid::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("directions"); // 1 forward, -1 back
    QTest::addColumn<QList<QPoint>>("found"); // (column, row) after each; (-1, -1): not found

    // Only one cell holds the text, so the second search runs past the last cell, starts again at
    // the top and ends on the same cell.
    QTest::newRow("forward, around the end") << "comma" << QList<int>{1, 1} << QList<QPoint>{{1, 1}, {1, 1}};
    QTest::newRow("without regard to case, next and previous")
        << "PLAIN" << QList<int>{1, -1} << QList<QPoint>{{1, 0}, {1, 0}};
    // ACTIVE is true in rows 0 and 3. Going back from the first cell wraps to the end and meets
    // row 3 first, then row 0.
    QTest::newRow("back from the start goes to the end")
        << "true" << QList<int>{-1, -1} << QList<QPoint>{{4, 3}, {4, 0}};
    // A cell matches by either of its texts: the same date is found here by 2000-02-29 and in the
    // next row by 2/29/00.
    QTest::newRow("a date by the text the export writes") << "2000-02" << QList<int>{1} << QList<QPoint>{{3, 2}};
    QTest::newRow("a date as shown") << "2/29/00" << QList<int>{1} << QList<QPoint>{{3, 2}};
    QTest::newRow("not found") << "nowhere" << QList<int>{1} << QList<QPoint>{{-1, -1}};
}

void TestResultGrid::find()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, directions);
    QFETCH(QList<QPoint>, found);
    // The searches of one row share the grid, so each one starts from the cell the one before it
    // made current.
    for (qsizetype i = 0; i < directions.size(); ++i) {
        const bool any = grid_->find(text, directions[i] > 0 ? FindDirection::Forward : FindDirection::Backward);
        QCOMPARE(any, found[i].x() >= 0);
        // A failed search has no cell to compare; the expected column of -1 has already been
        // checked through the result.
        if (any)
            QCOMPARE(QPoint(grid_->currentIndex().column(), grid_->currentIndex().row()), found[i]);
    }
}

// Ctrl+F, typing and Enter; F3 again; a text of a row not yet fetched.
void TestResultGrid::findBarByKeys()
{
    model_ = run(QStringLiteral("SELECT * FROM MANY ORDER BY N"));
    grid_->setResultModel(model_.get());
    // Shown for real, because isVisible() and hasFocus() below are false for a window that is not
    // on the screen.
    grid_->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
    QTest::keySequence(grid_.get(), QKeySequence::Find);
    auto* bar = grid_->findChild<resultview::FindBar*>(QStringLiteral("FindBar"));
    QVERIFY(bar->isVisible());
    auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("FindText"));
    QTest::keyClicks(edit, QStringLiteral("599"));
    QTest::keyClick(edit, Qt::Key_Return);
    // With K = 601 - N, the first 599 is in column K of the row where N is 2. The next is N itself
    // at row 598, so the search goes across each row before it goes down.
    QCOMPARE(grid_->currentIndex().row(), 1);
    QCOMPARE(grid_->currentIndex().column(), 1);
    QTest::keySequence(grid_.get(), QKeySequence::FindNext);
    QCOMPARE(grid_->currentIndex().row(), 598);
    QCOMPARE(grid_->currentIndex().column(), 0);
    // The table holds only digits and blanks, so a text with an x cannot match, whether it is
    // added to the old text or replaces it.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("FindState"))->text(), QStringLiteral("Not found"));
    const QModelIndex before = grid_->currentIndex();
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    // Closing the bar leaves the cell found current, and the grid has the focus.
    QCOMPARE(grid_->currentIndex(), before);
    QVERIFY(grid_->hasFocus());
}

// A double click on a memo shows its whole text, on a graphic its picture.
void TestResultGrid::viewers()
{
    QStringList shown;
    // Looks inside each dialog for the widget that tells a memo from a picture, notes what it
    // shows, and closes the dialog by returning Rejected.
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        if (auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("MemoText")))
            shown << dialog.objectName() + QLatin1Char(':') + memo->toPlainText();
        if (auto* picture = dialog.findChild<QLabel*>(QStringLiteral("Picture")))
            shown << dialog.objectName() +
                    QStringLiteral(":%1x%2").arg(picture->pixmap().width()).arg(picture->pixmap().height());
        return int(QDialog::Rejected);
    });
    grid_->showValue(grid_->model()->index(1, 5));
    grid_->showValue(grid_->model()->index(0, 8));
    grid_->showValue(grid_->model()->index(0, 0)); // a number: nothing to open
    grid_->showValue(grid_->model()->index(1, 8)); // a blank picture: nothing
    // The four calls leave exactly two entries, so neither the number nor the blank picture opened
    // a viewer of either kind.
    QCOMPARE(shown, (QStringList{QStringLiteral("MemoViewer:line\nbreak"), QStringLiteral("PictureViewer:3x2")}));
}

// Paradox keeps a bitmap without its 14-byte file header.
void TestResultGrid::bitmapWithoutItsFileHeader()
{
    // The indexed format has a colour table between the header and the pixels and RGB32 has none,
    // so the start of the pixels must be worked out from what is left of the file.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
        // A width of 5 makes a row of 8-bit pixels 5 bytes long, padded to 8 in the file, so a
        // reader that forgets the padding gets a slanted picture.
        QImage image(5, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image = image.convertToFormat(format);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "BMP"));
        const QImage read = resultview::pictureOf(buffer.data().mid(14));
        QCOMPARE(read.size(), QSize(5, 4));
        QCOMPARE(read.pixelColor(2, 2), QColor(Qt::blue));
    }
    // Bytes that are no picture in either form give a null image, which callers can test for.
    QVERIFY(resultview::pictureOf(QByteArray("no picture at all, not a bitmap")).isNull());
}

void TestResultGrid::navigator()
{
    model_ = run(QStringLiteral("SELECT * FROM MANY ORDER BY N"));
    grid_->setResultModel(model_.get());
    resultview::GridNavigator navigator(*grid_);
    QList<int> rows;
    navigator.next();
    rows << grid_->currentIndex().row();
    navigator.last();
    rows << grid_->currentIndex().row();
    navigator.next();
    rows << grid_->currentIndex().row();
    navigator.prior();
    rows << grid_->currentIndex().row();
    navigator.first();
    rows << grid_->currentIndex().row();
    navigator.prior();
    rows << grid_->currentIndex().row();
    // Step by step: next goes from row 0 to 1, last to 599, next stays at 599, prior goes to 598,
    // first to 0, and prior stays at 0. Moving past either end is no error and does not wrap as
    // Find does.
    QCOMPARE(rows, (QList<int>{1, 599, 599, 598, 0, 0}));
}

// The grid's export writes what exportResult writes for the choices made in
// its dialog, with the name of the save dialog.
void TestResultGrid::exportThroughItsDialogs()
{
    QTemporaryDir folder;
    testsupport::ScriptedPrompter prompter;
    // Each save dialog takes the next name from the queue, so the names are in the order of the
    // two exports.
    prompter.saveFileNames.enqueue(folder.filePath(QStringLiteral("rows.csv")));
    prompter.saveFileNames.enqueue(folder.filePath(QStringLiteral("rows.xlsx")));
    // One entry for each run of the dialog: 0 picks the csv format and 3 the workbook. takeFirst()
    // needs an entry left, so a further export needs a further number.
    QList<int> formats{0, 3};
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        dialog.findChild<QComboBox*>(QStringLiteral("ExportFormat"))->setCurrentIndex(formats.takeFirst());
        auto* separator = dialog.findChild<QComboBox*>(QStringLiteral("ExportSeparator"));
        // The separator box is enabled only for formats that use one; setting it only then leaves
        // the workbook export as a person would find it.
        if (separator->isEnabled())
            separator->setCurrentIndex(separator->findData(QChar(u';')));
        return int(QDialog::Accepted);
    });
    grid_->exportAction()->trigger();
    grid_->exportAction()->trigger();
    QCOMPARE(prompter.saveFileRequests.size(), 2);
    QCOMPARE(prompter.saveFileRequests[0].defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(prompter.saveFileRequests[1].filter, QStringLiteral("Excel workbooks (*.xlsx)"));

    resultexport::ExportOptions expected;
    expected.separator = QLatin1Char(';');
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    // The expected bytes come from the export function itself, with only the separator changed. A
    // difference means the dialog passed on another option or the grid another result.
    resultexport::writeResult(model_->result(), csv, QStringLiteral("the buffer"), expected);
    QCOMPARE(testsupport::readFile(folder.filePath(QStringLiteral("rows.csv"))), csv.data());
    const QStringList sheet = exporttest::readWorkbook(folder.filePath(QStringLiteral("rows.xlsx")));
    QCOMPARE(sheet.size(), 6);
    const QString secondRow =
        QStringLiteral(R"([2, "Comma, quote \"q\"", 12.5, null, false, "line\nbreak", null, null, null])");
    // The four result rows end the six entries, so they start at position 2 and position 3 is the
    // row with ID 2. Numbers and false stay typed values, and blanks are null rather than empty
    // texts.
    QCOMPARE(sheet[3], secondRow);
    QVERIFY(prompter.texts().isEmpty());
}

// Cancel in the choices, in the save dialog, or in the progress: no file.
void TestResultGrid::exportCancelledAtEachStep()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.csv"));
    testsupport::ScriptedPrompter prompter;
    int dialogs = 0;
    // The counter makes the first dialog, the choices of the first export, come back rejected;
    // each later one is accepted, so the later exports get past that step.
    platform::ScopedModalRunner runner(
        [&](QDialog&) { return ++dialogs == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted); });
    grid_->exportRows(); // the choices cancelled
    // Cancelled choices must end the export before a file name is asked for.
    QVERIFY(prompter.saveFileRequests.isEmpty());
    // An empty optional plays the part of a person cancelling the save dialog.
    prompter.saveFileNames.enqueue(std::nullopt);
    grid_->exportRows(); // the name cancelled
    QCOMPARE(prompter.saveFileRequests.size(), 1);

    // Large enough for the writing to still be going on when Cancel is pressed.
    auto generated = std::make_shared<exporttest::GeneratedResult>(200000, QStringLiteral("text"));
    engine::sql::ResultModel large(generated);
    grid_->setResultModel(&large);
    grid_->setProgressDelay(0);
    prompter.saveFileNames.enqueue(path);
    // The progress shows at once; Cancel is pressed on it as soon as events are seen.
    int progressShown = 0;
    QTimer cancel;
    // An interval of 0 fires each time events are processed. The export runs inside exportRows(),
    // so the press can only arrive if the export lets events through while it writes.
    cancel.setInterval(0);
    connect(&cancel, &QTimer::timeout, this, [&] {
        if (auto* progress = grid_->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"))) {
            if (progress->isVisible()) {
                ++progressShown;
                progress->cancel();
            }
        }
    });
    cancel.start();
    grid_->exportRows();
    cancel.stop();
    // Without this check the test could pass without any Cancel having been pressed.
    QVERIFY(progressShown > 0);
    QVERIFY(generated->largestPiece() > 0);
    // Hidden entries are listed too, so a partly written file under another name would also be
    // noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(prompter.texts().isEmpty());
    grid_->setResultModel(nullptr);
}

// An alias that names its tables' code page (CODEPAGE=) has it offered, and chosen, it encodes the file.
void TestResultGrid::exportOffersTheAliasCodePage()
{
    testsupport::TestEnvironment environment;
    // One alias names a code page and one does not. The lookups below give 0 both for an alias
    // without the entry and for an unknown one, so callers need only one test for "none".
    environment.writeAliasFile(QStringLiteral("[SHOP]\nPATH=%1\nCODEPAGE=1251\n[PLAIN]\nPATH=%2\n")
                                   .arg(environment.makeDirectory(QStringLiteral("shop")),
                                        environment.makeDirectory(QStringLiteral("plain"))));
    QCOMPARE(resultview::codePageOfAlias(QStringLiteral("SHOP")), 1251);
    QCOMPARE(resultview::codePageOfAlias(QStringLiteral("PLAIN")), 0);
    QCOMPARE(resultview::codePageOfAlias(QStringLiteral("NOSUCH")), 0);

    auto generated = std::make_shared<exporttest::GeneratedResult>(2, QString::fromUtf8("Привет"));
    engine::sql::ResultModel model(generated);
    grid_->setResultModel(&model);
    // Given to the grid directly; this part of the test does not go through the alias file.
    grid_->setAliasCodePage(1251);
    testsupport::ScriptedPrompter prompter;
    const QString path = environment.root() + QStringLiteral("/rows.csv");
    prompter.saveFileNames.enqueue(path);
    QStringList offered;
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        auto* codePage = dialog.findChild<QComboBox*>(QStringLiteral("ExportCodePage"));
        for (int i = 0; i < codePage->count(); ++i)
            offered << codePage->itemText(i);
        // Position 1 is the alias's own entry, which stands between UTF-8 and the Hebrew code page
        // only when the grid was given one.
        codePage->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    grid_->exportRows();
    QCOMPARE(offered,
             (QStringList{QStringLiteral("UTF-8"), QStringLiteral("The alias's code page (1251)"),
                          QStringLiteral("Windows Hebrew (code page 1255)")}));
    // In code page 1251 each of the six letters takes one byte, starting with CF; UTF-8 would need
    // twelve bytes. The bytes are compared, not decoded text, so a wrong encoding cannot go
    // unnoticed.
    QCOMPARE(testsupport::readFile(path),
             QByteArray("N,TEXT\r\n1,\xCF\xF0\xE8\xE2\xE5\xF2\r\n2,\xCF\xF0\xE8\xE2\xE5\xF2\r\n"));
    grid_->setResultModel(nullptr);
}

void TestResultGrid::chartRefusals_data()
{
    QTest::addColumn<QString>("statement"); // empty: a generated result past the chart's rows
    QTest::addColumn<QString>("message");

    QTest::newRow("too many rows") << QString()
                                   << "The result has 1001 rows, too many for a chart (at most 1000): narrow the "
                                      "query down first.";
    QTest::newRow("no number field") << "SELECT NAME, ADDED FROM ITEMS"
                                     << "The result has no number field to chart.";
    // The IDs start at 1, so the condition matches nothing. The fields still include numbers,
    // which makes the lack of rows the only reason to refuse.
    QTest::newRow("no rows") << "SELECT * FROM ITEMS WHERE ID = 0"
                             << "The result has no rows to chart.";
}

// What cannot be charted is told, and no chart is drawn.
void TestResultGrid::chartRefusals()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    testsupport::ScriptedPrompter prompter;
    int dialogs = 0;
    // The comma operator counts the dialog and then returns Rejected; the count must stay 0, as a
    // refusal comes before any dialog.
    platform::ScopedModalRunner runner([&](QDialog&) { return ++dialogs, int(QDialog::Rejected); });
    std::unique_ptr<engine::sql::ResultModel> model;
    // An empty statement stands for the generated result with one row above the limit, 1001
    // against 1000.
    if (statement.isEmpty())
        model = std::make_unique<engine::sql::ResultModel>(
            std::make_shared<exporttest::GeneratedResult>(resultview::chartMaximumRows + 1, QStringLiteral("t")));
    else
        model = run(statement);
    grid_->setResultModel(model.get());
    grid_->chartAction()->trigger();
    QCOMPARE(prompter.texts(), QStringList{message});
    QCOMPARE(dialogs, 0);
    grid_->setResultModel(nullptr);
}

// Bars of the numbers over the first other field, then lines, one field
// taken off; saved as PNG and SVG.
void TestResultGrid::chartOfTheRows()
{
    // NAME is the first field that is not a number, so it labels the bars; PRICE and ID become the
    // values, in the order of the statement.
    model_ = run(QStringLiteral("SELECT NAME, PRICE, ID FROM ITEMS ORDER BY ID"));
    grid_->setResultModel(model_.get());
    QTemporaryDir folder;
    testsupport::ScriptedPrompter prompter;
    prompter.saveFileNames.enqueue(folder.filePath(QStringLiteral("chart.png")));
    prompter.saveFileNames.enqueue(folder.filePath(QStringLiteral("chart.svg")));
    QStringList seen;
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        // The cast is not checked at run time: it holds only while the chart action opens no other
        // kind of dialog under this runner.
        auto& chart = static_cast<resultview::ChartDialog&>(dialog);
        auto* bars = qobject_cast<QBarSeries*>(chart.chart()->series().value(0));
        // Leaving early keeps the list empty, so the comparison after the run fails instead of a
        // null pointer being used here.
        if (bars == nullptr)
            return int(QDialog::Rejected);
        seen << chart.chart()->title();
        for (QBarSet* set : bars->barSets()) {
            QStringList values;
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            seen << set->label() + QLatin1Char(':') + values.join(QLatin1Char(' '));
        }
        // Changing the kind redraws the chart at once, so its series are asked for again below and
        // the earlier bars are not used any more.
        dialog.findChild<QComboBox*>(QStringLiteral("ChartKind"))->setCurrentIndex(1);
        auto* values = dialog.findChild<QListWidget*>(QStringLiteral("ChartValues"));
        // Item 1 is ID, the second number field. Taking it off leaves the single line for PRICE.
        values->item(1)->setCheckState(Qt::Unchecked);
        for (QAbstractSeries* series : chart.chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            // A series that is not a line is noted with -1 points, so it shows up in the
            // comparison.
            seen << QStringLiteral("line %1: %2 points").arg(series->name()).arg(line ? line->count() : -1);
        }
        // Each click takes the next queued name, first the .png and then the .svg, so the two
        // saves show that the format follows the name.
        dialog.findChild<QPushButton*>(QStringLiteral("SaveChartBt"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("SaveChartBt"))->click();
        return int(QDialog::Rejected);
    });
    grid_->chartAction()->trigger();
    QCOMPARE(seen,
             (QStringList{QStringLiteral("PRICE, ID by NAME"), QStringLiteral("PRICE:0.75 12.5 120 -7"),
                          QStringLiteral("ID:1 2 3 4"), QStringLiteral("line PRICE: 4 points")}));
    const QImage png(folder.filePath(QStringLiteral("chart.png")));
    // Only a least size is asked for, as the exact one may depend on the dialog's size.
    QVERIFY(png.width() >= 640 && png.height() >= 400);
    const QByteArray svg = testsupport::readFile(folder.filePath(QStringLiteral("chart.svg")));
    QVERIFY(svg.startsWith("<?xml"));
    QVERIFY(svg.contains("<svg"));
    QVERIFY(prompter.texts().isEmpty());
}

// Widgets, the clipboard and key presses need a QApplication, which this macro creates and the
// guiless one does not.
QTEST_MAIN(TestResultGrid)
#include "test_resultgrid.moc"
