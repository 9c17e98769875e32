// ExportOptionsDialog: the choices of an export before its file is named:
// the format (ExportFormat), and for CSV and TSV the separator
// (ExportSeparator, CSV only), the heading row (ExportHeading) and the
// encoding (ExportCodePage: UTF-8 or the Windows Hebrew code page 1255 the
// program's tables and names are written in).
#pragma once

#include "export/exportoptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace resultview {

class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportOptionsDialog(const resultexport::ExportOptions& options, QWidget* parent = nullptr);

    resultexport::ExportOptions options() const;

private:
    void showFormat();

    QComboBox* format_;
    QComboBox* separator_;
    QCheckBox* heading_;
    QComboBox* codePage_;
};

} // namespace resultview
