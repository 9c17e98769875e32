// SqlHighlighter: colours a statement's keywords, names, texts, numbers,
// dates and comments as classifySqlLine finds them, line by line.
#pragma once

#include "sqlcolouring.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace sqleditor {

class SqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument* document);

    // The format each part is drawn in.
    QTextCharFormat formatOf(SqlPart part) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    static QTextCharFormat makeFormat(SqlPart part);

    // One a part, made once: a line is coloured span by span.
    QTextCharFormat formats_[int(SqlPart::Comment) + 1];
};

} // namespace sqleditor
