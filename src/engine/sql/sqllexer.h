// Splits a statement of the local SQL into tokens, each with its line and
// column, so every later error can say where it was found.
#pragma once

#include "sqlsyntax.h"

#include <QString>
#include <vector>

namespace engine::sql {

enum class TokenKind {
    Word, // a keyword or a bare name
    QuotedName, // "double quoted": a name, or a text in a value's place
    String, // 'single quoted', a doubled quote standing for one
    Number, // 12, 12.5, .5
    Symbol, // ( ) , . ; * = <> < > <= >= != + -
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text; // the name or the text without its quotes; the symbol; the number
    SourcePosition position;
};

// Throws EngineError "Syntax error: ... at line L, column C" for a text
// that is not a token (an unclosed quote, a stray character).
std::vector<Token> tokenize(const QString& statement);

// The characters a bare word starts with and goes on with.
bool isWordStart(QChar c);
bool isWordPart(QChar c);

// " at line L, column C", the tail of every positioned message.
QString atPosition(const SourcePosition& position);

} // namespace engine::sql
