// JsonWriter: rows as a JSON array (RFC 8259, UTF-8) of one object a row,
// its members named by the columns' headings in their order. Numbers are
// JSON numbers (BCD with its exact digits), true/false for logical values,
// null for a blank, every other value the text the command-line tools print
// for it. Written as the rows come, one line a row.
#pragma once

#include "byteoutput.h"
#include "rowwriter.h"

#include <QByteArray>
#include <QList>

namespace resultexport {

class JsonWriter : public RowWriter {
public:
    explicit JsonWriter(ByteOutput& out) : out_(out) { }

    void begin(const std::vector<engine::sql::ResultColumn>& columns) override;
    void row(const engine::Record& record) override;
    void end() override;

    // A JSON string of the text, quotes included.
    static QByteArray quoted(const QString& text);

private:
    void appendValue(const QVariant& value, engine::FieldType type);

    ByteOutput& out_;
    QList<QByteArray> names_; // the members' names, quoted, with their colon
    std::vector<engine::FieldType> types_;
    bool first_ = true;
};

} // namespace resultexport
