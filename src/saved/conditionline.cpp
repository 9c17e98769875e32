// conditionLine and conditionRowOfLine.
#include "conditionline.h"

#include <QStringView>

#include <array>

namespace saved {
namespace {

// The nine texts of a row, by query::ConditionField.
using ConditionTexts = std::array<QString, 9>;

// Turns the nine texts of a condition row into one line and back. Writing escapes the whole row
// only when one of its texts would break the layout, and marks that after the last separator;
// reading splits at the separators first and undoes the escapes only where the mark stands. The
// two number fields travel as text, with a blank for no number.
const QChar separator = QLatin1Char('#');
const QString escapedMark = QStringLiteral("%");

// A percent sign alone does not call for escaping: in a line without the mark it is read back as
// it stands, so "50%" is written unchanged.
bool needsEscape(const ConditionTexts& texts)
{
    for (const QString& text : texts) {
        if (text.contains(separator) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
            return true;
    }
    return false;
}

// Works in a single pass, so the percent signs it adds are not escaped again. One already in the
// text must be: "%23" becomes "%2523", and would otherwise come back as "#".
QString escaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            result += QStringLiteral("%25");
        else if (c == separator)
            result += QStringLiteral("%23");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("%0D");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("%0A");
        else
            result += c;
    }
    return result;
}

QString unescaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            bool ok = false;
            const int code = QStringView(text).mid(i + 1, 2).toInt(&ok, 16);
            // Only the four codes that escaped writes are undone; any other percent sequence stays
            // as literal text.
            if (ok && (code == 0x25 || code == 0x23 || code == 0x0D || code == 0x0A)) {
                result += QChar(code);
                // Together with the loop's own step this passes all three characters, so "%2523"
                // yields "%" and then a plain "23", not "#".
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

ConditionTexts splitConditionLine(const QString& line)
{
    // Each field is the text before the next "#"; where none follows, it
    // and the fields after it stay empty.
    ConditionTexts texts;
    qsizetype from = 0;
    for (QString& text : texts) {
        const qsizetype end = line.indexOf(separator, from);
        if (end < 0)
            return texts;
        text = line.mid(from, end - from);
        from = end + 1;
    }
    // The mark has to be all that follows the ninth separator. Unescaping waits until the split is
    // done, since a restored "#" would otherwise cut its field in two.
    if (QStringView(line).mid(from) == escapedMark) {
        for (QString& text : texts)
            text = unescaped(text);
    }
    return texts;
}

QString numberText(const std::optional<qint64>& number)
{
    return number ? QString::number(*number) : QString();
}

// A number field's text: blank, or a number as the table keeps one.
bool readNumber(const QString& text, std::optional<qint64>& number)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    // The number must fit an int, though the row's member is wider: 3000000000 is refused like a
    // word.
    const int value = text.toInt(&ok);
    if (ok)
        number = value;
    return ok;
}

} // namespace

QString conditionLine(const query::ConditionRow& row)
{
    // The order here is the line's format and must match the positions conditionRowOfLine reads.
    const ConditionTexts texts{numberText(row.mainIndex),
                               row.field,
                               numberText(row.index),
                               row.from,
                               row.to,
                               row.value,
                               row.sign,
                               row.inCon,
                               row.extCon};
    const bool escape = needsEscape(texts);
    QString line;
    for (const QString& text : texts)
        line += (escape ? escaped(text) : text) + separator;
    if (escape)
        line += escapedMark;
    return line;
}

std::optional<query::ConditionRow> conditionRowOfLine(const QString& line, QString* notNumber)
{
    const ConditionTexts texts = splitConditionLine(line);
    query::ConditionRow row;
    // Positions 0 and 2 are the number fields. The first that fails ends the reading, and
    // notNumber is written only then.
    for (int field : {0, 2}) {
        if (!readNumber(texts[size_t(field)], field == 0 ? row.mainIndex : row.index)) {
            if (notNumber != nullptr)
                *notNumber = texts[size_t(field)];
            return std::nullopt;
        }
    }
    row.field = texts[1];
    row.from = texts[3];
    row.to = texts[4];
    row.value = texts[5];
    row.sign = texts[6];
    row.inCon = texts[7];
    row.extCon = texts[8];
    return row;
}

} // namespace saved
