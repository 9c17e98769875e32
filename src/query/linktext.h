// LinkText: a link between two fields of two tables, the one form behind
// the texts the link file, the link editor and the designer use for it:
// the link text, two field references joined by "@" (stored and edited), and
// the join text, the same joined by "=" (a join condition and a line's name).
// A link path is link texts joined by "#". Names that hold one of these
// separators cannot stand in a link, so every link written comes back whole.
#pragma once

#include "fieldreference.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace query {

// A field may be linked only when its name can stand between the quotes of a
// field reference and come back whole: not empty, and none of "@", "#", "=",
// a double quote or a line break.
bool isLinkableFieldName(const QString& name);
// Likewise for a table: its name is also the start of keys and a section
// name, so besides those characters it may hold no point, may not begin
// with "[" or ";" and has no blanks at its ends.
bool isLinkableTableName(const QString& name);

struct LinkText {
    FieldReference first;
    FieldReference second;

    // The two references joined by "@".
    QString linkForm() const;
    // The two references joined by "=".
    QString joinForm() const;

    // The text TABLE."FIELD"<separator>TABLE."FIELD" with linkable names;
    // nothing for any other text.
    static std::optional<LinkText> parse(QStringView text, QChar separator);
    static std::optional<LinkText> parseLink(QStringView text) { return parse(text, u'@'); }
    static std::optional<LinkText> parseJoin(QStringView text) { return parse(text, u'='); }

    friend bool operator==(const LinkText&, const LinkText&) = default;
};

// The table part of a table file name: the text before its first point, or
// the whole name when it has none (a table kept under its bare name).
QString tableOfFileName(const QString& fileName);

// The reference of a field of the table file.
FieldReference fieldReference(const QString& tableFileName, const QString& fieldName);

// The link text of two fields. The reference of the table whose file name is
// lower by character codes comes first; for equal names, the second's.
QString linkTextOf(const QString& firstFileName, const QString& firstField, const QString& secondFileName,
                   const QString& secondField);

} // namespace query
