// FieldReference's text form.
#include "fieldreference.h"

namespace query {

QString FieldReference::text() const
{
    return table + QStringLiteral(".\"") + field + QLatin1Char('"');
}

std::optional<FieldReference> FieldReference::parse(QStringView text)
{
    const qsizetype point = text.indexOf(u'.');
    // The length test keeps at() in range and stops one quote from serving as both: T." fails,
    // while T."" gives an empty field.
    if (point < 0 || text.size() < point + 3 || text.at(point + 1) != u'"' || text.back() != u'"')
        return std::nullopt;
    // For A."BC" the size 6 and point 1 give sliced(3, 2), which is BC.
    return FieldReference{text.left(point).toString(), text.sliced(point + 2, text.size() - point - 3).toString()};
}

} // namespace query
