// What an export of result rows writes: the file format and, for the
// delimited formats, the separator, the heading row and the code page.
#pragma once

#include "engine/codepages.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

namespace resultexport {

enum class Format { Csv, Tsv, Json, Xlsx };

struct ExportOptions {
    Format format = Format::Csv;
    QChar separator = QLatin1Char(','); // CSV only; TSV always separates by a tab
    bool headingRow = true; // CSV and TSV; JSON names every value, a workbook always has its heading
    int codePage = engine::codepages::utf8; // CSV and TSV; JSON and workbooks are UTF-8 by their formats
};

// "csv", "tsv", "json" or "xlsx", without regard to case; nothing for other names.
std::optional<Format> formatByName(QStringView name);
// The file name suffix of the format, without the point: "csv" ...
QString formatSuffix(Format format);
// The save dialog's filter of the format, such as "CSV files (*.csv)".
QString formatFilter(Format format);

} // namespace resultexport
