// CsvOutput: rows written as CSV (RFC 4180, UTF-8, lines ended by CR LF) to a
// stream such as standard output, for the command-line tools.
#pragma once

#include <QStringList>

#include <cstdio>

class CsvOutput {
public:
    explicit CsvOutput(std::FILE* stream) : stream_(stream) { }

    // One line: the texts as fields, quoted where they need it.
    void writeRow(const QStringList& texts);
    // Flushes the stream; false when any write failed, an earlier one too.
    bool finish();

private:
    std::FILE* stream_;
};
