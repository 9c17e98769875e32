// The tokenizer of the local SQL, counting lines and columns as it goes.
#include "sqllexer.h"

#include "engine/engineerror.h"

namespace engine::sql {
namespace {

// Walks the statement once from left to right and cuts it into tokens. run skips blanks and
// comments, notes the position and lets readToken choose a reader by the first character. The
// readers move on through advance, which keeps index_ and position_ in step. The list ends with
// one End token, which the parser relies on to stop. The text is held by reference, so it must
// outlive the Lexer.
class Lexer {
public:
    explicit Lexer(const QString& text) : text_(text) { }

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipBlanksAndComments();
            const SourcePosition start = position_;
            if (atEnd()) {
                tokens.push_back(Token{TokenKind::End, QString(), start});
                return tokens;
            }
            tokens.push_back(readToken(start));
        }
    }

private:
    bool atEnd() const { return index_ >= text_.size(); }
    // Past the end this gives a zero character, which is no letter, digit, quote or symbol, so
    // callers can look ahead without a bounds check.
    QChar peek(qsizetype ahead = 0) const { return index_ + ahead < text_.size() ? text_.at(index_ + ahead) : QChar(); }

    // Columns count UTF-16 units, a tab as one. After a line break and two blanks, the next
    // character is in column 3.
    void advance()
    {
        if (text_.at(index_) == QLatin1Char('\n')) {
            ++position_.line;
            position_.column = 1;
        } else {
            ++position_.column;
        }
        ++index_;
    }

    void skipBlanksAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                advance();
            } else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-')) {
                // The line break is left for the next round. Two minus signs start a comment even
                // between numbers: 5--3 gives the number 5 alone.
                while (!atEnd() && peek() != QLatin1Char('\n'))
                    advance();
            } else {
                return;
            }
        }
    }

    [[noreturn]] void fail(const QString& what, const SourcePosition& where) const
    {
        throw EngineError(QStringLiteral("Syntax error: %1%2").arg(what, atPosition(where)));
    }

    Token readToken(const SourcePosition& start)
    {
        const QChar c = peek();
        if (isWordStart(c)) {
            QString word;
            while (!atEnd() && isWordPart(peek())) {
                word += peek();
                advance();
            }
            return Token{TokenKind::Word, word, start};
        }
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return readNumber(start);
        if (c == QLatin1Char('"'))
            return Token{TokenKind::QuotedName, readQuoted(QLatin1Char('"'), start), start};
        if (c == QLatin1Char('\''))
            return Token{TokenKind::String, readQuoted(QLatin1Char('\''), start), start};
        return readSymbol(start);
    }

    Token readNumber(const SourcePosition& start)
    {
        QString number;
        bool seenPoint = false;
        // A second point ends the number: 1.2.3 is read as 1.2 and then .3.
        while (!atEnd() && (peek().isDigit() || (peek() == QLatin1Char('.') && !seenPoint))) {
            if (peek() == QLatin1Char('.'))
                seenPoint = true;
            number += peek();
            advance();
        }
        // Refused here, so that 12AB or 1e5 is an error and not a number followed by a name.
        if (!atEnd() && isWordStart(peek()))
            fail(QStringLiteral("unexpected \"%1\" after the number %2").arg(peek()).arg(number), position_);
        return Token{TokenKind::Number, number, start};
    }

    // A quote inside is written twice, in both kinds of quotes.
    QString readQuoted(QChar quote, const SourcePosition& start)
    {
        advance();
        QString content;
        for (;;) {
            // Tested before the zero character below, since peek gives zero at the end as well.
            // The error points at the opening quote.
            if (atEnd())
                fail(QStringLiteral("the quote is not closed"), start);
            const QChar c = peek();
            if (c == QChar(0))
                // The server would cut the text there, a table file keeps it whole: no field holds one.
                throw EngineError(QStringLiteral("A text or name%1 holds a zero character, which no table field can "
                                                 "hold")
                                      .arg(atPosition(position_)));
            advance();
            if (c == quote) {
                // A quote followed by the same quote is content, otherwise it closes the text:
                // 'O''Brien' gives O'Brien, and '' gives an empty text.
                if (peek() != quote)
                    return content;
                advance();
            }
            content += c;
        }
    }

    Token readSymbol(const SourcePosition& start)
    {
        // The longer symbols are tried first, or <= would come out as < and =. A ! without = is
        // not among the single symbols below and is refused.
        static const char* const twoCharacter[] = {"<>", "<=", ">=", "!="};
        for (const char* symbol : twoCharacter) {
            if (peek() == QLatin1Char(symbol[0]) && peek(1) == QLatin1Char(symbol[1])) {
                advance();
                advance();
                return Token{TokenKind::Symbol, QString::fromLatin1(symbol), start};
            }
        }
        const QChar c = peek();
        if (QStringLiteral("(),.;*=<>+-").contains(c)) {
            advance();
            return Token{TokenKind::Symbol, QString(c), start};
        }
        fail(QStringLiteral("unexpected character \"%1\"").arg(c), start);
    }

    const QString& text_;
    qsizetype index_ = 0;
    SourcePosition position_;
};

} // namespace

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits and $ are allowed after the first character: A$1 is one word, while $1 is refused at the
// $.
bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString atPosition(const SourcePosition& position)
{
    return QStringLiteral(" at line %1, column %2").arg(position.line).arg(position.column);
}

std::vector<Token> tokenize(const QString& statement)
{
    return Lexer(statement).run();
}

} // namespace engine::sql
