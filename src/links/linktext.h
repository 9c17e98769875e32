// The texts the link editor works with: field references (CUSTOMER."NAME"),
// link texts (two references joined by "@", the stored and edited form) and
// join texts (the same with "=", the form of a line's name; made from a link
// text only by storedLinkOf of the link file).
#pragma once

#include <QString>

namespace links {

// The table part of a table file name: the text before its first point, or
// the whole name when it has none (a table kept under its bare name).
QString tableOfFileName(const QString& fileName);

// TABLE."FIELD" for a field of the table file.
QString fieldReference(const QString& tableFileName, const QString& fieldName);

// The link text of two fields. The reference of the table whose file name is
// lower by character codes comes first; for equal names, the second's.
QString linkTextOf(const QString& firstFileName, const QString& firstField, const QString& secondFileName,
                   const QString& secondField);

} // namespace links
