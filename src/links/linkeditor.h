// TLinkFrm, the link editor: the modal window shows every table of
// an alias as a table box with its field list and every stored link as a line
// between two rows. The user picks a field in one box and a field of the same
// type in another to add a link, or picks the two fields of a link to remove
// it. Changes reach the alias's link file only through "&Ok", which writes
// the file before the window closes and keeps it open when that fails.
//
// It also offers suggested links (engine/links/linksuggestions.h): each a
// dashed line in its kind's colour, its reason as the line's tooltip, and a
// row of the suggestion list below the diagram. A suggestion accepted (on
// its line, or from the list) becomes a link as a drawn one does; one
// rejected goes; none is written before it is accepted and "&Ok" pressed.
#pragma once

#include "diagram/linetrack.h"
#include "diagram/linkline.h"
#include "engine/fieldtype.h"
#include "engine/links/linksuggestions.h"
#include "query/linkfile.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace diagram {
class TPanelListBox;
class TScrollEngListBox;
} // namespace diagram

namespace Ui {
class TLinkFrm;
}

namespace links {

class SuggestionPanel;

// Opens the link editor for the alias; returns when it is closed. The
// suggestions are shown at once when the alias has no link file yet;
// otherwise "&Suggest" shows them.
void OpenLinkEditor(const QString& alias);
// The same with the suggestions shown at once in any case.
void OpenLinkEditorWithSuggestions(const QString& alias);

class TLinkFrm : public QDialog {
    Q_OBJECT

public:
    // FormCreate: the window with its empty box map.
    explicit TLinkFrm(const QString& alias, QWidget* parent = nullptr);
    // FormDestroy: the boxes and lines go with the window.
    ~TLinkFrm() override;

    const QString& alias() const { return alias_; }

    // The file each table's box reads its fields from, as on disk; a table
    // without one is read under its bare name.
    void setTableFiles(const QStringList& fileNames);
    // One table box per table, in rows of four. A table that cannot be read
    // gets a box with an empty field list marked unreadable.
    void CreatObj(const QStringList& tables);
    // Every table that could not be read, as "FILE: fault".
    const QStringList& unreadableTables() const { return unreadable_; }
    // One line per stored link of the list, named by its join text. A link
    // whose table has no box or whose field its box does not list is taken
    // out of the list and answered, so the editor opens without it.
    std::vector<StoredLink> BuildLinkScreen(std::vector<StoredLink>& links);
    // The line from a row of one field list to a row of another; the lists
    // by their position among the window's run-time components.
    void PassPoints(int firstList, int secondList, int firstRow, int secondRow, const QString& joinText);

    // The links while the window is shown (link texts).
    QStringList& linkList() { return linkList_; }

    // "&Ok": writes the link file, then closes; a failure is reported and the
    // window stays open with every link. "&Help": a short help text.
    void OkBtClick();
    void HelpBtClick();

    // The handlers of every field list.
    void BoxMouseDown(diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos);
    void BoxKeyPress(diagram::TScrollEngListBox* list, QChar key);
    void BoxExit(diagram::TScrollEngListBox* list);

    // The two picks; each answers whether the field was taken.
    bool PreperTbl1(diagram::TScrollEngListBox* list, int x, int y);
    bool PreperTbl2(diagram::TScrollEngListBox* list, int x, int y);
    // Whether the field of the table file may take part in a link.
    bool IsJoinableField(const QString& fileName, const QString& fieldName);
    // The link text of the two fields, or nothing when their types differ.
    std::optional<QString> MakeLinkText(const QString& firstFileName, const QString& secondFileName,
                                        const QString& firstField, const QString& secondField);

    // Shows the suggestions that the link list does not hold already and
    // whose fields are in the boxes and may be linked; answers how many.
    int ShowSuggestions(const QList<engine::links::LinkSuggestion>& suggestions);
    // By the numbers the suggestion list gives them. Accepting adds the link
    // text a drawn link of the two fields has and its line; either way the
    // suggestion's line and row go.
    void AcceptSuggestions(const QList<int>& ids);
    void RejectSuggestions(const QList<int>& ids);
    // "&Suggest": the alias's suggestions, computed now.
    void SuggestBtClick();
    // A press on a suggested line: a menu to accept or reject it.
    void SuggestedLineMouseDown(diagram::TFLine* line, const QPoint& global);
    QList<diagram::TFLine*> suggestionLines() const;
    // The number of the suggestion the line shows, -1 for no suggested line.
    int suggestionOfLine(const diagram::TFLine* line) const;

    // What the editor holds, for its callers and tests.
    const QStringList& boxMap() const { return boxMap_; }
    QList<diagram::TFLine*> lines() const { return lines_; }
    QList<diagram::TScrollEngListBox*> fieldLists() const;
    QList<diagram::TPanelListBox*> panels() const;
    QScrollArea* scrollBox() const;
    const diagram::TLineRec& placementRecord() const { return lineRec_; }
    bool firstPicked() const { return firstPick_; }
    bool secondPicked() const { return secondPick_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One run-time component: a panel, a field list or a line.
    struct Component {
        QWidget* widget = nullptr;
        QString fileName; // field lists: the table's file name
    };

    diagram::TScrollEngListBox* listAt(int position) const;
    int positionOf(const diagram::TScrollEngListBox* list) const;
    QString tableFileName(const QString& tableName) const;
    QString tablePath(const QString& fileName) const;
    engine::FieldType fieldType(const QString& fileName, const QString& fieldName) const;
    // The picked row's point of the list in the diagram's client coordinates.
    diagram::TPoint rowPoint(diagram::TScrollEngListBox* list, int row, int x) const;
    // Creates the line of the join text from the placement record, the two
    // ends on their rows; an end whose row is not shown is marked red.
    diagram::TFLine* createLine(const diagram::TLineRec& rec, int firstList, int firstRow, int secondList,
                                int secondRow, const QString& joinText);
    void showListFocus(diagram::TScrollEngListBox* list, bool focused);
    void runPick(diagram::TScrollEngListBox* list, int x, int y);
    void decideLink();
    void removeLinesNamed(const QString& joinText);
    diagram::TFLine* makeLine(const diagram::TLineRec& rec, int firstList, int firstRow, int secondList, int secondRow,
                              const QString& joinText);
    int rowOfField(int listPosition, const QString& field) const;
    void dropSuggestion(int id);
    void fitClientArea();

    std::unique_ptr<Ui::TLinkFrm> ui_;
    QString alias_;
    QString directory_; // the alias directory, ending in a separator
    QHash<QString, QString> tableFiles_; // case-folded table name -> its file on disk
    QStringList tables_; // the tables of the boxes, for "&Ok"
    QStringList unreadable_;
    QHash<int, QString> unreadableLists_; // list position -> its table name
    QStringList linkList_;
    QStringList boxMap_; // TABLE=position
    QHash<QString, int> boxIndex_; // upper-case table name -> position, first entry
    QList<Component> components_; // panels, field lists, then lines, in creation order
    QList<diagram::TFLine*> lines_;
    QHash<const diagram::TScrollEngListBox*, int> listPositions_;
    QHash<const QObject*, diagram::TScrollEngListBox*> filteredLists_; // a list and its viewport
    diagram::TLineRec lineRec_;
    diagram::LineTracker tracker_; // ListScroll with its own working record

    // The suggestions shown, by their number.
    struct Suggested {
        engine::links::LinkSuggestion suggestion;
        QString linkText;
        int firstList = -1;
        int firstRow = -1;
        int secondList = -1;
        int secondRow = -1;
        diagram::TFLine* line = nullptr;
    };
    QHash<int, Suggested> suggested_;
    int nextSuggestion_ = 0;
    SuggestionPanel* suggestionPanel_ = nullptr;

    // The state of the pick.
    bool firstPick_ = false;
    bool secondPick_ = false;
    int firstListPosition_ = -1;
    int secondListPosition_ = -1;
    int firstRow_ = -1;
    int secondRow_ = -1;
    QString firstFieldName_;
    QString secondFieldName_;
    QString firstFileName_;
    QString secondFileName_;
};

} // namespace links
