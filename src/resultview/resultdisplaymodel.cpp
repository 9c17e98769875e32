// ResultDisplayModel: the display texts, alignment and tooltips by the
// columns' field types, and the engine's order for sorting.
#include "resultdisplaymodel.h"

#include "engine/sql/resultmodel.h"
#include "engine/tables/fieldvalues.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace resultview {
namespace {

// Decides the alignment alone; a type not listed here is aligned left.
bool isNumber(engine::FieldType type)
{
    using engine::FieldType;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// Stands in the cell for bytes that have no readable text; the size is that of the stored value.
QString binaryText(engine::FieldType type, const QByteArray& bytes)
{
    if (type == engine::FieldType::Graphic)
        return QStringLiteral("(picture, %1 bytes)").arg(bytes.size());
    return QStringLiteral("(%1 bytes)").arg(bytes.size());
}

// A memo on one line: its line breaks shown as spaces.
QString oneLine(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a b", where replacing the single characters first
    // would leave two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

ResultDisplayModel::ResultDisplayModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(Qt::EditRole);
    // Rows fetched while sorted take their places in the order.
    setDynamicSortFilter(true);
}

void ResultDisplayModel::setResultModel(engine::sql::ResultModel* model)
{
    // The proxy remembers its sort column across a change of source, so without this a new result
    // would come up sorted by the old one's column.
    sort(-1);
    // Set before setSourceModel(), whose reset makes a view ask for data, and data() looks up the
    // column types through result_.
    result_ = model;
    setSourceModel(model);
}

// The proxy does not rearrange columns, so a column number means the same in a proxy index, as
// data() has it, and in a source index, as lessThan() has it. The negative check must precede the
// cast to size_t, which would turn -1 into a huge number.
engine::FieldType ResultDisplayModel::columnType(int column) const
{
    if (result_ == nullptr || column < 0 || size_t(column) >= result_->columns().size())
        return engine::FieldType::Unknown;
    return result_->columns()[size_t(column)].type;
}

// Starts from the edit role's value, so neither the locale's date form nor the joining of lines
// gets into the text.
QString ResultDisplayModel::exportText(const QModelIndex& index) const
{
    return engine::fieldvalues::text(QSortFilterProxyModel::data(index, Qt::EditRole));
}

QVariant ResultDisplayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Other roles, the edit role among them, go to the source unchanged. The three left are worked
    // out here from the column's type and the edit value.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole)
        return QSortFilterProxyModel::data(index, role);
    const engine::FieldType type = columnType(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment((isNumber(type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    const QVariant value = QSortFilterProxyModel::data(index, Qt::EditRole);
    // A blank has an empty display text but an invalid tooltip, which ResultGrid::showValue()
    // reads as nothing to open.
    if (!value.isValid() || value.isNull())
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const QLocale locale;
    QString shown;
    // The value's own type picks the form, not the column's; the column type then tells a picture
    // from other bytes.
    switch (value.typeId()) {
    case QMetaType::QDate:
        shown = locale.toString(value.toDate(), QLocale::ShortFormat);
        break;
    case QMetaType::QTime:
        shown = locale.toString(value.toTime(), QLocale::ShortFormat);
        break;
    case QMetaType::QDateTime:
        shown = locale.toString(value.toDateTime(), QLocale::ShortFormat);
        break;
    case QMetaType::QByteArray:
        shown = binaryText(type, value.toByteArray());
        break;
    default:
        shown = engine::fieldvalues::text(value);
        break;
    }
    // The condition covers both tests: a memo column or a string value is put on one line, other
    // values are shown as formatted.
    if (role == Qt::DisplayRole)
        return type == engine::FieldType::Memo || value.typeId() == QMetaType::QString ? oneLine(shown) : shown;
    // The tooltip: the whole text where the cell may cut it short.
    const bool longText = value.typeId() == QMetaType::QString &&
        (shown.size() > tooltipLength || shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')));
    // A string of 41 characters gets a tooltip and one of 40 does not, unless it has a line break,
    // as "a\nb" does. ResultGrid::showValue() also goes by this, so the limit decides which plain
    // texts a double click opens.
    return longText ? QVariant(shown) : QVariant();
}

// Qt passes source indexes here, so the values are read from the source model; data() of this
// class expects proxy indexes. Only "less" is answered, and the proxy reverses the order for a
// descending sort.
bool ResultDisplayModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return engine::fieldvalues::compare(columnType(left.column()), sourceModel()->data(left, Qt::EditRole),
                                        sourceModel()->data(right, Qt::EditRole)) < 0;
}

} // namespace resultview
