// designOfStatement: a reader over the local SQL's tokens, one routine a
// clause; a part no design shows is thrown inside as Unfit and answered.
#include "statementreader.h"

#include "engine/sql/sqllexer.h"

#include <QSet>

#include <algorithm>

#include <optional>
#include <vector>

namespace builder {
namespace {

// A LIKE pattern as a condition row of page "1" holds it: a "%" at its start,
// its end or both (the row's kind) around a value in which every other
// character stands for itself (escaped, where the pattern names an escape
// character); nothing for any other pattern.
struct LikeShape {
    query::ConditionKind kind;
    // The text between the outer wildcards, with escape characters already removed.
    QString value;
};

// Works in two passes: the pattern is first split into units that remember whether a character is
// a wildcard, then the ends are checked and the middle copied. With the escape character !, the
// pattern %50!%% becomes the units %, 5, 0, a plain % and %, which gives Containing with the value
// 50%.
std::optional<LikeShape> likeShape(const QString& pattern, const QString& escape)
{
    struct Unit {
        QChar c;
        bool wildcard;
    };
    std::vector<Unit> units;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The escaped character is consumed together with its escape, so a "%" after it never
        // counts as a wildcard. An escape character at the very end has nothing to escape and is
        // handled as an ordinary character.
        if (!escape.isEmpty() && c == escape.front() && i + 1 < pattern.size())
            units.push_back({pattern[++i], false});
        else
            units.push_back({c, c == QLatin1Char('%') || c == QLatin1Char('_')});
    }
    const auto percentAt = [&units](size_t at) { return units[at].wildcard && units[at].c == QLatin1Char('%'); };
    const size_t n = units.size();
    // With one unit the same "%" would count as both the leading and the trailing wildcard, and
    // with none n - 1 would wrap around.
    if (n < 2)
        return std::nullopt;
    const bool leading = percentAt(0);
    const bool trailing = percentAt(n - 1);
    const query::ConditionKind kind = leading && trailing ? query::Containing
        : trailing                                        ? query::BeginWith
        : leading                                         ? query::EndWith
                                                          : query::NoKind;
    // Neither end is a "%", as in abc or a_c.
    if (kind == query::NoKind)
        return std::nullopt;
    QString value;
    // The bounds leave out the outer wildcards, so "%%" gives Containing with an empty value. A
    // wildcard left in between, as in a%b%, has no place in a row's value and refuses the pattern.
    for (size_t at = leading ? 1 : 0; at < (trailing ? n - 1 : n); ++at) {
        if (units[at].wildcard)
            return std::nullopt;
        value += units[at].c;
    }
    return LikeShape{kind, value};
}

using engine::sql::SourcePosition;
using engine::sql::Token;
using engine::sql::TokenKind;

// Thrown by the Reader's routines at the first part that does not fit. designOfStatement turns it
// into the answer; where() also catches it to try a second way of reading.
struct Unfit {
    QString part;
    SourcePosition where;
};

// A field as typed, its qualifier not yet matched to a table: the columns are read before FROM, so
// Reader::reference() resolves them later.
struct WrittenField {
    QString qualifier; // a table's name or letter
    QString field;
    SourcePosition where;
};

struct ReadRow {
    WrittenField field;
    query::ConditionRow row;
    // Kept in upper case, since later steps compare it with AND and OR exactly.
    QString connectorAfter; // AND or OR; empty after the last row
    SourcePosition connectorAt;
    // True for the last row inside a parenthesis of rows; connectorAfter then joins two
    // parentheses instead of two rows.
    bool closesParenthesis = false;
};

// A quoted name never matches, so a field called "ORDER" in double quotes is not taken for the
// keyword.
bool sameWord(const Token& token, const char* word)
{
    return token.kind == TokenKind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Compares the whole symbol, so ">" does not match a ">=" token.
bool isSymbol(const Token& token, const char* symbol)
{
    return token.kind == TokenKind::Symbol && token.text == QLatin1String(symbol);
}

// Keywords pass too, being of the kind Word, so a caller that could meet one here must test for it
// itself.
bool isName(const Token& token)
{
    return token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName;
}

// What a token no design holds stands for, as the designer names it.
QString phraseAt(const Token& token, const Token& next)
{
    // These words mean a total when "(" follows; without it the word falls through to the last
    // line and is quoted as it stands.
    static const QSet<QString> totals = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"),
                                         QStringLiteral("MAX"), QStringLiteral("AVG")};
    if (token.kind == TokenKind::End)
        return QStringLiteral("a statement that ends too soon");
    if (token.kind == TokenKind::Word && totals.contains(token.text.toUpper()) && isSymbol(next, "("))
        return QStringLiteral("a total");
    // Left empty for anything but a plain word, so that quoted names match none of the keywords
    // below.
    const QString word = token.kind == TokenKind::Word ? token.text.toUpper() : QString();
    if (word == QLatin1String("LEFT") || word == QLatin1String("OUTER"))
        return QStringLiteral("a LEFT JOIN");
    if (word == QLatin1String("JOIN") || word == QLatin1String("INNER") || word == QLatin1String("ON"))
        return QStringLiteral("a JOIN ... ON");
    if (word == QLatin1String("GROUP"))
        return QStringLiteral("a GROUP BY");
    if (word == QLatin1String("HAVING"))
        return QStringLiteral("a HAVING");
    if (word == QLatin1String("AS"))
        return QStringLiteral("a column named with AS");
    if (word == QLatin1String("BETWEEN"))
        return QStringLiteral("a BETWEEN");
    if (word == QLatin1String("IN"))
        return QStringLiteral("an IN list");
    if (word == QLatin1String("IS") || word == QLatin1String("NULL"))
        return QStringLiteral("a test for a blank");
    if (word == QLatin1String("NOT"))
        return QStringLiteral("a NOT");
    if (isSymbol(token, "*"))
        return QStringLiteral("all fields (*)");
    if (isSymbol(token, "<") || isSymbol(token, ">"))
        return QStringLiteral("a condition with < or >");
    if (isSymbol(token, "+") || isSymbol(token, "-"))
        return QStringLiteral("a calculation");
    return QStringLiteral("\"%1\"").arg(token.kind == TokenKind::End ? QString() : token.text);
}

// A recursive descent reader for one statement: each routine starts at the token under index_,
// steps over what it accepts and throws Unfit at what it cannot. tables_, letters_ and
// tablePositions_ are filled by table() and must be complete before tableOf() or reference() is
// called. An object reads once, since read() neither rewinds the tokens nor clears those lists.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) { }

    // Goes through the clauses in the order of the text, keeping columns and sort fields as
    // written, and fills the design at the end, when the tables are known. Joins and rows can be
    // resolved earlier because WHERE stands after FROM.
    StatementDesign read()
    {
        if (!acceptWord("SELECT"))
            unfit(QStringLiteral("a statement other than SELECT"));
        StatementDesign out;
        const bool distinct = acceptWord("DISTINCT");
        // ALL is what a SELECT means without DISTINCT, so it is stepped over and leaves no trace
        // in the design.
        if (!distinct)
            acceptWord("ALL");
        out.design.setShowDuplicates(!distinct);
        QList<WrittenField> columns;
        do
            columns.append(viewColumn());
        while (acceptSymbol(","));
        if (!acceptWord("FROM"))
            unfitHere();
        do
            table();
        while (acceptSymbol(","));
        QList<query::LinkText> joins;
        std::vector<ReadRow> rows;
        int parentheses = 0;
        if (acceptWord("WHERE"))
            where(joins, rows, parentheses);
        QList<WrittenField> sorts;
        query::SortDirection direction = query::SortDirection::Ascending;
        // The word is tested but not consumed here; orderBy() steps over it.
        if (sameWord(current(), "ORDER"))
            orderBy(sorts, direction);
        // One closing ";" is optional; whatever follows it, or stands in its place, is refused by
        // the next test.
        acceptSymbol(";");
        if (current().kind != TokenKind::End)
            unfitHere();

        // The design's tables meet through its joins: the statement of
        // tables without one would have nothing after its WHERE.
        if (tables_.size() > 1) {
            for (qsizetype i = 0; i < tables_.size(); ++i) {
                // Exact comparison is enough, because reference() gives back the spelling held in
                // tables_, however the qualifier was typed.
                const bool joined = std::any_of(joins.begin(), joins.end(), [&](const query::LinkText& join) {
                    return join.first.table == tables_.at(i) || join.second.table == tables_.at(i);
                });
                // Reported at the table's place in FROM, as no token of WHERE belongs to it.
                if (!joined)
                    throw Unfit{QStringLiteral("a table no join connects"), tablePositions_.at(i)};
            }
        }
        out.design.setTables(tables_);
        out.design.setJoins(joins);
        QList<query::FieldReference> view;
        for (const WrittenField& column : columns)
            view.append(reference(column));
        QList<query::FieldReference> sort;
        for (const WrittenField& field : sorts)
            sort.append(reference(field));
        out.design.setFields(view, sort);
        // Without sort fields direction still has its starting value; with them it may also be
        // None, when no ASC or DESC was written.
        out.design.setSortDirection(sort.isEmpty() ? query::SortDirection::Ascending : direction);
        // The design is passed along because the rows decide whether it enters advanced mode.
        out.rows = conditionRows(rows, parentheses, out.design);
        return out;
    }

private:
    // Relies on the tokens ending with one of the kind End: no routine steps over it, so index_
    // stays within the list.
    const Token& current() const { return tokens_.at(index_); }
    // Looking past the end answers the last token, so callers can look two tokens ahead without
    // testing the size.
    const Token& ahead(size_t steps) const { return tokens_.at(std::min(index_ + steps, tokens_.size() - 1)); }

    // Moves on only when the word matches, which lets callers try one alternative after another.
    bool acceptWord(const char* word)
    {
        if (!sameWord(current(), word))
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

    // Takes the position of the current token, so it must be called before stepping on. Where the
    // refused part began earlier, the routines throw Unfit themselves with a position they kept.
    [[noreturn]] void unfit(const QString& part) const { throw Unfit{part, current().position}; }
    [[noreturn]] void unfitHere() const { unfit(phraseAt(current(), ahead(1))); }

    void expectSymbol(const char* symbol)
    {
        if (!acceptSymbol(symbol))
            unfitHere();
    }

    // Needs all three tokens, name, dot and name, and consumes none; a field without a qualifier
    // does not count.
    bool atField() const { return isName(current()) && isSymbol(ahead(1), ".") && isName(ahead(2)); }

    WrittenField field()
    {
        if (!atField())
            unfitHere();
        WrittenField written{current().text, ahead(2).text, current().position};
        index_ += 3;
        return written;
    }

    WrittenField viewColumn()
    {
        // Tested before field(), which would stop at the table's name in T.* and report that name
        // instead of the star.
        if (isSymbol(current(), "*") || (isName(current()) && isSymbol(ahead(1), ".") && isSymbol(ahead(2), "*")))
            unfit(QStringLiteral("all fields (*)"));
        const WrittenField column = field();
        // A column must be followed by a comma or FROM. A name here is a column title, with or
        // without AS; anything else, such as a "+", gets its phrase from phraseAt().
        if (!isSymbol(current(), ",") && !sameWord(current(), "FROM")) {
            if (isName(current()))
                unfit(QStringLiteral("a column named with AS"));
            unfitHere();
        }
        return column;
    }

    void table()
    {
        if (!isName(current()))
            unfitHere();
        QString name = current().text;
        // tables_, letters_ and tablePositions_ run in parallel: one entry each for a table, at
        // the same index.
        tablePositions_.append(current().position);
        ++index_;
        // CUSTOMER.DB names the table CUSTOMER.
        if (isSymbol(current(), ".") && (sameWord(ahead(1), "DB") || sameWord(ahead(1), "DBF")))
            index_ += 2;
        QString letter;
        // Without these words the keyword after a table would be read as its letter. The join
        // words are left in place so that read() stops at them and can report "a JOIN ... ON" or
        // "a LEFT JOIN".
        static const char* const ending[] = {"WHERE", "ORDER", "GROUP", "HAVING", "JOIN", "INNER", "LEFT", "ON"};
        const bool ends = std::any_of(std::begin(ending), std::end(ending),
                                      [this](const char* word) { return sameWord(current(), word); });
        if (acceptWord("AS") || (current().kind == TokenKind::Word && !ends)) {
            if (current().kind != TokenKind::Word)
                unfitHere();
            letter = current().text;
            ++index_;
        }
        tables_.append(name);
        // Empty for a table without a letter, which keeps the indexes in step.
        letters_.append(letter);
    }

    // The table a qualifier names: a letter of FROM, else a table's name.
    QString tableOf(const WrittenField& written) const
    {
        // Letters win over names: in FROM ORDERS A, A B the qualifier A means ORDERS, and the
        // table A is reached through B.
        for (qsizetype i = 0; i < letters_.size(); ++i) {
            if (!letters_.at(i).isEmpty() && letters_.at(i).compare(written.qualifier, Qt::CaseInsensitive) == 0)
                return tables_.at(i);
        }
        // The exact spelling goes first, so that of two tables differing in letter case the one
        // written is found.
        if (tables_.contains(written.qualifier))
            return written.qualifier;
        for (const QString& table : tables_) {
            if (table.compare(written.qualifier, Qt::CaseInsensitive) == 0)
                return table;
        }
        throw Unfit{QStringLiteral("a field of %1, which FROM does not name").arg(written.qualifier), written.where};
    }

    // Throws Unfit at the field's own position when its qualifier matches no table of FROM.
    query::FieldReference reference(const WrittenField& written) const
    {
        return query::FieldReference{tableOf(written), written.field};
    }

    // Reads joins first, while a field stands outside any parenthesis, then the parentheses of
    // rows. WHERE may hold either part alone. With both, the rows may stand bare or in one more
    // parenthesis, which is found by trying the bare form first.
    void where(QList<query::LinkText>& joins, std::vector<ReadRow>& rows, int& parentheses)
    {
        while (atField()) {
            const WrittenField left = field();
            // Outside the parentheses a field can only be compared with another field; A."X" = 5
            // standing here is refused at its left side.
            if (!acceptSymbol("=") || !atField())
                throw Unfit{QStringLiteral("a condition outside the condition rows"), left.where};
            const WrittenField right = field();
            joins.append(query::LinkText{reference(left), reference(right)});
            // No AND after a join means there are no rows, so both rows and parentheses stay
            // empty.
            if (!acceptWord("AND"))
                return;
            if (isSymbol(current(), "("))
                break;
        }
        if (!isSymbol(current(), "("))
            unfitHere();
        if (joins.isEmpty()) {
            conditions(rows, parentheses);
            return;
        }
        // After joins, groups joined by OR stand in one more parenthesis.
        const size_t start = index_;
        // In (((A."X" = 1)) OR ((A."Y" = 2))) the bare reading takes the inner brackets for a
        // range, finds "=" where ">=" must stand and throws; the second reading then steps over
        // the outer parenthesis and succeeds.
        try {
            conditions(rows, parentheses);
            // Without that parenthesis, "A And (x) OR (y)" takes (y) without
            // the joins A: a meaning no design has.
            for (const ReadRow& read : rows) {
                if (read.closesParenthesis && read.connectorAfter == QLatin1String("OR"))
                    throw Unfit{QStringLiteral("an OR outside the joins"), read.connectorAt};
            }
        } catch (const Unfit& unfit) {
            // This refusal is final, as a second reading would replace it with a less exact one.
            // It is known by its phrase, so the text here and in the throw above must stay the
            // same.
            if (unfit.part == QLatin1String("an OR outside the joins"))
                throw;
            // The first reading may have stopped halfway, so position, rows and count all go back
            // before the second. An Unfit from the second reading goes on to the caller.
            index_ = start;
            rows.clear();
            parentheses = 0;
            expectSymbol("(");
            conditions(rows, parentheses);
            expectSymbol(")");
        }
    }

    // Reads one or more parentheses of rows joined by AND or OR. The count takes in these
    // parentheses alone, not the brackets around single rows, because conditionRows() uses it to
    // choose the mode.
    void conditions(std::vector<ReadRow>& rows, int& parentheses)
    {
        for (;;) {
            expectSymbol("(");
            ++parentheses;
            for (;;) {
                rows.push_back(row());
                if (sameWord(current(), "AND") || sameWord(current(), "OR")) {
                    rows.back().connectorAfter = current().text.toUpper();
                    rows.back().connectorAt = current().position;
                    ++index_;
                    continue;
                }
                break;
            }
            expectSymbol(")");
            // The loop above adds at least one row before it ends, so back() exists.
            rows.back().closesParenthesis = true;
            // The connector is taken only when another parenthesis follows; otherwise it is left
            // for the caller, which refuses it where it stands.
            if ((sameWord(current(), "AND") || sameWord(current(), "OR")) && isSymbol(ahead(1), "(")) {
                rows.back().connectorAfter = current().text.toUpper();
                rows.back().connectorAt = current().position;
                ++index_;
                continue;
            }
            return;
        }
    }

    // Takes a bare F = v, the same in brackets, or the two-sided range in double brackets. A
    // second "(" decides for the range, and from there nothing but the range is accepted.
    ReadRow row()
    {
        if (!acceptSymbol("("))
            return predicate();
        if (!acceptSymbol("(")) {
            ReadRow read = predicate();
            expectSymbol(")");
            return read;
        }
        // ((F >= low) And (F <= high))
        const WrittenField low = field();
        if (!acceptSymbol(">="))
            unfitHere();
        const QString from = literal();
        expectSymbol(")");
        if (!acceptWord("AND"))
            unfitHere();
        expectSymbol("(");
        const WrittenField high = field();
        if (!acceptSymbol("<="))
            unfitHere();
        const QString to = literal();
        expectSymbol(")");
        expectSymbol(")");
        // Compared after resolving the qualifiers, so in FROM CUSTOMER A one side may say A and
        // the other CUSTOMER.
        if (reference(low) != reference(high))
            throw Unfit{QStringLiteral("a range over two fields"), low.where};
        ReadRow read{low, {}, {}, false};
        read.row.from = from;
        read.row.to = to;
        // The sign holds the kind's number as text. A range fills from and to, and its value stays
        // empty.
        read.row.sign = QString::number(query::FromTo);
        return read;
    }

    // Reads one comparison without its brackets. The kind of row follows from the operator, and a
    // one-sided range is a FromTo row with its other end left empty.
    ReadRow predicate()
    {
        const WrittenField written = field();
        ReadRow read{written, {}, {}, false};
        const auto kind = [&read](query::ConditionKind k) { read.row.sign = QString::number(k); };
        if (acceptSymbol("=")) {
            kind(query::EqualTo);
            read.row.value = literal();
        } else if (acceptSymbol("<>") || acceptSymbol("!=")) {
            kind(query::NotEqual);
            read.row.value = literal();
        } else if (acceptSymbol(">=")) {
            kind(query::FromTo);
            read.row.from = literal();
        } else if (acceptSymbol("<=")) {
            kind(query::FromTo);
            read.row.to = literal();
        } else if (acceptWord("LIKE")) {
            // Kept now because the pattern and its escape are consumed before the shape can be
            // judged.
            const SourcePosition where = current().position;
            // A pattern in double quotes arrives as a QuotedName, so both kinds of token are
            // allowed.
            if (current().kind != TokenKind::String && current().kind != TokenKind::QuotedName)
                unfit(QStringLiteral("a LIKE pattern the condition rows cannot show"));
            const QString pattern = literal();
            QString escape;
            if (acceptWord("ESCAPE")) {
                escape = literal();
                // likeShape() looks at one escape character and takes an empty text as none, so an
                // ESCAPE of any other length is refused here.
                if (escape.size() != 1)
                    throw Unfit{QStringLiteral("a LIKE pattern the condition rows cannot show"), where};
            }
            const std::optional<LikeShape> shape = likeShape(pattern, escape);
            if (!shape)
                throw Unfit{QStringLiteral("a LIKE pattern the condition rows cannot show"), where};
            kind(shape->kind);
            read.row.value = shape->value;
        } else {
            unfitHere();
        }
        return read;
    }

    // Gives the value as a row holds it: texts as the token carries them, numbers with their sign,
    // TRUE and FALSE in upper case.
    QString literal()
    {
        const Token& token = current();
        // Must come before the test for a QuotedName, or "T"."F" would be read as the text T
        // followed by a stray dot.
        if (atField())
            unfit(QStringLiteral("a condition between two fields"));
        if (token.kind == TokenKind::String || token.kind == TokenKind::QuotedName || token.kind == TokenKind::Number) {
            ++index_;
            return token.text;
        }
        if ((isSymbol(token, "-") || isSymbol(token, "+")) && ahead(1).kind == TokenKind::Number) {
            // A sign is a token of its own; a minus is joined to the digits and a plus dropped, so
            // - 5 gives -5 and + 5 gives 5.
            const QString number = (isSymbol(token, "-") ? QStringLiteral("-") : QString()) + ahead(1).text;
            index_ += 2;
            return number;
        }
        if (sameWord(token, "TRUE") || sameWord(token, "FALSE")) {
            ++index_;
            return token.text.toUpper();
        }
        unfitHere();
    }

    void orderBy(QList<WrittenField>& sorts, query::SortDirection& direction)
    {
        ++index_;
        if (!acceptWord("BY"))
            unfitHere();
        QStringList directions;
        do {
            // ORDER BY 2 refers to a column by its place, while a design sorts by field
            // references.
            if (current().kind == TokenKind::Number)
                unfit(QStringLiteral("a sort by a column's number"));
            sorts.append(field());
            if (acceptWord("ASC"))
                directions.append(QStringLiteral("ASC"));
            else if (acceptWord("DESC"))
                directions.append(QStringLiteral("DESC"));
            else
                directions.append(QString());
        } while (acceptSymbol(","));
        // A missing direction counts as a different one from ASC, so A."X" ASC, A."Y" is refused
        // as well as ASC beside DESC. The loop has run at least once, so constFirst() has an
        // entry.
        if (directions.count(directions.constFirst()) != directions.size())
            throw Unfit{QStringLiteral("sort fields in different directions"), sorts.constFirst().where};
        direction = directions.constFirst() == QLatin1String("ASC") ? query::SortDirection::Ascending
            : directions.constFirst() == QLatin1String("DESC")      ? query::SortDirection::Descending
                                                                    : query::SortDirection::None;
    }

    // Numbers the rows into field groups and places the connectors. Rows on X, X and Y in the
    // first of several parentheses get MainIndex 1, 1, 2 and index 1, 2, 1; the first two keep
    // their connector as inCon, and the third, closing the parenthesis, as extCon.
    QList<query::ConditionRow> conditionRows(std::vector<ReadRow>& rows, int parentheses, query::QueryDesign& design)
    {
        QList<query::ConditionRow> result;
        bool simple = parentheses <= 1;
        // Written as i + 1 < size, since size - 1 would wrap around when there are no rows. One OR
        // between rows is enough to leave the simple mode.
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            simple = simple && rows[i].connectorAfter == QLatin1String("AND");
        if (!simple)
            design.enterAdvancedMode();
        qint64 group = 0;
        qint64 index = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            ReadRow& read = rows[i];
            query::ConditionRow row = read.row;
            const query::FieldReference field = reference(read.field);
            row.field = field.text();
            // Fields are compared after resolving, so a letter and its table's name keep a run
            // together. The end of a parenthesis breaks the run even when the same field follows.
            const bool startsGroup =
                simple || i == 0 || rows[i - 1].closesParenthesis || reference(rows[i - 1].field) != field;
            if (startsGroup) {
                ++group;
                index = 0;
            }
            row.mainIndex = group;
            row.index = ++index;
            const bool last = i + 1 == rows.size();
            // In simple mode the last row gets its AND too; in advanced mode the last row keeps
            // both connectors empty.
            if (simple)
                row.extCon = QStringLiteral("AND");
            else if (!last && read.closesParenthesis)
                row.extCon = read.connectorAfter;
            else if (!last)
                row.inCon = read.connectorAfter;
            result.append(row);
        }
        return result;
    }

    std::vector<Token> tokens_;
    // Moves forward except in where(), which sets it back for its second reading.
    size_t index_ = 0;
    QStringList tables_;
    QStringList letters_;
    QList<SourcePosition> tablePositions_;
};

} // namespace

// The text is split into tokens before the try, so an EngineError from there reaches the caller,
// while an Unfit from read() is caught and leaves the design empty.
DesignReading designOfStatement(const QString& text)
{
    Reader reader(engine::sql::tokenize(text));
    DesignReading reading;
    try {
        reading.design = reader.read();
    } catch (const Unfit& unfit) {
        reading.unfit = unfit.part;
        reading.line = unfit.where.line;
        reading.column = unfit.where.column;
    }
    return reading;
}

} // namespace builder
