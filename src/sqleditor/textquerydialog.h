// TextQueryDialog: names a statement to save as a text query, or picks a
// saved one to open (QueryList, with QueryNameEdit for a new name when
// saving). It lists the text queries of the working directory saved on the
// window's alias.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace sqleditor {

class TextQueryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Saving, Opening };

    TextQueryDialog(Mode mode, const QStringList& names, QWidget* parent = nullptr);

    // The name typed or picked; empty when none.
    QString chosenName() const;

    QListWidget* list() const { return list_; }
    QLineEdit* nameEdit() const { return name_; }

private:
    void updateOk();

    Mode mode_;
    QListWidget* list_;
    QLineEdit* name_;
    QPushButton* ok_;
};

// The name the user gives or picks through the modal-run seam; empty when cancelled.
QString askTextQueryName(TextQueryDialog::Mode mode, const QStringList& names, QWidget* parent);

} // namespace sqleditor
