// DesignerDiagram and BuildDiagram: the query designer's table diagram, one
// table box per chosen table in one row of alternating heights and one
// connection line per join, inside the designer's scroll box. The box places,
// field list names and line ends are the link editor's (links/linklayout.h,
// links/boxnames.h, links/lineends.h), so both diagrams follow one rule.
//
// A field list is what the user drags fields from: a click selects a field
// (Ctrl and Shift extend the selection), pressing and moving drags the
// selected fields, Enter acts on them. The diagram reports these to its
// owner through DiagramEvents and never decides what they mean.
#pragma once

#include "query/querydesign.h"

#include "diagram/linetrack.h"
#include "diagram/linkline.h"
#include "links/boxnames.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QScrollArea;

namespace diagram {
class TPanelListBox;
class TScrollEngListBox;
} // namespace diagram

namespace designer {

struct DiagramEvents {
    // A mouse button went down on a field list, before the list selects.
    std::function<void(diagram::TScrollEngListBox*, Qt::MouseButton, const QPoint&)> boxMouseDown;
    // Enter on a field list.
    std::function<void(diagram::TScrollEngListBox*)> boxEnter;
    // A double click on a box's caption panel.
    std::function<void(diagram::TPanelListBox*)> panelDoubleClick;
    // The mouse moved far enough with the button held on a field: drag the
    // list's selected fields (the list is the drag's source).
    std::function<void(diagram::TScrollEngListBox*)> startDrag;
};

class DesignerDiagram : public QObject {
    Q_OBJECT

public:
    struct Box {
        diagram::TPanelListBox* panel = nullptr;
        diagram::TScrollEngListBox* list = nullptr;
        QString table; // the caption: the table name without extension
        QString fileName; // the table's file in the alias directory
    };

    explicit DesignerDiagram(QScrollArea* scrollBox, QObject* parent = nullptr);
    ~DesignerDiagram() override;

    void setEvents(DiagramEvents events) { events_ = std::move(events); }

    // Frees every box and line, the last made first.
    void clear();

    // The boxes of the query's tables and a line for each of its joins
    // (see BuildDiagram).
    void build(const query::QueryDesign& design);

    const QList<Box>& boxes() const { return boxes_; }
    const QList<diagram::TFLine*>& lines() const { return lines_; }
    // TABLE=position of its field list among the diagram's components.
    const QStringList& boxMap() const { return boxMap_; }
    // The box whose field list or panel this is, or null.
    const Box* boxOf(const QObject* listOrPanel) const;
    const diagram::TLineRec& placementRecord() const { return lineRec_; }
    QScrollArea* scrollBox() const { return scrollBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addBox(const QString& directory, const QString& table, int index);
    void addLine(const query::LinkText& join);
    void fitClientArea();

    QScrollArea* scrollBox_;
    DiagramEvents events_;
    QList<Box> boxes_;
    QList<diagram::TFLine*> lines_;
    QStringList boxMap_;
    QHash<QString, int> boxByTable_; // a..z folded to capitals -> index into boxes_
    QHash<const QObject*, int> boxByWidget_; // list, its viewport and panel -> index into boxes_
    int componentCount_ = 0;
    diagram::TLineRec lineRec_;
    diagram::LineTracker tracker_;
    links::FieldListNamer namer_;
};

// BuildDiagram: the diagram of the query's chosen tables and of the joins
// FindJoins found for them. A join
// whose table has no box or whose field its box does not list stops the
// building with an engine::EngineError naming the link as the file holds
// it, to be mended in the link editor; the boxes made so far stay until
// clear().
void BuildDiagram(DesignerDiagram& diagram, const query::QueryDesign& design);

} // namespace designer
