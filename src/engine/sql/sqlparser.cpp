// Recursive descent over the tokens, one routine a rule of the grammar.
#include "sqlparser.h"

#include "sqllexer.h"
#include "sqlnames.h"

#include "engine/engineerror.h"

#include <QSet>

#include <algorithm>

namespace engine::sql {
namespace {

// Turns the token list into a SelectStatement by recursive descent, looking at most two tokens
// ahead and never stepping back. statement reads the clauses in their fixed order. Conditions go
// through expression, then OR, AND, NOT, predicate and operand, each binding tighter than the one
// before, and a parenthesis leads operand back to expression. The routines share index_, which
// moves past a token once it is accepted, and depth_, which limits the recursion. The first fault
// ends the parse with an EngineError.
const QSet<QString>& aggregateNames()
{
    static const QSet<QString> names = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                        QStringLiteral("MAX"), QStringLiteral("AVG")};
    return names;
}

// Nesting of parentheses and NOTs is refused past this depth before it
// exhausts the stack of the passes, which recurse. A run of ANDs or ORs is
// one node with many terms, so it costs no depth however long it is.
constexpr int maximumDepth = 200;

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) { }

    SelectStatement statement()
    {
        const Token& first = current();
        if (!isKeyword(first, "SELECT")) {
            if (first.kind == TokenKind::Word)
                throw EngineError(QStringLiteral("Only SELECT statements can be run, not %1%2")
                                      .arg(first.text.toUpper(), atPosition(first.position)));
            fail(QStringLiteral("SELECT"));
        }
        ++index_;
        SelectStatement result;
        if (acceptKeyword("DISTINCT"))
            result.distinct = true;
        else
            acceptKeyword("ALL");
        parseSelectList(result);
        expectKeyword("FROM");
        parseFromList(result);
        if (acceptKeyword("WHERE"))
            result.where = expression();
        if (acceptKeyword("GROUP")) {
            expectKeyword("BY");
            do {
                result.groupBy.push_back(expression());
            } while (acceptSymbol(","));
        }
        if (acceptKeyword("HAVING"))
            result.having = expression();
        if (acceptKeyword("ORDER")) {
            expectKeyword("BY");
            parseOrderList(result);
        }
        // One semicolon may end the statement; anything after it, even a second semicolon or
        // another SELECT, is an error.
        acceptSymbol(";");
        if (current().kind != TokenKind::End)
            fail(QStringLiteral("the end of the statement"));
        return result;
    }

private:
    const Token& current() const { return tokens_[index_]; }
    // Stops at the last token, which is End, so looking too far finds a token that matches no
    // keyword or symbol.
    const Token& lookAhead(size_t ahead) const { return tokens_[std::min(index_ + ahead, tokens_.size() - 1)]; }

    // Words match whatever their case, but quoted names do not match: "ORDER" in double quotes can
    // name a field.
    static bool isKeyword(const Token& token, const char* word)
    {
        return token.kind == TokenKind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    static bool isSymbol(const Token& token, const char* symbol)
    {
        return token.kind == TokenKind::Symbol && token.text == QLatin1String(symbol);
    }
    static bool isReserved(const Token& token)
    {
        return token.kind == TokenKind::Word && reservedWords().contains(token.text.toUpper());
    }

    bool acceptKeyword(const char* word)
    {
        if (!isKeyword(current(), word))
            return false;
        ++index_;
        return true;
    }
    bool acceptSymbol(const char* symbol)
    {
        if (!isSymbol(current(), symbol))
            return false;
        ++index_;
        return true;
    }
    void expectKeyword(const char* word)
    {
        if (!acceptKeyword(word))
            fail(QString::fromLatin1(word));
    }
    void expectSymbol(const char* symbol)
    {
        if (!acceptSymbol(symbol))
            fail(QStringLiteral("\"%1\"").arg(QString::fromLatin1(symbol)));
    }

    static QString describe(const Token& token)
    {
        switch (token.kind) {
        case TokenKind::End:
            return QStringLiteral("the end of the statement");
        case TokenKind::QuotedName:
            return QStringLiteral("\"%1\"").arg(token.text);
        case TokenKind::String:
            return QStringLiteral("'%1'").arg(token.text);
        default:
            return QStringLiteral("\"%1\"").arg(token.text);
        }
    }

    [[noreturn]] void fail(const QString& expected) const
    {
        throw EngineError(QStringLiteral("Syntax error: expected %1 but found %2%3")
                              .arg(expected, describe(current()), atPosition(current().position)));
    }

    // A name: a bare word that is not reserved, or a double-quoted name.
    bool atName() const
    {
        const Token& token = current();
        return (token.kind == TokenKind::Word && !isReserved(token)) || token.kind == TokenKind::QuotedName;
    }
    QString name(const char* what)
    {
        if (!atName())
            fail(QString::fromLatin1(what));
        return tokens_[index_++].text;
    }

    void parseSelectList(SelectStatement& result)
    {
        do {
            SelectItem item;
            item.position = current().position;
            if (acceptSymbol("*")) {
                item.star = true;
            } else if (atName() && isSymbol(lookAhead(1), ".") && isSymbol(lookAhead(2), "*")) {
                item.star = true;
                item.starQualifier = current().text;
                index_ += 3;
            } else {
                item.expr = expression();
                if (acceptKeyword("AS"))
                    item.alias = name("a column name after AS");
                else if (atName())
                    item.alias = name("a column name");
            }
            result.items.push_back(std::move(item));
        } while (acceptSymbol(","));
    }

    TableRef tableRef(JoinKind join)
    {
        TableRef table;
        table.position = current().position;
        table.join = join;
        table.name = name("a table name");
        // CUSTOMER.DB or CUSTOMER.DBF names the file itself.
        if (isSymbol(current(), ".") && lookAhead(1).kind == TokenKind::Word) {
            // CUSTOMER.DB arrives as three tokens and becomes one name. The extension is not
            // checked against the reserved words, and a quoted one is not joined.
            ++index_;
            table.name += QLatin1Char('.') + tokens_[index_++].text;
        }
        // In CUSTOMER C the bare word C is the letter; in CUSTOMER WHERE the reserved word is left
        // for statement to read.
        if (acceptKeyword("AS"))
            table.correlation = name("a table letter after AS");
        else if (atName())
            table.correlation = name("a table letter");
        return table;
    }

    void parseFromList(SelectStatement& result)
    {
        // The first table is marked Comma too, though no comma precedes it: FROM A, B LEFT JOIN C
        // gives Comma, Comma, Left.
        result.tables.push_back(tableRef(JoinKind::Comma));
        for (;;) {
            if (acceptSymbol(",")) {
                result.tables.push_back(tableRef(JoinKind::Comma));
                continue;
            }
            JoinKind join;
            if (acceptKeyword("JOIN")) {
                join = JoinKind::Inner;
            } else if (acceptKeyword("INNER")) {
                expectKeyword("JOIN");
                join = JoinKind::Inner;
            } else if (acceptKeyword("LEFT")) {
                acceptKeyword("OUTER");
                expectKeyword("JOIN");
                join = JoinKind::Left;
            } else {
                return;
            }
            TableRef table = tableRef(join);
            expectKeyword("ON");
            table.on = expression();
            result.tables.push_back(std::move(table));
        }
    }

    void parseOrderList(SelectStatement& result)
    {
        do {
            OrderItem item;
            item.position = current().position;
            item.expr = expression();
            if (acceptKeyword("DESC"))
                item.descending = true;
            else
                acceptKeyword("ASC");
            result.orderBy.push_back(std::move(item));
        } while (acceptSymbol(","));
    }

    ExprPtr make(ExprKind kind, const SourcePosition& position, const QString& text = QString())
    {
        auto expr = std::make_unique<Expr>();
        expr->kind = kind;
        expr->position = position;
        expr->text = text;
        return expr;
    }

    // The height is at least one more than the tallest child's: children of heights 1 and 3 bring
    // the node to at least 4. A child must be finished before it is adopted, since later growth
    // would not reach the parent.
    static void adopt(Expr& node, ExprPtr child)
    {
        node.height = std::max(node.height, child->height + 1);
        node.args.push_back(std::move(child));
    }

    // Holds one level until the routine returns, so parentheses side by side do not add up. In
    // WHERE (A = 1) the depth reaches 2, one for the clause and one for the parenthesis. A
    // constructor that throws does not give its level back, but the exception ends the parse, so
    // the count is not used again.
    struct DepthGuard {
        explicit DepthGuard(Parser& parser) : parser_(parser)
        {
            if (++parser_.depth_ > maximumDepth)
                throw EngineError(
                    QStringLiteral("Syntax error: more than %1 levels of parentheses and NOT, the parser's limit,%2")
                        .arg(maximumDepth)
                        .arg(atPosition(parser_.current().position)));
        }
        ~DepthGuard() { --parser_.depth_; }
        Parser& parser_;
    };

    ExprPtr expression()
    {
        DepthGuard guard(*this);
        return orExpression();
    }

    // AND binds tighter because its chains are the terms of OR: A OR B AND C becomes Or(A, And(B,
    // C)).
    ExprPtr orExpression() { return chain(ExprKind::Or, "OR", &Parser::andExpression); }
    ExprPtr andExpression() { return chain(ExprKind::And, "AND", &Parser::notExpression); }

    // term {word term}: one node holding every term, in the order written.
    ExprPtr chain(ExprKind kind, const char* word, ExprPtr (Parser::*term)())
    {
        // A single term is returned as it is, without a node around it. A AND B AND C gives one
        // And with three children, positioned at the first AND.
        ExprPtr first = (this->*term)();
        if (!isKeyword(current(), word))
            return first;
        auto node = make(kind, current().position);
        adopt(*node, std::move(first));
        while (acceptKeyword(word))
            adopt(*node, (this->*term)());
        return node;
    }

    // NOT takes in the whole comparison after it: NOT A = 1 negates A = 1, not A.
    ExprPtr notExpression()
    {
        if (isKeyword(current(), "NOT")) {
            // notExpression calls itself without passing through expression, so a run of NOTs
            // needs a guard of its own.
            DepthGuard guard(*this);
            auto node = make(ExprKind::Not, current().position);
            ++index_;
            adopt(*node, notExpression());
            return node;
        }
        return predicate();
    }

    ExprPtr predicate()
    {
        ExprPtr left = operand();
        const Token& token = current();
        static const char* const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (const char* op : comparisons) {
            if (isSymbol(token, op)) {
                // != is stored as <>, so later code meets one spelling. One comparison is read and
                // no more: in A = B = C the second = is left over and the caller refuses it.
                auto node = make(ExprKind::Compare, token.position,
                                 token.text == QLatin1String("!=") ? QStringLiteral("<>") : token.text);
                ++index_;
                adopt(*node, std::move(left));
                adopt(*node, operand());
                return node;
            }
        }
        if (isKeyword(token, "IS")) {
            auto node = make(ExprKind::IsNull, token.position);
            ++index_;
            node->negated = acceptKeyword("NOT");
            expectKeyword("NULL");
            adopt(*node, std::move(left));
            return node;
        }
        const SourcePosition position = token.position;
        // NOT is taken here only when LIKE, BETWEEN or IN follows; otherwise it stays in place for
        // the caller to refuse.
        const bool negated = isKeyword(token, "NOT") &&
            (isKeyword(lookAhead(1), "LIKE") || isKeyword(lookAhead(1), "BETWEEN") || isKeyword(lookAhead(1), "IN"));
        if (negated)
            ++index_;
        if (acceptKeyword("LIKE")) {
            auto node = make(ExprKind::Like, position);
            node->negated = negated;
            adopt(*node, std::move(left));
            adopt(*node, operand());
            if (acceptKeyword("ESCAPE"))
                adopt(*node, operand());
            return node;
        }
        if (acceptKeyword("BETWEEN")) {
            auto node = make(ExprKind::Between, position);
            node->negated = negated;
            adopt(*node, std::move(left));
            // The bounds are operands, not expressions, so the AND between them is not taken for a
            // logical one: A BETWEEN 1 AND 5 AND B = 2 ends the range at 5 and leaves the second
            // AND to chain.
            adopt(*node, operand());
            expectKeyword("AND");
            adopt(*node, operand());
            return node;
        }
        if (acceptKeyword("IN")) {
            auto node = make(ExprKind::In, position);
            node->negated = negated;
            adopt(*node, std::move(left));
            expectSymbol("(");
            do {
                // The first child is the tested value and the list follows it, so A IN (1, 2) has
                // three children. An empty list fails in operand, which needs a value.
                adopt(*node, operand());
            } while (acceptSymbol(","));
            expectSymbol(")");
            return node;
        }
        return left;
    }

    ExprPtr operand()
    {
        const Token token = current();
        if (acceptSymbol("(")) {
            // Parentheses leave no node and show only in the shape of the tree. The inner part is
            // a whole expression, so a condition can stand where a value does, as in (A = 1) =
            // TRUE.
            ExprPtr inner = expression();
            expectSymbol(")");
            return inner;
        }
        if (token.kind == TokenKind::Number) {
            ++index_;
            return make(ExprKind::Number, token.position, token.text);
        }
        // A sign is taken only with a number after it and becomes part of the literal: - 5 gives
        // -5 and +5 gives 5. There is no arithmetic, so in A - 1 the minus is left over and
        // refused.
        if ((isSymbol(token, "-") || isSymbol(token, "+")) && lookAhead(1).kind == TokenKind::Number) {
            const QString digits = lookAhead(1).text;
            index_ += 2;
            return make(ExprKind::Number, token.position,
                        (token.text == QLatin1String("-") ? QStringLiteral("-") : QString()) + digits);
        }
        if (token.kind == TokenKind::String) {
            ++index_;
            return make(ExprKind::String, token.position, token.text);
        }
        if (acceptKeyword("TRUE"))
            return make(ExprKind::Boolean, token.position, QStringLiteral("TRUE"));
        if (acceptKeyword("FALSE"))
            return make(ExprKind::Boolean, token.position, QStringLiteral("FALSE"));
        if (acceptKeyword("NULL"))
            return make(ExprKind::Null, token.position);
        // Aggregate names are not reserved, so the parenthesis decides: COUNT(A) is a call, while
        // COUNT alone goes on to column. This test must come before atName, which accepts both.
        if (token.kind == TokenKind::Word && aggregateNames().contains(token.text.toUpper()) &&
            isSymbol(lookAhead(1), "("))
            return aggregate();
        if (atName())
            return column();
        fail(QStringLiteral("a value or a field"));
    }

    ExprPtr aggregate()
    {
        const Token& token = current();
        auto node = make(ExprKind::Aggregate, token.position, token.text.toUpper());
        index_ += 2;
        // COUNT(*) is the aggregate without children; with another function the * reaches
        // expression and fails there.
        if (node->text == QLatin1String("COUNT") && acceptSymbol("*")) {
            expectSymbol(")");
            return node;
        }
        if (acceptKeyword("DISTINCT"))
            node->distinct = true;
        else
            acceptKeyword("ALL");
        adopt(*node, expression());
        expectSymbol(")");
        return node;
    }

    ExprPtr column()
    {
        const Token first = current();
        ++index_;
        auto node = make(ExprKind::Column, first.position, first.text);
        if (acceptSymbol(".")) {
            node->qualifier = first.text;
            node->text = name("a field name");
        } else {
            // Set for a double-quoted word standing alone, which may be a text instead of a field.
            // After a qualifier, as in C."NAME", it can only be a field, so the flag is left
            // alone.
            node->quotedName = first.kind == TokenKind::QuotedName;
        }
        return node;
    }

    std::vector<Token> tokens_;
    size_t index_ = 0;
    int depth_ = 0;
};

} // namespace

SelectStatement parseStatement(const QString& statement)
{
    return Parser(tokenize(statement)).statement();
}

// A name stays bare if the lexer would read it back as one word and it is not reserved; otherwise
// it is quoted. CUSTOMER is unchanged, while CUSTOMER.DB, 2024SALES and Order get double quotes.
// The empty test comes first because front needs a character.
QString tableNameForStatement(const QString& name)
{
    const bool word = !name.isEmpty() && isWordStart(name.front()) &&
        std::all_of(name.begin(), name.end(), [](QChar c) { return isWordPart(c); }) &&
        !reservedWords().contains(name.toUpper());
    if (word)
        return name;
    return quoteIdentifier(name);
}

} // namespace engine::sql
