// conditionLine and splitConditionLine.
#include "conditionline.h"

#include <QStringView>

namespace saved {
namespace {

const QChar separator = QLatin1Char('#');
const QString escapedMark = QStringLiteral("%");

// A "%" alone needs no escaping: "50%" is stored plain and, without the mark, read back unchanged.
bool needsEscape(const ConditionTexts& texts)
{
    for (const QString& text : texts) {
        if (text.contains(separator) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
            return true;
    }
    return false;
}

// "%" is escaped as well, so a literal "%23" becomes "%2523" and does not come back as "#".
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
    // One pass from the left, never looking again at a decoded character: "%2523" gives "%", then
    // "23" is copied. A "%" with fewer than two characters after it is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            bool ok = false;
            const int code = QStringView(text).mid(i + 1, 2).toInt(&ok, 16);
            // Only the four codes escaped() writes are decoded; "%41" stays as it is.
            if (ok && (code == 0x25 || code == 0x23 || code == 0x0D || code == 0x0A)) {
                result += QChar(code);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

} // namespace

QString conditionLine(const ConditionTexts& texts)
{
    // Decided once for the whole line, because the mark covers all fields: "a#b" and "5%" become
    // "a%23b#5%25#".
    const bool escape = needsEscape(texts);
    QString line;
    for (const QString& text : texts)
        line += (escape ? escaped(text) : text) + separator;
    if (escape)
        line += escapedMark;
    return line;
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
    // Reached only once all nine separators were found. The rest must be exactly "%"; any other
    // trailing text is ignored.
    if (QStringView(line).mid(from) == escapedMark) {
        for (QString& text : texts)
            text = unescaped(text);
    }
    return texts;
}

} // namespace saved
