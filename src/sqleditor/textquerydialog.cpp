// TextQueryDialog: a list of names, and for saving a line to type one.
#include "textquerydialog.h"

#include "platform/modalrun.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sqleditor {

// Builds one dialog for both modes and answers through chosenName, which takes the typed line when
// saving and the current row when opening. updateOk enables OK by that same answer, and each
// change of the row or the line calls it. askTextQueryName runs the dialog and reads the name
// after it was accepted.
TextQueryDialog::TextQueryDialog(Mode mode, const QStringList& names, QWidget* parent)
    : QDialog(parent), mode_(mode), list_(new QListWidget(this)), name_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TextQueryDlg"));
    setWindowTitle(mode == Mode::Saving ? QStringLiteral("Save the statement as a query")
                                        : QStringLiteral("Open a saved statement"));
    list_->setObjectName(QStringLiteral("QueryList"));
    list_->addItems(names);
    name_->setObjectName(QStringLiteral("QueryNameEdit"));
    // As many characters as a saved query keeps of its name.
    name_->setMaxLength(50);
    auto* listLabel = new QLabel(QStringLiteral("&Saved statements:"), this);
    listLabel->setBuddy(list_);
    auto* nameLabel = new QLabel(QStringLiteral("Query &name:"), this);
    nameLabel->setBuddy(name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("OkBt"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBt"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(nameLabel);
    layout->addWidget(name_);
    layout->addWidget(buttons);
    // The line exists in both modes and is only hidden when opening, so nameEdit() is valid in
    // either.
    nameLabel->setVisible(mode == Mode::Saving);
    name_->setVisible(mode == Mode::Saving);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // A picked name is copied to the line, where it can be changed before saving; typing there
        // leaves the list alone.
        if (mode_ == Mode::Saving && !text.isEmpty())
            name_->setText(text);
        // Needed when opening, where the line's own textChanged does not follow the row.
        updateOk();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(name_, &QLineEdit::textChanged, this, [this] { updateOk(); });
    // Comes after the connections, so choosing the row updates OK. When saving, no row is chosen
    // and the line starts empty.
    if (mode == Mode::Opening && list_->count() > 0)
        list_->setCurrentRow(0);
    // Covers the cases where no signal came: an empty list, or saving, both of which start with OK
    // disabled.
    updateOk();
    (mode == Mode::Saving ? static_cast<QWidget*>(name_) : list_)->setFocus();
}

QString TextQueryDialog::chosenName() const
{
    // A name of blanks only counts as none, and " Orders " is given as "Orders".
    if (mode_ == Mode::Saving)
        return name_->text().trimmed();
    return list_->currentItem() ? list_->currentItem()->text() : QString();
}

void TextQueryDialog::updateOk()
{
    ok_->setEnabled(!chosenName().isEmpty());
}

QString askTextQueryName(TextQueryDialog::Mode mode, const QStringList& names, QWidget* parent)
{
    TextQueryDialog dialog(mode, names, parent);
    // An empty string stands for a cancelled dialog, which callers test with isEmpty.
    if (platform::runModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.chosenName();
}

} // namespace sqleditor
