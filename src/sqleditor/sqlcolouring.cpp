// classifySqlLine: a small scanner over one line, with the context it needs
// (a value expected, an IN list, a BETWEEN's second value) kept in the state.
#include "sqlcolouring.h"

#include "engine/sql/sqlnames.h"

#include <QRegularExpression>
#include <QSet>

namespace sqleditor {
namespace {

// The state's bits.
enum : int {
    // Each value is a bit of its own, so several can hold at once and pass to the next line in one
    // integer.
    openSingleQuote = 1, // a 'text' goes on past the line
    openDoubleQuote = 2, // a "name" or "text" goes on past the line
    openQuoteIsText = 4, // the open double quote is in a value's place
    valueExpected = 8, // the last token puts a value next
    inInList = 16, // between IN ( and its )
    betweenValue = 32, // after BETWEEN, until its AND
};

// Totals are keywords only as calls: a field may be named COUNT.
const QSet<QString>& totalNames()
{
    static const QSet<QString> names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                        QStringLiteral("MAX"), QStringLiteral("AVG")};
    return names;
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Walks the line once from left to right, each branch of run() consuming at least one character.
// It holds the line by reference, so the line must outlive the scanner.
class LineScanner {
public:
    LineScanner(const QString& line, SqlLineState state) : line_(line), state_(state) { }

    QList<SqlSpan> run()
    {
        // A quote left open by the line above owns the start of this one, so it is finished before
        // any token is looked for.
        if (state_ & (openSingleQuote | openDoubleQuote))
            continueQuote();
        while (index_ < line_.size()) {
            const QChar c = line_.at(index_);
            if (c.isSpace()) {
                // lastSymbol_ is left alone here, so in "A. B" the B still counts as standing
                // after a point.
                ++index_;
            } else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-')) {
                // The state is not touched: a value expected before the comment is still expected
                // on the next line.
                add(index_, int(line_.size() - index_), SqlPart::Comment);
                index_ = line_.size();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quoted(c);
            } else if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit())) {
                number();
            } else if (isWordStart(c)) {
                word();
            } else {
                symbol();
            }
        }
        return spans_;
    }

    SqlLineState state() const { return state_; }

private:
    // Past the end this gives a null character, which equals none of those it is compared with, so
    // callers need no range check.
    QChar peek(qsizetype ahead) const { return index_ + ahead < line_.size() ? line_.at(index_ + ahead) : QChar(); }

    QChar nextSignificant(qsizetype from) const
    {
        while (from < line_.size() && line_.at(from).isSpace())
            ++from;
        return from < line_.size() ? line_.at(from) : QChar();
    }

    void add(qsizetype start, int length, SqlPart part) { spans_.append(SqlSpan{int(start), length, part}); }

    // A value has been read: what comes next is no longer a value, unless
    // it is BETWEEN's AND.
    void afterValue() { state_ &= ~valueExpected; }

    void expectValue() { state_ |= valueExpected; }

    // Reads to the closing quote from index_ (past any opening quote);
    // answers whether it closed on this line.
    bool toClosingQuote(QChar quote)
    {
        while (index_ < line_.size()) {
            if (line_.at(index_) == quote) {
                // A doubled quote is part of the content: in 'it''s' the pair is skipped and the
                // last quote closes.
                if (peek(1) == quote) {
                    index_ += 2;
                    continue;
                }
                ++index_;
                return true;
            }
            ++index_;
        }
        return false;
    }

    void continueQuote()
    {
        const bool single = state_ & openSingleQuote;
        const bool text = single || (state_ & openQuoteIsText);
        const bool closed = toClosingQuote(single ? QLatin1Char('\'') : QLatin1Char('"'));
        // The span starts at 0 because the opening quote is on an earlier line. Without a closing
        // quote it covers the whole line, and the open bits stay set for the next.
        add(0, int(index_), text ? SqlPart::Text : SqlPart::Name);
        if (closed) {
            state_ &= ~(openSingleQuote | openDoubleQuote | openQuoteIsText);
            if (text)
                afterValue();
        }
    }

    void quoted(QChar quote)
    {
        const qsizetype start = index_;
        const bool single = quote == QLatin1Char('\'');
        const bool afterPoint = lastSymbol_ == QLatin1Char('.');
        ++index_;
        const bool closed = toClosingQuote(quote);
        const bool qualifier = closed && nextSignificant(index_) == QLatin1Char('.');
        // Double quotes are ambiguous: after = a lone "abc" is a text, but in = "T"."X" the first
        // is followed by a point and the second preceded by one, so both are names.
        const bool text = single || ((state_ & valueExpected) && !afterPoint && !qualifier);
        SqlPart part = text ? SqlPart::Text : SqlPart::Name;
        if (text && closed) {
            // index_ is already past the closing quote: for 'ab' at 0 it is 4, and 4 - 0 - 2
            // leaves the two characters between the quotes.
            QString content = line_.mid(start + 1, index_ - start - 2);
            content.replace(QString(2, quote), QString(quote));
            if (looksLikeDate(content))
                part = SqlPart::Date;
        }
        add(start, int(index_ - start), part);
        lastSymbol_ = QChar();
        if (!closed) {
            state_ |= single ? openSingleQuote : openDoubleQuote;
            if (text)
                state_ |= openQuoteIsText;
        } else if (text) {
            afterValue();
        } else if (!qualifier) {
            afterValue(); // a field is a value too: A."X" BETWEEN ...
        }
    }

    void number()
    {
        const qsizetype start = index_;
        bool point = false;
        // Only one point is taken, so "1.2.3" is read as the numbers 1.2 and .3.
        while (index_ < line_.size() &&
               (line_.at(index_).isDigit() || (line_.at(index_) == QLatin1Char('.') && !point))) {
            point = point || line_.at(index_) == QLatin1Char('.');
            ++index_;
        }
        add(start, int(index_ - start), SqlPart::Number);
        lastSymbol_ = QChar();
        afterValue();
    }

    void word()
    {
        const qsizetype start = index_;
        while (index_ < line_.size() && isWordPart(line_.at(index_)))
            ++index_;
        const QString upper = line_.mid(start, index_ - start).toUpper();
        // Must be read before lastSymbol_ is cleared. A word after a point is a name even when it
        // is reserved.
        const bool afterPoint = lastSymbol_ == QLatin1Char('.');
        lastSymbol_ = QChar();
        const bool call = totalNames().contains(upper) && nextSignificant(index_) == QLatin1Char('(');
        if (afterPoint || (!engine::sql::reservedWords().contains(upper) && !call)) {
            add(start, int(index_ - start), SqlPart::Name);
            if (nextSignificant(index_) != QLatin1Char('.'))
                afterValue();
            return;
        }
        add(start, int(index_ - start), SqlPart::Keyword);
        if (upper == QLatin1String("LIKE")) {
            expectValue();
        } else if (upper == QLatin1String("BETWEEN")) {
            expectValue();
            // In X BETWEEN "a" AND "b" the first text ends the expectation and this bit lets AND
            // renew it for "b". That AND clears the bit, so a later one is an ordinary AND.
            state_ |= betweenValue;
        } else if (upper == QLatin1String("AND") && (state_ & betweenValue)) {
            expectValue();
            state_ &= ~betweenValue;
        } else if (upper == QLatin1String("IN")) {
            // No value is expected yet; the opening bracket and each comma of the list ask for one
            // in symbol().
            state_ |= inInList;
            afterValue();
        } else if (upper != QLatin1String("NOT")) {
            afterValue();
        }
    }

    void symbol()
    {
        const QChar c = line_.at(index_);
        const QChar next = peek(1);
        ++index_;
        lastSymbol_ = c;
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            // Takes <=, >=, <> and != as one symbol.
            if (next == QLatin1Char('=') || next == QLatin1Char('>'))
                ++index_;
            expectValue();
        } else if (c == QLatin1Char('=')) {
            expectValue();
        } else if ((c == QLatin1Char('(') || c == QLatin1Char(',')) && (state_ & inInList)) {
            expectValue();
        } else if (c == QLatin1Char(')') && (state_ & inInList)) {
            // Both bits go together, so a double-quoted word after the list is a name again.
            state_ &= ~(inInList | valueExpected);
        } else if (c != QLatin1Char('.') && c != QLatin1Char('(')) {
            afterValue();
        }
    }

    const QString& line_;
    SqlLineState state_;
    qsizetype index_ = 0;
    QChar lastSymbol_;
    QList<SqlSpan> spans_;
};

} // namespace

QList<SqlSpan> classifySqlLine(const QString& line, SqlLineState& state)
{
    // A negative state, such as the -1 QSyntaxHighlighter uses for a block without one, would have
    // nearly every bit set and read as an open quote; it counts as a fresh start.
    LineScanner scanner(line, state < 0 ? 0 : state);
    QList<SqlSpan> spans = scanner.run();
    // Valid only after run(), which changes the scanner's own copy of the state.
    state = scanner.state();
    return spans;
}

bool looksLikeDate(const QString& content)
{
    // Most texts are no date: a digit first, or no match to try.
    if (content.isEmpty() || !content.at(0).isDigit())
        return false;
    // Only the shape is tested, over the whole content: "1/2/1999", "1/2/1999 10:20:30.5" and
    // "10:20:30" match, while "1/2" does not. Being static, the expression is built once.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{1,2}/\\d{1,2}/\\d{1,4}( \\d{1,2}:\\d{2}:\\d{2}(\\.\\d{1,3})?)?|\\d{1,2}:\\d{2}:\\d{2}(\\.\\d{1,3})?)$"));
    return form.match(content).hasMatch();
}

} // namespace sqleditor
