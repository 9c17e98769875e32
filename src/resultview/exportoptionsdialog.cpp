// ExportOptionsDialog: a form of four choices, those that do not apply to
// the format disabled.
#include "exportoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace resultview {
namespace {

using resultexport::Format;

// Compared with the alias's code page and also used as an item's data below, so one number decides
// both whether the entry is added and what it stores.
constexpr int hebrewCodePage = 1255;

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// findData gives -1 for a value the box does not offer, and the box then stays on its first item,
// which Qt selects when it is added. A stored code page of 1252 with an alias that names none thus
// leaves UTF-8 chosen.
void choose(QComboBox* box, const QVariant& data)
{
    const int index = box->findData(data);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

ExportOptionsDialog::ExportOptionsDialog(const resultexport::ExportOptions& options, int aliasCodePage, QWidget* parent)
    : QDialog(parent),
      format_(comboBox(this, "ExportFormat")),
      separator_(comboBox(this, "ExportSeparator")),
      heading_(new QCheckBox(QStringLiteral("A &heading row"), this)),
      codePage_(comboBox(this, "ExportCodePage"))
{
    setWindowTitle(QStringLiteral("Export the rows"));
    // The item data carries the value and the text is for show: choose() and options() go by the
    // data, so a label can change without touching them. A new format needs its item here and its
    // place in showFormat().
    format_->addItem(QStringLiteral("CSV, comma-separated values"), int(Format::Csv));
    format_->addItem(QStringLiteral("TSV, tab-separated values"), int(Format::Tsv));
    format_->addItem(QStringLiteral("JSON"), int(Format::Json));
    format_->addItem(QStringLiteral("Excel workbook (xlsx)"), int(Format::Xlsx));
    separator_->addItem(QStringLiteral("Comma ( , )"), QChar(u','));
    separator_->addItem(QStringLiteral("Semicolon ( ; )"), QChar(u';'));
    separator_->addItem(QStringLiteral("Vertical bar ( | )"), QChar(u'|'));
    separator_->addItem(QStringLiteral("Tab"), QChar(u'\t'));
    heading_->setObjectName(QStringLiteral("ExportHeading"));
    codePage_->addItem(QStringLiteral("UTF-8"), engine::codepages::utf8);
    // The two conditions keep a code page from being listed twice. An alias with 1252 gives three
    // entries, UTF-8, 1252 and 1255; an alias with 1255, or with 0, gives two.
    if (aliasCodePage > 0 && aliasCodePage != engine::codepages::utf8)
        codePage_->addItem(QStringLiteral("The alias's code page (%1)").arg(aliasCodePage), aliasCodePage);
    if (aliasCodePage != hebrewCodePage)
        codePage_->addItem(QStringLiteral("Windows Hebrew (code page 1255)"), hebrewCodePage);

    // The boxes must be filled by now, since choose() searches their items.
    choose(format_, int(options.format));
    choose(separator_, options.separator);
    heading_->setChecked(options.headingRow);
    choose(codePage_, options.codePage);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Format:"), format_);
    form->addRow(QStringLiteral("&Separator:"), separator_);
    form->addRow(QString(), heading_);
    form->addRow(QStringLiteral("&Encoding:"), codePage_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(format_, &QComboBox::currentIndexChanged, this, &ExportOptionsDialog::showFormat);
    // The stored choices were set before the signal was connected, so this call sets the first
    // enabled state.
    showFormat();
}

// Disabling a control leaves its value alone: going from CSV to JSON and back finds the separator
// and heading as they were.
void ExportOptionsDialog::showFormat()
{
    const auto format = Format(format_->currentData().toInt());
    const bool delimited = format == Format::Csv || format == Format::Tsv;
    separator_->setEnabled(format == Format::Csv);
    heading_->setEnabled(delimited);
    codePage_->setEnabled(delimited);
}

// Reads the controls whether enabled or not. With TSV chosen, separator still holds what the
// disabled box shows, a comma perhaps, so it has meaning only together with format.
resultexport::ExportOptions ExportOptionsDialog::options() const
{
    resultexport::ExportOptions chosen;
    chosen.format = Format(format_->currentData().toInt());
    chosen.separator = separator_->currentData().toChar();
    chosen.headingRow = heading_->isChecked();
    chosen.codePage = codePage_->currentData().toInt();
    return chosen;
}

} // namespace resultview
