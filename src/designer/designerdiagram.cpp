// DesignerDiagram and BuildDiagram: boxes, lines and the field lists' mouse
// and key events of the query designer's diagram.
#include "designerdiagram.h"

#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/namehelpers.h"
#include "engine/tables/tableservices.h"
#include "links/boxnames.h"
#include "links/lineends.h"
#include "links/linklayout.h"
#include "query/fieldreference.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>

namespace designer {
namespace {

using diagram::TFLine;
using diagram::TPanelListBox;
using diagram::TScrollEngListBox;

QString staleJoinMessage(const query::LinkText& join)
{
    return QStringLiteral(
               "The stored link %1 names a table or field that is no longer there.\n\n"
               "Mend it in the link editor (\"&Links\") and open the query again.")
        .arg(join.linkForm());
}

// A field list of the diagram: the list itself decides when a press becomes
// a drag (the platform's distance, the selection kept for a drag of several
// fields); what is dragged is the designer's to say.
class DiagramFieldList : public TScrollEngListBox {
public:
    DiagramFieldList(QWidget* parent, const DiagramEvents& events) : TScrollEngListBox(parent), events_(events) { }

protected:
    void startDrag(Qt::DropActions supportedActions) override
    {
        if (events_.startDrag)
            events_.startDrag(this);
        else
            TScrollEngListBox::startDrag(supportedActions);
    }

private:
    const DiagramEvents& events_;
};

} // namespace

DesignerDiagram::DesignerDiagram(QScrollArea* scrollBox, QObject* parent) : QObject(parent), scrollBox_(scrollBox) { }

DesignerDiagram::~DesignerDiagram()
{
    clear();
}

void DesignerDiagram::clear()
{
    boxByWidget_.clear();
    boxByTable_.clear();
    boxMap_.clear();
    for (qsizetype i = lines_.size() - 1; i >= 0; --i)
        delete lines_.at(i);
    lines_.clear();
    for (qsizetype i = boxes_.size() - 1; i >= 0; --i) {
        delete boxes_.at(i).list;
        delete boxes_.at(i).panel;
    }
    boxes_.clear();
    componentCount_ = 0;
    namer_ = links::FieldListNamer();
}

const DesignerDiagram::Box* DesignerDiagram::boxOf(const QObject* listOrPanel) const
{
    const auto found = boxByWidget_.constFind(listOrPanel);
    return found == boxByWidget_.constEnd() ? nullptr : &boxes_.at(found.value());
}

void DesignerDiagram::build(const query::QueryDesign& design)
{
    boxMap_.clear();
    const QString directory = engine::AliasPath(design.alias());
    const QStringList tables = design.tables(); // as counted when the pass starts
    for (qsizetype i = 0; i < tables.size(); ++i)
        addBox(directory, tables.at(i), int(i));
    for (const query::LinkText& join : design.joins())
        addLine(join);
    // Boxes made now would come after the window's last control in the Tab
    // order; they are reached where the diagram stands, in their own order.
    QWidget* previous = scrollBox_;
    for (const Box& box : boxes_) {
        QWidget::setTabOrder(previous, box.list);
        previous = box.list;
    }
    fitClientArea();
}

void DesignerDiagram::addBox(const QString& directory, const QString& table, int index)
{
    QWidget* client = scrollBox_->widget();
    auto* panel = new TPanelListBox(client);
    ++componentCount_;
    const QPoint at = links::alternatingBoxPanelPosition(index);
    panel->SetBounds(at.x(), at.y(), links::boxPanelWidth, panel->height());
    panel->setCaption(table);

    auto* list = new DiagramFieldList(client, events_);
    ++componentCount_;
    list->resize(list->width(), links::boxListHeight);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Pressing and moving drags the selected fields; the drop targets copy.
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::CopyAction);
    // Names are unique within the diagram; the namer of the link editor
    // keeps the HebToEng form where it can.
    list->setObjectName(namer_.nameFor(table));
    list->setAccessibleName(table);
    list->setOnScroll(tracker_.handler());
    panel->setListBox(list);

    const QString fileName = engine::resolveTableFile(directory, table);
    QStringList fieldNames;
    for (const engine::FieldInfo& field : engine::readTableFields(directory + fileName))
        fieldNames << field.name;
    list->addItems(fieldNames);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSizeHint(QSize(0, links::fieldRowHeight));

    const int boxIndex = int(boxes_.size());
    boxes_.append({panel, list, table, fileName});
    boxByWidget_.insert(list, boxIndex);
    boxByWidget_.insert(list->viewport(), boxIndex);
    boxByWidget_.insert(panel, boxIndex);
    const QString key = engine::upperAscii(table);
    if (!boxByTable_.contains(key))
        boxByTable_.insert(key, boxIndex);
    boxMap_ << table + QLatin1Char('=') + QString::number(componentCount_ - 1);

    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    // A box moved by its caption takes its lines along.
    connect(panel, &TPanelListBox::Dragged, this, [this, list] {
        links::followList(list, lines_);
        fitClientArea();
    });
    connect(panel, &TPanelListBox::DblClick, this, [this, panel] {
        if (events_.panelDoubleClick)
            events_.panelDoubleClick(panel);
    });
    panel->show();
    list->show();
}

void DesignerDiagram::addLine(const query::LinkText& join)
{
    const auto first = boxByTable_.constFind(engine::upperAscii(join.first.table));
    const auto second = boxByTable_.constFind(engine::upperAscii(join.second.table));
    if (first == boxByTable_.constEnd() || second == boxByTable_.constEnd())
        throw engine::EngineError(staleJoinMessage(join));
    TScrollEngListBox* startList = boxes_.at(first.value()).list;
    TScrollEngListBox* endList = boxes_.at(second.value()).list;
    const int startRow = startList->rowOf(join.first.field);
    const int endRow = endList->rowOf(join.second.field);
    // Leaving the join out would run the statement without it.
    if (startRow < 0 || endRow < 0)
        throw engine::EngineError(staleJoinMessage(join));

    const links::LineEnd start = links::lineEndAt(startList, startRow);
    const links::LineEnd end = links::lineEndAt(endList, endRow);
    links::setStartEnd(lineRec_, start);
    links::setEndEnd(lineRec_, end);
    auto* line = new TFLine(scrollBox_->widget());
    ++componentCount_;
    lines_ << line;
    line->setRows(startRow, endRow);
    line->SetPoints(lineRec_);
    line->setLinkName(join.joinForm());
    line->setStartOverflow(qint16(start.overflow));
    line->setEndOverflow(qint16(end.overflow));
    line->setLinkColorLeft(diagram::clBlue);
    line->setLinkColorRight(diagram::clBlue);
    line->show();
}

void DesignerDiagram::fitClientArea()
{
    // The scroll box's range covers every box and line.
    QWidget* client = scrollBox_->widget();
    QRect extent(0, 0, 1, 1);
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent = extent.united(child->geometry());
    client->resize(extent.right() + 10, extent.bottom() + 5);
}

bool DesignerDiagram::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const Box* box = boxOf(watched);
    if (box == nullptr)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress && watched == box->list->viewport()) {
        // The list then selects as a list does (Ctrl and Shift included)
        // and starts the drag once the mouse moves.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (events_.boxMouseDown)
            events_.boxMouseDown(box->list, mouse->button(), mouse->position().toPoint());
        return false;
    }
    if (type == QEvent::KeyPress && watched == box->list) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (events_.boxEnter)
                events_.boxEnter(box->list);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BuildDiagram(DesignerDiagram& diagram, const query::QueryDesign& design)
{
    diagram.build(design);
}

} // namespace designer
