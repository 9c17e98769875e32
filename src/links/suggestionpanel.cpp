// The suggestion list below the link editor's diagram.
#include "suggestionpanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace links {
namespace {

// Shows suggestions as checkable rows and reports, by signal, the numbers of those the user
// accepts or rejects. Each item carries its suggestion's number and kind as data, and the buttons
// collect numbers from these at the moment of the click. A click changes no row by itself: rows go
// only through remove(), called by whoever handles the signals. Changes to rows, checks or the
// current row lead to updateButtons.
constexpr int idRole = Qt::UserRole;
constexpr int kindRole = Qt::UserRole + 1;

} // namespace

SuggestionPanel::SuggestionPanel(QWidget* parent)
    : QWidget(parent),
      list_(new QListWidget(this)),
      accept_(new QPushButton(QStringLiteral("&Accept checked"), this)),
      reject_(new QPushButton(QStringLiteral("&Reject checked"), this)),
      acceptKind_(new QPushButton(QStringLiteral("Accept all of this kind"), this))
{
    setObjectName(QStringLiteral("SuggestPanel"));
    list_->setObjectName(QStringLiteral("SuggestList"));
    list_->setAccessibleName(QStringLiteral("Suggested links"));
    accept_->setObjectName(QStringLiteral("AcceptBt"));
    reject_->setObjectName(QStringLiteral("RejectBt"));
    acceptKind_->setObjectName(QStringLiteral("AcceptKindBt"));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then
    // trigger one of these.
    for (QPushButton* button : {accept_, reject_, acceptKind_})
        button->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(accept_);
    buttons->addWidget(reject_);
    buttons->addWidget(acceptKind_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    setMaximumHeight(140);

    // The numbers are gathered into a list before the signal goes out, so a receiver may remove
    // rows while handling it.
    connect(accept_, &QPushButton::clicked, this, [this] { emit acceptAsked(checked()); });
    connect(reject_, &QPushButton::clicked, this, [this] { emit rejectAsked(checked()); });
    connect(acceptKind_, &QPushButton::clicked, this, [this] { emit acceptAsked(ofCurrentKind()); });
    connect(list_, &QListWidget::itemChanged, this, [this] { updateButtons(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void SuggestionPanel::add(int id, int kind, const QString& reason, const QColor& colour)
{
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    auto* item = new QListWidgetItem(QIcon(swatch), reason);
    item->setToolTip(reason);
    item->setData(idRole, id);
    item->setData(kindRole, kind);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so unchecked is set explicitly.
    item->setCheckState(Qt::Unchecked);
    list_->addItem(item);
    // The first row becomes current at once, so "Accept all of this kind" has a kind to go by.
    if (list_->currentRow() < 0)
        list_->setCurrentRow(0);
    updateButtons();
}

QListWidgetItem* SuggestionPanel::itemOf(int id) const
{
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->data(idRole).toInt() == id)
            return list_->item(row);
    return nullptr;
}

void SuggestionPanel::remove(int id)
{
    // Deleting an item also takes it out of its list widget; for an unknown number this deletes a
    // null pointer, which does nothing.
    delete itemOf(id);
    // Removing a checked row sends no itemChanged, so the buttons are refreshed here.
    updateButtons();
}

int SuggestionPanel::count() const
{
    return list_->count();
}

QList<int> SuggestionPanel::checked() const
{
    QList<int> ids;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->checkState() == Qt::Checked)
            ids.append(list_->item(row)->data(idRole).toInt());
    return ids;
}

// Check marks play no part: with kinds 1, 2, 1 and the first row current, the numbers of rows 0
// and 2 are returned.
QList<int> SuggestionPanel::ofCurrentKind() const
{
    const QListWidgetItem* current = list_->currentItem();
    if (!current)
        return {};
    QList<int> ids;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->data(kindRole) == current->data(kindRole))
            ids.append(list_->item(row)->data(idRole).toInt());
    return ids;
}

void SuggestionPanel::updateButtons()
{
    const bool anyChecked = !checked().isEmpty();
    accept_->setEnabled(anyChecked);
    reject_->setEnabled(anyChecked);
    acceptKind_->setEnabled(list_->currentItem() != nullptr);
}

} // namespace links
