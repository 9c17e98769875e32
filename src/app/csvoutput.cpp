// CsvOutput: the CSV rows of the command-line tools, through the engine's one
// quoting of a field.

#include "csvoutput.h"

#include "engine/tables/fieldvalues.h"

void CsvOutput::writeRow(const QStringList& texts)
{
    QByteArray line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += ',';
        line += engine::fieldvalues::csvField(texts[i]).toUtf8();
    }
    line += "\r\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream_);
}

bool CsvOutput::finish()
{
    // A write that failed on an earlier chunk shows only in the stream's error flag.
    return std::fflush(stream_) == 0 && !std::ferror(stream_);
}
