// JsonWriter: one object a row, its values typed.
#include "jsonwriter.h"

#include "engine/tables/fieldvalues.h"

#include <QRegularExpression>
#include <cmath>

namespace resultexport {

// Builds JSON text in the shared output buffer, one array for the whole result. begin opens the
// array and prepares each member name once, row adds one object made of those names and of values
// from appendValue, and end closes the array and flushes. The calls must come in that order,
// because row takes the names and types from what begin stored.
QByteArray JsonWriter::quoted(const QString& text)
{
    // Escaping works on UTF-8 bytes: those of a character beyond ASCII are all 0x80 or more, so
    // none is mistaken for a quote, a backslash or a control character.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and pass the test
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += QByteArray::number(byte, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::begin(const std::vector<engine::sql::ResultColumn>& columns)
{
    names_.clear();
    types_.clear();
    for (const engine::sql::ResultColumn& column : columns) {
        names_ << quoted(column.name) + ':';
        types_.push_back(column.type);
    }
    out_.buffer() += "[";
}

void JsonWriter::row(const engine::Record& record)
{
    QByteArray& buffer = out_.buffer();
    // The comma goes before each object but the first, so no row needs to know whether another
    // follows.
    buffer += first_ ? "\n{" : ",\n{";
    first_ = false;
    for (qsizetype i = 0; i < record.size() && i < names_.size(); ++i) {
        if (i > 0)
            buffer += ',';
        buffer += names_[i];
        appendValue(record[i], types_[size_t(i)]);
    }
    buffer += '}';
    out_.maybeFlush();
}

void JsonWriter::end()
{
    out_.buffer() += "\n]\n";
    out_.flush();
}

void JsonWriter::appendValue(const QVariant& value, engine::FieldType type)
{
    QByteArray& buffer = out_.buffer();
    if (!value.isValid() || value.isNull()) {
        buffer += "null";
        return;
    }
    // A case that writes the value returns; one that breaks ends in the quoted text at the bottom.
    switch (value.typeId()) {
    case QMetaType::Bool:
        buffer += value.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        buffer += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no infinity and no NaN: those stay texts.
        if (std::isfinite(value.toDouble())) {
            buffer += engine::fieldvalues::numberText(value.toDouble()).toLatin1();
            return;
        }
        break;
    case QMetaType::QString:
        if (type == engine::FieldType::BCD) {
            // BCD is kept as its decimal text: as a JSON number it loses no digit.
            static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
            const QString digits = value.toString();
            // Only text that is already a JSON number goes out bare: 12.50 keeps its last zero,
            // while 007 or .5 is written as a string.
            if (number.match(digits).hasMatch()) {
                buffer += digits.toLatin1();
                return;
            }
        }
        break;
    default:
        break;
    }
    buffer += quoted(engine::fieldvalues::text(value));
}

} // namespace resultexport
