// The formats' names, suffixes and file filters.
#include "exportoptions.h"

namespace resultexport {

// Turns a format into its suffix and dialog filter, and a name back into a format. formatByName
// compares the name with what formatSuffix answers, so the names accepted and the suffixes given
// out cannot drift apart.
std::optional<Format> formatByName(QStringView name)
{
    // A format missing from this list is not found by name, even when formatSuffix has a case for
    // it.
    for (Format format : {Format::Csv, Format::Tsv, Format::Json, Format::Xlsx}) {
        if (name.compare(formatSuffix(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString formatSuffix(Format format)
{
    switch (format) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Tsv:
        return QStringLiteral("tsv");
    case Format::Json:
        return QStringLiteral("json");
    case Format::Xlsx:
        break;
    }
    return QStringLiteral("xlsx");
}

QString formatFilter(Format format)
{
    switch (format) {
    case Format::Csv:
        return QStringLiteral("CSV files (*.csv)");
    case Format::Tsv:
        return QStringLiteral("Tab-separated files (*.tsv)");
    case Format::Json:
        return QStringLiteral("JSON files (*.json)");
    case Format::Xlsx:
        break;
    }
    return QStringLiteral("Excel workbooks (*.xlsx)");
}

} // namespace resultexport
