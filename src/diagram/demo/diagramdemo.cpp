// A picture of the diagram controls: for each of the five shapes two table
// boxes joined by a line, and one more pair whose start list has been scrolled
// so far that the start end is parked above its list with a red marker. The
// picture is written to the PNG file named on the command line.
#include "diagram/diagramarea.h"
#include "diagram/linetrack.h"
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

using namespace diagram;

namespace {

const QStringList fields = {"ID", "NAME", "CITY", "PHONE", "ZIP", "NOTES", "DATE", "AMOUNT", "STATE", "OWNER"};

TScrollEngListBox* makeBox(QWidget* area, LineTracker& tracker, const QString& table, int left, int top)
{
    auto* panel = new TPanelListBox(area);
    panel->SetBounds(left, top, 100, 20);
    panel->setCaption(table);
    auto* list = new TScrollEngListBox(area);
    list->resize(100, 97);
    list->setObjectName(table + "L");
    list->addItems(fields);
    list->setOnScroll(tracker.handler());
    panel->setListBox(list);
    return list;
}

// The end point of a row of a list that shows its first rows.
TPoint rowPoint(const TScrollEngListBox* list, int row)
{
    const int h = list->ItemHeight();
    return TPoint::fromQPoint(mapFromListClient(list, QPoint(5, h * row + h / 2)));
}

TFLine* join(QWidget* area, TScrollEngListBox* from, int fromRow, TScrollEngListBox* to, int toRow)
{
    TLineRec rec;
    rec.StartPt = rowPoint(from, fromRow);
    rec.StartBR = TPoint::fromQPoint(mapFromListClient(from, QPoint(from->width(), from->height())));
    rec.StartTL = TPoint::fromQPoint(mapFromListClient(from, QPoint(0, 0)));
    rec.StartName = from->objectName();
    rec.EndPt = rowPoint(to, toRow);
    rec.EndBR = TPoint::fromQPoint(mapFromListClient(to, QPoint(to->width(), to->height())));
    rec.EndTL = TPoint::fromQPoint(mapFromListClient(to, QPoint(0, 0)));
    rec.EndName = to->objectName();
    auto* line = new TFLine(area);
    line->SetPoints(rec);
    line->setLinkColorLeft(clBlue);
    line->setLinkColorRight(clBlue);
    line->show();
    return line;
}

void caption(QWidget* area, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, area);
    label->move(left, top);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("diagram-demo.png");

    QScrollArea box;
    auto* area = new QWidget;
    area->resize(760, 560);
    box.setWidget(area);
    box.resize(780, 580);
    LineTracker tracker;

    // Lines need the lists laid out (row heights), so the boxes come first.
    caption(area, "ldDiagLeft", 10, 2);
    auto* a1 = makeBox(area, tracker, "A1", 10, 20);
    auto* b1 = makeBox(area, tracker, "B1", 180, 60);
    caption(area, "ldDiagRight", 300, 2);
    auto* a2 = makeBox(area, tracker, "A2", 300, 60);
    auto* b2 = makeBox(area, tracker, "B2", 470, 20);
    caption(area, "ldMiddle", 10, 190);
    auto* a3 = makeBox(area, tracker, "A3", 10, 210);
    auto* b3 = makeBox(area, tracker, "B3", 180, 210);
    caption(area, "ldCrossLeft", 300, 190);
    auto* a4 = makeBox(area, tracker, "A4", 330, 210);
    auto* b4 = makeBox(area, tracker, "B4", 330, 360);
    caption(area, "ldCrossRight", 480, 190);
    auto* a5 = makeBox(area, tracker, "A5", 560, 210);
    auto* b5 = makeBox(area, tracker, "B5", 560, 360);
    caption(area, "start row scrolled out above", 10, 380);
    auto* a6 = makeBox(area, tracker, "A6", 10, 400);
    auto* b6 = makeBox(area, tracker, "B6", 180, 420);
    box.show();
    QApplication::processEvents();

    join(area, a1, 1, b1, 3);
    join(area, a2, 4, b2, 1);
    join(area, a3, 2, b3, 2);
    join(area, a4, 1, b4, 2);
    TFLine* cross = join(area, a5, 1, b5, 2);
    cross->setLineMode(ldCrossRight);
    TFLine* tracked = join(area, a6, 1, b6, 3);
    tracked->setPenWidth(3);
    tracked->setColor(0x00008000); // dark green
    a6->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    a6->verticalScrollBar()->setValue(3); // the start row scrolls off the top
    QApplication::processEvents();

    if (!area->grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("wrote %s\n", qPrintable(out));
    return 0;
}
