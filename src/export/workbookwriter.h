// WorkbookWriter: rows as an Office Open XML workbook (.xlsx), one
// worksheet with the headings in its first row, written by libxlsxwriter in
// its constant-memory mode: each row goes to a temporary file of the
// library's as soon as the next begins, and the workbook is zipped from those
// at the end, so a large result is never held whole.
//
// Why libxlsxwriter and not the format written by hand with Qt: Qt has no
// public zip writer, so a workbook made with Qt alone would need its own zip
// container (deflate, CRC-32, ZIP64 past 4 GB) besides the XML; the library
// from Debian does all of that, streams, and is what the format's peers test
// against.
//
// Values keep their kind: numbers as numbers (a whole number past 2^53, or a
// BCD value a double cannot hold digit for digit, as its text), logical
// values as TRUE/FALSE, dates and times as the workbook's date serials with
// a date or time format (dates before 1 March 1900, which the format cannot
// count right, as their text), texts as texts, binary values as their hex
// text, blanks as empty cells. A worksheet holds 1,048,575 rows besides its
// heading and a cell 32,767 characters: more is an error that says so.
#pragma once

#include "rowwriter.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace resultexport {

class WorkbookWriter : public RowWriter {
public:
    // The workbook is written to `path` (which must not be in use); the
    // library's temporary files go into `temporaryFolder`.
    WorkbookWriter(const QString& path, const QString& temporaryFolder, QString displayName);
    ~WorkbookWriter() override;

    void begin(const std::vector<engine::sql::ResultColumn>& columns) override;
    void row(const engine::Record& record) override;
    void end() override;

    // Rows a worksheet holds besides its heading.
    static constexpr qint64 maximumRows = 1048575;
    // Characters a cell holds.
    static constexpr int maximumCellText = 32767;

private:
    struct Workbook;
    void writeValue(int column, const QVariant& value, engine::FieldType type);
    void writeText(int column, const QString& text);
    void check(int error, const QString& what) const;

    std::unique_ptr<Workbook> workbook_;
    QString displayName_;
    QStringList headings_;
    std::vector<engine::FieldType> types_;
    qint64 row_ = 0; // the worksheet's row being written; 0 is the heading
};

} // namespace resultexport
