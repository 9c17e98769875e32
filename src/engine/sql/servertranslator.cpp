// translateForServer and storedFromServer: the PostgreSQL back end of the
// local SQL's compiler.
#include "servertranslator.h"

#include "sqlitedatabase.h"
#include "sqlvalues.h"
#include "syntaxwalk.h"

#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

namespace engine::sql {
namespace {

bool isWholeType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word;
}

ServerValueForm formOf(FieldType type)
{
    switch (valueKindOf(type)) {
    case ValueKind::Number:
        return isWholeType(type) ? ServerValueForm::Whole : ServerValueForm::Real;
    case ValueKind::Logical:
        return ServerValueForm::Logical;
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
        return ServerValueForm::Whole;
    case ValueKind::Binary:
        return ServerValueForm::Bytes;
    default:
        return ServerValueForm::Text;
    }
}

class ServerTranslator {
public:
    ServerTranslator(const CompiledStatement& compiled, const QString& schema)
        : compiled_(compiled), schema_(schema) { }

    ServerQuery run()
    {
        const SelectStatement& syntax = compiled_.syntax;
        QString sql = syntax.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
        sql += selectList();
        sql += QStringLiteral(" FROM ") + fromList();
        if (syntax.where)
            sql += QStringLiteral(" WHERE ") + expression(*syntax.where);
        if (!syntax.groupBy.empty()) {
            QStringList groups;
            for (const ExprPtr& expr : syntax.groupBy)
                groups << expression(*expr);
            sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
        if (syntax.having)
            sql += QStringLiteral(" HAVING ") + expression(*syntax.having);
        if (!syntax.orderBy.empty()) {
            QStringList orders;
            for (const OrderItem& item : syntax.orderBy) {
                // SQLite puts nulls before every value, so ascending keys
                // take them first and descending keys last.
                orders << orderKey(item) +
                        (item.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
            }
            sql += QStringLiteral(" ORDER BY ") + orders.join(QStringLiteral(", "));
        }
        result_.sql = sql;
        return std::move(result_);
    }

private:
    static QString resultName(int index) { return quoteIdentifier(QStringLiteral("r%1").arg(index)); }
    static QString tableAlias(int index) { return quoteIdentifier(QStringLiteral("s%1").arg(index)); }

    // A field as the engine sees it: a text with trailing blanks of a fixed
    // width dropped, an empty text a blank, compared by code point; decimal
    // and money kinds as numbers.
    QString column(int table, int field) const
    {
        const FieldInfo& info = compiled_.tables[table].source.fields[field];
        const QString name = tableAlias(table) + QLatin1Char('.') + quoteIdentifier(info.name);
        switch (valueKindOf(info.type)) {
        case ValueKind::Text:
            return QStringLiteral("(NULLIF(%1::text, '') COLLATE \"C\")").arg(name);
        case ValueKind::Number:
            if (info.type == FieldType::Currency || info.type == FieldType::BCD)
                return QStringLiteral("(%1::numeric)").arg(name);
            return name;
        default:
            return name;
        }
    }

    // A value of the select list in the form storedFromServer reads.
    static QString selected(const QString& sql, FieldType type)
    {
        switch (valueKindOf(type)) {
        case ValueKind::Date:
            return QStringLiteral("to_char(%1, 'J')::bigint").arg(sql);
        case ValueKind::Time:
        case ValueKind::DateTime:
            return QStringLiteral("(extract(epoch FROM %1) * 1000)::bigint").arg(sql);
        case ValueKind::Number:
            return isWholeType(type) ? sql : asDouble(sql, type);
        default:
            return sql;
        }
    }

    // A number as the double the engine keeps for it.
    static QString asDouble(const QString& sql, FieldType type)
    {
        if (type == FieldType::Currency || type == FieldType::BCD)
            return QStringLiteral("(%1)::numeric::float8").arg(sql);
        return QStringLiteral("(%1)::float8").arg(sql);
    }

    QString selectList()
    {
        QStringList items;
        for (size_t i = 0; i < compiled_.columns.size(); ++i) {
            const ResultColumnSource& source = compiled_.columns[i];
            QString sql;
            FieldType type;
            if (source.tableIndex >= 0) {
                sql = column(source.tableIndex, source.fieldIndex);
                type = compiled_.tables[source.tableIndex].source.fields[source.fieldIndex].type;
            } else {
                const Expr& expr = *compiled_.syntax.items[source.item].expr;
                sql = expression(expr);
                type = expr.valueKind == ValueKind::Condition ? FieldType::Logical : expr.fieldType;
            }
            plainColumns_ << sql;
            items << selected(sql, type) + QStringLiteral(" AS ") + resultName(static_cast<int>(i));
            result_.columns.push_back(ResultColumn{source.heading, type});
            result_.forms.push_back(formOf(type));
        }
        return items.join(QStringLiteral(", "));
    }

    QString fromList()
    {
        QString sql;
        const std::vector<TableRef>& tables = compiled_.syntax.tables;
        for (size_t i = 0; i < tables.size(); ++i) {
            const TableRef& table = tables[i];
            if (i > 0) {
                switch (table.join) {
                case JoinKind::Comma:
                    sql += QStringLiteral(" CROSS JOIN ");
                    break;
                case JoinKind::Inner:
                    sql += QStringLiteral(" INNER JOIN ");
                    break;
                case JoinKind::Left:
                    sql += QStringLiteral(" LEFT JOIN ");
                    break;
                }
            }
            sql += quoteIdentifier(schema_) + QLatin1Char('.') + quoteIdentifier(compiled_.tables[i].source.name) +
                QStringLiteral(" AS ") + tableAlias(static_cast<int>(i));
            if (table.on)
                sql += QStringLiteral(" ON ") + expression(*table.on);
        }
        return sql;
    }

    QString orderKey(const OrderItem& item)
    {
        if (item.resultColumn >= 0)
            return resultName(item.resultColumn);
        const qsizetype parameters = static_cast<qsizetype>(result_.parameters.size());
        const QString key = expression(*item.expr);
        if (!compiled_.syntax.distinct)
            return key;
        // The server sorts the rows of SELECT DISTINCT only by their own
        // columns; a key written as one of them is that column.
        const qsizetype index = plainColumns_.indexOf(key);
        if (index < 0)
            failAt(QStringLiteral("On a server, SELECT DISTINCT can sort only by its own columns; add the sort field "
                                  "to the columns"),
                   item.position);
        result_.parameters.resize(static_cast<size_t>(parameters));
        return resultName(static_cast<int>(index));
    }

    QString parameter(std::optional<QByteArray> text, const char* type)
    {
        result_.parameters.push_back(std::move(text));
        return QStringLiteral("$%1::%2").arg(result_.parameters.size()).arg(QLatin1String(type));
    }

    // A literal as a typed parameter, in the text form of the server's type.
    QString literal(const Expr& expr)
    {
        const QVariant& value = expr.storedValue;
        if (expr.kind == ExprKind::Null || !value.isValid() || value.isNull())
            return QStringLiteral("NULL");
        switch (expr.valueKind) {
        case ValueKind::Text:
            return QLatin1Char('(') + parameter(value.toString().toUtf8(), "text") + QStringLiteral(" COLLATE \"C\")");
        case ValueKind::Number:
            if (value.typeId() == QMetaType::LongLong)
                return parameter(QByteArray::number(value.toLongLong()), "bigint");
            return parameter(doubleText(value.toDouble()), "float8");
        case ValueKind::Logical:
            return parameter(value.toLongLong() != 0 ? QByteArray("true") : QByteArray("false"), "boolean");
        case ValueKind::Date:
            return parameter(QDate::fromJulianDay(value.toLongLong()).toString(Qt::ISODate).toLatin1(), "date");
        case ValueKind::Time:
            return parameter(QTime::fromMSecsSinceStartOfDay(static_cast<int>(value.toLongLong()))
                                 .toString(QStringLiteral("HH:mm:ss.zzz"))
                                 .toLatin1(),
                             "time");
        case ValueKind::DateTime:
            return parameter(QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                 .toLatin1(),
                             "timestamp");
        default:
            failAt(QStringLiteral("This value cannot be sent to a server"), expr.position);
        }
    }

    static QByteArray doubleText(double value)
    {
        if (std::isnan(value))
            return "NaN";
        if (std::isinf(value))
            return value > 0 ? "Infinity" : "-Infinity";
        return QByteArray::number(value, 'g', std::numeric_limits<double>::max_digits10);
    }

    // A number as the text LIKE matches: the digits fieldvalues::numberText
    // gives, plain, with no exponent and no trailing zeros. The server's
    // float text is the shortest that reads back as the same double, and
    // read as a numeric it is written out in plain digits.
    QString numberAsText(const Expr& expr)
    {
        const QString sql = expression(expr);
        if (isWholeType(expr.fieldType))
            return QStringLiteral("(%1)::text").arg(sql);
        return QStringLiteral("((%1)::text)::numeric::text").arg(asDouble(sql, expr.fieldType));
    }

    QString likeValue(const Expr& expr)
    {
        if (expr.valueKind == ValueKind::Number)
            return numberAsText(expr);
        return expression(expr);
    }

    QString list(const Expr& expr, size_t from)
    {
        QStringList parts;
        for (size_t i = from; i < expr.args.size(); ++i)
            parts << expression(*expr.args[i]);
        return parts.join(QStringLiteral(", "));
    }

    // A run of ANDs (or ORs) as one flat list, as the builder writes them.
    QString chain(const Expr& expr)
    {
        std::vector<const Expr*> terms;
        std::vector<const Expr*> pending{&expr};
        while (!pending.empty()) {
            const Expr* node = pending.back();
            pending.pop_back();
            if (node->kind == expr.kind) {
                for (auto arg = node->args.rbegin(); arg != node->args.rend(); ++arg)
                    pending.push_back(arg->get());
            } else {
                terms.push_back(node);
            }
        }
        QStringList written;
        for (const Expr* term : terms)
            written << expression(*term);
        return QLatin1Char('(') +
            written.join(expr.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
            QLatin1Char(')');
    }

    static QString comparison(const Expr& expr)
    {
        static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
        for (const char* op : operators)
            if (expr.text == QLatin1String(op))
                return expr.text;
        failAt(QStringLiteral("Unknown comparison %1").arg(expr.text), expr.position);
    }

    QString aggregate(const Expr& expr)
    {
        if (expr.args.empty())
            return QStringLiteral("count(*)");
        const Expr& arg = *expr.args[0];
        const QString distinct = expr.distinct ? QStringLiteral("DISTINCT ") : QString();
        const QString function = expr.text.toUpper();
        // A bare null has no type of its own on the server.
        const QString value = arg.kind == ExprKind::Null
            ? QString(function == QLatin1String("SUM") || function == QLatin1String("AVG") ? "NULL::float8"
                                                                                           : "NULL::text")
            : expression(arg);
        if (function == QLatin1String("COUNT"))
            return QStringLiteral("count(%1%2)").arg(distinct, value);
        if (function == QLatin1String("SUM")) {
            // The engine sums whole numbers as whole numbers, others as doubles.
            if (isWholeType(arg.fieldType))
                return QStringLiteral("sum(%1%2)::bigint").arg(distinct, value);
            return QStringLiteral("sum(%1%2)").arg(distinct, asDouble(value, arg.fieldType));
        }
        if (function == QLatin1String("AVG"))
            return QStringLiteral("avg(%1%2)").arg(distinct, asDouble(value, arg.fieldType));
        if (function == QLatin1String("MIN") || function == QLatin1String("MAX")) {
            // The server has no MIN and MAX of logical values; false comes
            // before true, as 0 before 1 in the engine.
            if (arg.valueKind == ValueKind::Logical)
                return QStringLiteral("%1(%2%3)")
                    .arg(function == QLatin1String("MIN") ? QStringLiteral("bool_and") : QStringLiteral("bool_or"),
                         distinct, value);
            return QStringLiteral("%1(%2%3)").arg(function.toLower(), distinct, value);
        }
        failAt(QStringLiteral("Unknown total %1").arg(expr.text), expr.position);
    }

    QString expression(const Expr& expr)
    {
        const QString negation = expr.negated ? QStringLiteral("NOT ") : QString();
        switch (expr.kind) {
        case ExprKind::Column:
            return column(expr.tableIndex, expr.fieldIndex);
        case ExprKind::String:
        case ExprKind::Number:
        case ExprKind::Boolean:
        case ExprKind::Null:
            return literal(expr);
        case ExprKind::Compare: {
            const QString left = expression(*expr.args[0]);
            const QString right = expression(*expr.args[1]);
            return QStringLiteral("(%1 %2 %3)").arg(left, comparison(expr), right);
        }
        case ExprKind::Like: {
            // LIKE on the server is case-sensitive as the engine's; an empty
            // ESCAPE makes the backslash a plain character, as it is to the
            // engine.
            const QString value = likeValue(*expr.args[0]);
            const QString pattern = expression(*expr.args[1]);
            return QStringLiteral("(%1 %2LIKE %3 ESCAPE '')").arg(value, negation, pattern);
        }
        case ExprKind::Between: {
            const QString value = expression(*expr.args[0]);
            const QString low = expression(*expr.args[1]);
            const QString high = expression(*expr.args[2]);
            return QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(value, negation, low, high);
        }
        case ExprKind::In: {
            const QString value = expression(*expr.args[0]);
            return QStringLiteral("(%1 %2IN (%3))").arg(value, negation, list(expr, 1));
        }
        case ExprKind::IsNull:
            return QStringLiteral("(%1 IS %2NULL)").arg(expression(*expr.args[0]), negation);
        case ExprKind::Not:
            return QStringLiteral("(NOT %1)").arg(expression(*expr.args[0]));
        case ExprKind::And:
        case ExprKind::Or:
            return chain(expr);
        case ExprKind::Aggregate:
            return aggregate(expr);
        }
        return QStringLiteral("NULL");
    }

    const CompiledStatement& compiled_;
    const QString& schema_;
    ServerQuery result_;
    QStringList plainColumns_; // the select list's values before their result form
};

} // namespace

ServerQuery translateForServer(const CompiledStatement& compiled, const QString& schema)
{
    return ServerTranslator(compiled, schema).run();
}

QVariant storedFromServer(const char* value, int length, ServerValueForm form)
{
    if (!value)
        return QVariant();
    const QByteArray text = QByteArray::fromRawData(value, length);
    bool ok = true;
    switch (form) {
    case ServerValueForm::Whole: {
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        break;
    }
    case ServerValueForm::Real: {
        if (text == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (text == "Infinity" || text == "-Infinity")
            return text.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity();
        const double number = text.toDouble(&ok);
        if (ok)
            return number;
        break;
    }
    case ServerValueForm::Logical:
        if (text == "t")
            return qint64(1);
        if (text == "f")
            return qint64(0);
        break;
    case ServerValueForm::Text:
        return QString::fromUtf8(value, length);
    case ServerValueForm::Bytes:
        if (text.startsWith("\\x"))
            return QByteArray::fromHex(text.mid(2));
        break;
    }
    throw EngineError(QStringLiteral("The server sent a value that does not fit its column: %1")
                          .arg(QString::fromUtf8(text.left(40))));
}

} // namespace engine::sql
