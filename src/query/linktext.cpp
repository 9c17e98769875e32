// LinkText, its two text forms and the names a link may hold.
#include "linktext.h"

namespace query {

bool isLinkableFieldName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // These characters are the separators of link paths and join texts, the quote around a field
    // name, and the line ends. One of them anywhere refuses the whole name, so A#B fails although
    // A and B would each pass.
    for (QChar c : name)
        if (c == u'@' || c == u'#' || c == u'=' || c == u'"' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

bool isLinkableTableName(const QString& name)
{
    // The field check comes first because it also refuses an empty name: front() and back() below
    // need at least one character.
    if (!isLinkableFieldName(name) || name.contains(u'.') || name.startsWith(u'[') || name.startsWith(u';'))
        return false;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; };
    return !blank(name.front()) && !blank(name.back());
}

QString LinkText::linkForm() const
{
    return first.text() + QLatin1Char('@') + second.text();
}

QString LinkText::joinForm() const
{
    return first.text() + QLatin1Char('=') + second.text();
}

std::optional<LinkText> LinkText::parse(QStringView text, QChar separator)
{
    // The split is at the first separator. If a second one ends up in a name of the right half,
    // linkable refuses it, since no linkable name holds "@" or "=".
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    const auto linkable = [](const std::optional<FieldReference>& end) {
        return end && isLinkableTableName(end->table) && isLinkableFieldName(end->field);
    };
    std::optional<FieldReference> first = FieldReference::parse(text.left(at));
    // With the separator as the last character, at + 1 equals the length and sliced gives an empty
    // view, which is still within its bounds.
    std::optional<FieldReference> second = FieldReference::parse(text.sliced(at + 1));
    if (!linkable(first) || !linkable(second))
        return std::nullopt;
    return LinkText{std::move(*first), std::move(*second)};
}

QString tableOfFileName(const QString& fileName)
{
    const qsizetype point = fileName.indexOf(QLatin1Char('.'));
    // ORDERS.DB gives ORDERS, A.B.DB gives A, and a name that starts with a point gives an empty
    // text.
    return point < 0 ? fileName : fileName.left(point);
}

FieldReference fieldReference(const QString& tableFileName, const QString& fieldName)
{
    return FieldReference{tableOfFileName(tableFileName), fieldName};
}

QString linkTextOf(const QString& firstFileName, const QString& firstField, const QString& secondFileName,
                   const QString& secondField)
{
    const QString first = fieldReference(firstFileName, firstField).text();
    const QString second = fieldReference(secondFileName, secondField).text();
    // QString::compare without a locale compares UTF-16 code units, the
    // character codes, the shorter first when one begins the other.
    if (QString::compare(firstFileName, secondFileName, Qt::CaseSensitive) < 0)
        return first + QLatin1Char('@') + second;
    return second + QLatin1Char('@') + first;
}

} // namespace query
