// ValueBinder: a reader's values of one field bound to SQLite parameters in
// their stored form (see sqlvalues.h). The way is chosen once for the field's
// type, so the values the readers give are bound without a conversion to a
// new QVariant, and texts without a copy of their own.
#pragma once

#include "engine/fieldtype.h"

#include <QVariant>

struct sqlite3_stmt;

namespace engine::sql {

class ValueBinder {
public:
    explicit ValueBinder(FieldType type);

    // Binds the value to the parameter (counted from 1). A text is bound
    // from the value itself: the value must stay unchanged until the
    // statement has stepped. Answers the bytes the value takes when stored,
    // about. Throws EngineError when SQLite refuses the value.
    qint64 bind(sqlite3_stmt* statement, int index, const QVariant& value) const;

private:
    enum class Way { Whole, Real, Text, Other };
    FieldType type_;
    Way way_;
};

} // namespace engine::sql
