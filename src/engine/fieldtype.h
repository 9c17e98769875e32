// The kinds of field the program knows, in the words it shows them. Every
// native type of the table formats maps to one of them.
#pragma once

#include <QString>

namespace engine {

enum class FieldType {
    String,
    SmallInt,
    Integer,
    Word,
    Logical,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    Blob,
    Memo,
    Graphic,
    Unknown, // none of these
};

// "string", "small integer", ..., "none".
QString fieldTypeName(FieldType type);

// Memo-like and binary fields that hold no single comparable value.
inline bool isBlobLike(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Memo || type == FieldType::Graphic;
}

} // namespace engine
