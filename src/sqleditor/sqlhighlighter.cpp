// SqlHighlighter: one format a part, dark colours that read on a light
// background and keep the keywords bold.
#include "sqlhighlighter.h"

#include <QColor>

namespace sqleditor {

// Makes the formats once, then colours each block by looking up the format of every span the
// classifier returns. The state stored with a block carries an open quote or comment into the next
// one.
SqlHighlighter::SqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    // The part's value is the index into formats_, whose size comes from Comment: a new part
    // belongs before Comment in the enum, and in this list and the switch.
    for (SqlPart part :
         {SqlPart::Keyword, SqlPart::Name, SqlPart::Text, SqlPart::Number, SqlPart::Date, SqlPart::Comment})
        formats_[int(part)] = makeFormat(part);
}

QTextCharFormat SqlHighlighter::formatOf(SqlPart part) const
{
    return formats_[int(part)];
}

QTextCharFormat SqlHighlighter::makeFormat(SqlPart part)
{
    QTextCharFormat format;
    switch (part) {
    case SqlPart::Keyword:
        format.setForeground(QColor(0x00, 0x00, 0xa0));
        format.setFontWeight(QFont::Bold);
        break;
    case SqlPart::Name:
        format.setForeground(QColor(0x00, 0x60, 0x60));
        break;
    case SqlPart::Text:
        format.setForeground(QColor(0xa0, 0x10, 0x10));
        break;
    case SqlPart::Number:
        format.setForeground(QColor(0x80, 0x00, 0x80));
        break;
    case SqlPart::Date:
        format.setForeground(QColor(0x20, 0x70, 0x00));
        break;
    case SqlPart::Comment:
        format.setForeground(QColor(0x70, 0x70, 0x70));
        format.setFontItalic(true);
        break;
    }
    return format;
}

void SqlHighlighter::highlightBlock(const QString& text)
{
    SqlLineState state = previousBlockState();
    for (const SqlSpan& span : classifySqlLine(text, state))
        setFormat(span.start, span.length, formats_[int(span.part)]);
    // When this value changes, QSyntaxHighlighter colours the following block again. The editor
    // reads it as well, to tell whether the cursor is in a text.
    setCurrentBlockState(state);
}

} // namespace sqleditor
