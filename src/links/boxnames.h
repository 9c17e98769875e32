// Names of the field lists of one window. Lines find their lists by name, so
// every list needs its own; the name is also held to the rules of an
// identifier, as component names were.
#pragma once

#include <QSet>
#include <QString>

namespace links {

class FieldListNamer {
public:
    // HebToEng of the table name followed by "L"; a character an identifier
    // may not hold becomes "_", a leading digit gets a "_" before it, and a
    // name given out before (in any letter case) gets "_2", "_3" ... added.
    QString nameFor(const QString& tableName);

private:
    QSet<QString> used_; // upper case
};

} // namespace links
