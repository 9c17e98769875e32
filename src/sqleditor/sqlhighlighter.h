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
};

} // namespace sqleditor
