// dressDesignerForm: what the designer's form gets beyond its .ui file.
#include "designerform.h"

#include "ui_designerwindow.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QStyle>

namespace designer {
namespace {

// Each button's id becomes its place in the list, so a group's checkedId() reads as an item index
// from 0, with -1 when nothing is checked. Reordering a list changes what those numbers mean to
// their readers.
void setIds(QButtonGroup* group, const QList<QAbstractButton*>& buttons)
{
    for (qsizetype i = 0; i < buttons.size(); ++i)
        group->setId(buttons.at(i), int(i));
}

} // namespace

// The controls must already exist, as setupUi() makes them: the pointers in form are used without
// a test.
void dressDesignerForm(QDialog& window, Ui::TMSqlDlg& form)
{
    // A single fixed border without system menu, close box, minimise or
    // maximise button.
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The title is copied once, so a title set later does not reach the accessible name.
    window.setAccessibleName(window.windowTitle());

    setIds(form.RdBtGroup,
           {form.RdBtItem0, form.RdBtItem1, form.RdBtItem2, form.RdBtItem3, form.RdBtItem4, form.RdBtItem5});
    setIds(form.InRdGroup, {form.InRdItem0, form.InRdItem1});
    setIds(form.ExtRdGroup, {form.ExtRdItem0, form.ExtRdItem1});
    setIds(form.SortGrpGroup, {form.SortGrpItem0, form.SortGrpItem1});

    const struct {
        QAbstractButton* button;
        QStyle::StandardPixmap icon;
    } pictures[] = {
        {form.SaveSql, QStyle::SP_DialogSaveButton},
        {form.LodSql, QStyle::SP_DialogOpenButton},
        {form.DelSqlBt, QStyle::SP_TrashIcon},
        {form.SavAskiBt, QStyle::SP_FileIcon},
        {form.InitBt, QStyle::SP_DialogResetButton},
        {form.OKBtn, QStyle::SP_ArrowRight},
        {form.BackBtn, QStyle::SP_ArrowLeft},
        {form.CancelBtn, QStyle::SP_DialogCancelButton},
        {form.HelpBtn, QStyle::SP_DialogHelpButton},
        {form.ProgresBt, QStyle::SP_FileDialogDetailedView},
        {form.BtRemoveAll, QStyle::SP_DialogDiscardButton},
        {form.BtRemAll, QStyle::SP_DialogDiscardButton},
        {form.NavFirst, QStyle::SP_MediaSkipBackward},
        {form.NavPrior, QStyle::SP_MediaSeekBackward},
        {form.NavNext, QStyle::SP_MediaSeekForward},
        {form.NavLast, QStyle::SP_MediaSkipForward},
        {form.NavRefresh, QStyle::SP_BrowserReload},
    };
    for (const auto& picture : pictures)
        picture.button->setIcon(window.style()->standardIcon(picture.icon));
    // Push buttons in a QDialog are auto-default, so Enter in another control could press one. The
    // search goes through nested panels too, but finds only the buttons that exist by now.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->setAutoDefault(false);

    // Only the horizontal header gets this font; the cells keep their own.
    QFont titleFont(QStringLiteral("System Hebrew"), 8);
    titleFont.setBold(true);
    form.DBGrid1->horizontalHeader()->setFont(titleFont);
    // "From..." lies over the other kinds' value box and hides it while in front.
    form.HebFrom->setAutoFillBackground(true);
}

} // namespace designer
