// TForm1, the main window: the alias list and the two tools of the program for the
// chosen alias.
#pragma once

#include "shelltools.h"

#include <QList>
#include <QWidget>
#include <memory>

class QAction;

namespace Ui {
class TForm1;
}

namespace shell {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(ShellTools tools, QWidget* parent = nullptr);
    ~TForm1() override;

    void FormShow();
    void AliBoxClick();
    void CretLnkBtClick();
    void MkSqlBtClick();
    void SqlBtClick();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    QString chosenAlias() const;
    void requireAliasFolder() const;

    std::unique_ptr<Ui::TForm1> ui_;
    ShellTools tools_;
    // The menu's commands for the alias, enabled with the buttons.
    QList<QAction*> aliasCommands_;
};

} // namespace shell
