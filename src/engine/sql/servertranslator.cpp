// translateForServer and storedFromServer: the PostgreSQL back end of the
// local SQL's compiler.
#include "servertranslator.h"

#include "selectwriter.h"
#include "sqlitedatabase.h"
#include "sqlnames.h"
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

// Nulls come first in SQLite, before every value, so ascending keys take
// them first and descending keys last; PostgreSQL's parser has none of
// SQLite's limits.
constexpr SqlDialect postgresDialect{.commaJoin = QLatin1String(" CROSS JOIN "),
                                     .ascending = QLatin1String(" ASC NULLS FIRST"),
                                     .descending = QLatin1String(" DESC NULLS LAST")};

class ServerTranslator final : private SelectWriter {
public:
    ServerTranslator(const CompiledStatement& compiled, const QString& schema)
        : SelectWriter(compiled, postgresDialect), schema_(schema)
    {
    }

    ServerQuery run()
    {
        result_.sql = statement();
        result_.columns = std::move(columns_);
        return std::move(result_);
    }

private:
    // A field as the engine sees it: a text with trailing blanks of a fixed
    // width dropped, an empty text a blank, compared by code point; decimal
    // and money kinds as numbers.
    QString column(int table, int field) const override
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

    QString tableName(int index) const override
    {
        return quoteIdentifier(schema_) + QLatin1Char('.') + quoteIdentifier(compiled_.tables[index].source.name);
    }

    QString resultValue(const QString& sql, FieldType type) override
    {
        plainColumns_ << sql;
        result_.forms.push_back(formOf(type));
        return selected(sql, type);
    }

    QString orderExpression(const OrderItem& item) override
    {
        const qsizetype parameters = static_cast<qsizetype>(result_.parameters.size());
        const QString key = expression(*item.expr);
        if (!compiled_.syntax.distinct)
            return key;
        // The server sorts the rows of SELECT DISTINCT only by their own
        // columns; a key written as one of them is that column.
        const qsizetype index = plainColumns_.indexOf(key);
        if (index < 0)
            failAt(QStringLiteral("A server sorts the rows of SELECT DISTINCT only by the columns they show, and "
                                  "this sort key is not one of them: show it as a column too, or sort by a column "
                                  "shown,"),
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
    QString literal(const Expr& expr) override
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

    QString like(const Expr& expr, const QString& negation) override
    {
        // LIKE on the server is case-sensitive as the engine's; an empty
        // ESCAPE makes the backslash a plain character, as it is to the
        // engine.
        const QString value = likeValue(*expr.args[0]);
        const QString pattern = expression(*expr.args[1]);
        const QString escape = expr.args.size() == 3 ? expression(*expr.args[2]) : QStringLiteral("''");
        return QStringLiteral("(%1 %2LIKE %3 ESCAPE %4)").arg(value, negation, pattern, escape);
    }

    QString aggregate(const Expr& expr) override
    {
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
