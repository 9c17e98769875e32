// ExportOptionsDialog: the choices of an export before its file is named:
// the format (ExportFormat), and for CSV and TSV the separator
// (ExportSeparator, CSV only), the heading row (ExportHeading) and the
// encoding (ExportCodePage: UTF-8, the code page the alias names for its
// tables (CODEPAGE=) when it names one, or the Windows Hebrew code page 1255
// the program's names are written in).
#pragma once

#include "export/exportoptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace resultview {

class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // aliasCodePage: the code page of the result's alias; 0 when it names none.
    ExportOptionsDialog(const resultexport::ExportOptions& options, int aliasCodePage, QWidget* parent = nullptr);

    resultexport::ExportOptions options() const;

private:
    void showFormat();

    QComboBox* format_;
    QComboBox* separator_;
    QCheckBox* heading_;
    QComboBox* codePage_;
};

} // namespace resultview
