/*
 * Turns a field type into the fixed English words shown to the user, through one switch that names
 * every enumerator and a last return for what is left.
 */
#include "fieldtype.h"

namespace engine {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::SmallInt:
        return QStringLiteral("small integer");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Word:
        return QStringLiteral("word");
    case FieldType::Logical:
        return QStringLiteral("logical");
    case FieldType::Float:
        return QStringLiteral("floating-point");
    case FieldType::Currency:
        return QStringLiteral("currency");
    case FieldType::BCD:
        return QStringLiteral("BCD");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("date-time");
    case FieldType::Bytes:
        return QStringLiteral("bytes");
    case FieldType::VarBytes:
        return QStringLiteral("variable bytes");
    case FieldType::Blob:
        return QStringLiteral("blob");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::Graphic:
        return QStringLiteral("graphic");
    // Listed in place of a default label, so that a compiler which checks switches over enums can
    // report a newly added type without a name. Unknown, like a value outside the enumeration,
    // ends at "none" below.
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("none");
}

} // namespace engine
