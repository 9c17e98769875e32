// DelimitedWriter: rows as delimited text, CSV by RFC 4180 (fields quoted
// where they hold the separator, a quote or a line break, quotes doubled,
// lines ended by CR LF), or tab-separated by the same rules. Each value is
// the text the command-line tools print for it (engine::fieldvalues::text),
// encoded in UTF-8 or in a single code page; a text the code page cannot
// hold is an error naming its column and row, never a silent substitute.
#pragma once

#include "byteoutput.h"
#include "rowwriter.h"

#include "engine/codepages.h"

#include <QChar>
#include <QStringList>
#include <optional>

namespace resultexport {

class DelimitedWriter : public RowWriter {
public:
    // Throws EngineError for a separator that cannot separate (a quote, a
    // line break) or a code page the engine does not know.
    DelimitedWriter(ByteOutput& out, QChar separator, bool headingRow, int codePage);

    void begin(const std::vector<engine::sql::ResultColumn>& columns) override;
    void row(const engine::Record& record) override;
    void end() override;

    // One field as it is written: quoted when it holds the separator, a quote or a line break.
    static QString field(const QString& text, QChar separator);

private:
    void writeLine(const QStringList& texts);
    void append(const QString& text, int column);

    ByteOutput& out_;
    QChar separator_;
    QByteArray separatorBytes_;
    bool headingRow_;
    std::optional<engine::codepages::CodePage> codePage_; // none: UTF-8
    QStringList headings_;
    qint64 rowNumber_ = 0; // of the row being written, from 1; 0 for the heading
};

} // namespace resultexport
