// DelimitedWriter: CSV and TSV lines, quoted and encoded.
#include "delimitedwriter.h"

#include "engine/engineerror.h"
#include "engine/tables/fieldvalues.h"

namespace resultexport {

// Writes result rows as delimited lines into a ByteOutput, in UTF-8 or a chosen code page.
// Unusable separators are refused on construction, before anything is written. begin comes before
// the rows, since the headings it stores also name the column in an encoding error. Each row
// passes through field for quoting and append for encoding, and end writes out what is still
// buffered.
DelimitedWriter::DelimitedWriter(ByteOutput& out, QChar separator, bool headingRow, int codePage)
    : out_(out), separator_(separator), headingRow_(headingRow)
{
    if (separator == QLatin1Char('"') || separator == QLatin1Char('\r') || separator == QLatin1Char('\n') ||
        separator.isNull())
        throw engine::EngineError(QStringLiteral("A quote or a line break cannot separate the fields"));
    if (codePage != engine::codepages::utf8)
        codePage_.emplace(codePage);
    // Encoded once here, so a separator the code page lacks fails at the start and writeLine only
    // copies bytes.
    const std::optional<QByteArray> bytes =
        codePage_ ? codePage_->encode(QString(separator)) : std::optional(QString(separator).toUtf8());
    if (!bytes)
        throw engine::EngineError(
            QStringLiteral("Code page %1 has no character \"%2\" to separate the fields").arg(codePage).arg(separator));
    separatorBytes_ = *bytes;
}

QString DelimitedWriter::field(const QString& text, QChar separator)
{
    const bool needsQuotes = text.contains(separator) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too: a"b
    // becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void DelimitedWriter::begin(const std::vector<engine::sql::ResultColumn>& columns)
{
    headings_.clear();
    for (const engine::sql::ResultColumn& column : columns)
        headings_ << column.name;
    if (headingRow_)
        writeLine(headings_);
}

void DelimitedWriter::row(const engine::Record& record)
{
    // Counted before the line is written, because append takes row 0 to mean the heading line.
    ++rowNumber_;
    QStringList texts;
    texts.reserve(record.size());
    for (const QVariant& value : record)
        texts << engine::fieldvalues::text(value);
    writeLine(texts);
}

void DelimitedWriter::end()
{
    out_.flush();
}

void DelimitedWriter::writeLine(const QStringList& texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out_.buffer() += separatorBytes_;
        append(field(texts[i], separator_), int(i));
    }
    out_.buffer() += "\r\n";
    // Tested once a line, so the buffer can exceed pieceSize by part of a line.
    out_.maybeFlush();
}

void DelimitedWriter::append(const QString& text, int column)
{
    if (!codePage_) {
        out_.buffer() += text.toUtf8();
        return;
    }
    const std::optional<QByteArray> bytes = codePage_->encode(text);
    if (!bytes) {
        // Columns count from 0 here and from 1 in the message: index 2 is reported as column 3.
        const QString where = rowNumber_ == 0
            ? QStringLiteral("the heading of column %1").arg(column + 1)
            : QStringLiteral("\"%1\" of row %2").arg(headings_.value(column)).arg(rowNumber_);
        throw engine::EngineError(QStringLiteral("The text of %1 has a character code page %2 cannot hold")
                                      .arg(where)
                                      .arg(codePage_->number()));
    }
    out_.buffer() += *bytes;
}

} // namespace resultexport
