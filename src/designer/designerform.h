// dressDesignerForm: the designer's form as it shows, beyond what its .ui
// file holds: the window's frame, the radio groups numbered as their items,
// the buttons' pictures, no default button, the result grid's title font.
#pragma once

class QDialog;

namespace Ui {
class TMSqlDlg;
}

namespace designer {

void dressDesignerForm(QDialog& window, Ui::TMSqlDlg& form);

} // namespace designer
