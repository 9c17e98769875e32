// Paradox validity files (.VAL beside a .DB): the checks a table declares on
// its fields (required, minimum, maximum, default, picture), its lookups,
// and its referential-integrity rules, both those it makes (this table's
// fields refer to another table's key) and those made on it (the tables
// whose rules refer to this table). Read only; every byte is hostile: a
// fault raises EngineError naming the file and the offset, and no read goes
// past the end of the file.
//
// Worked out from files written by other programs (versions 09 and 0B) and
// public notes on the format. Numbers are little-endian; values (minimum,
// maximum, default) are stored as the .DB record stores them (see
// paradoxformat.h). Offsets in hex.
//
// Header:
//
//   Offset  Size  Meaning
//   00      1     the table's change count when the file was written
//   01      1     file version: 09, 0A, 0B (older versions are refused)
//   02      1     number of field checks
//   03      6     (run-time pointers)
//   09      4     offset of the footer
//   0D      4     offset of the referential-integrity part; 0 when none
//   11..34        zero
//
// Field checks, from 35, one after the other:
//
//   Offset  Size  Meaning
//   00      1     field, 0 for the first (in the footer's order)
//   01      1     picture size with its ending zero byte; 0 when none
//   02      1     (the field's place in a referential rule)
//   03      1     lookup flags: 01 all corresponding fields, 02 help and fill
//   04      4     non-zero when the field has a lookup table
//   08      1     non-zero when a value is required (no file at hand sets it;
//                 taken from the one place the format leaves for it)
//   0C      4     non-zero when a minimum follows
//   10      4     non-zero when a maximum follows
//   14      4     non-zero when a default follows
//   18      4     non-zero when a picture follows
//   1C            then, each only when flagged: the lookup table's name
//                 (1A bytes, zero-padded), the minimum, the maximum and the
//                 default (each the field's record size), the picture
//                 (its size, ending in a zero byte)
//
// Referential-integrity part, at the offset the header gives:
//
//   00      2     number of rules this table makes; 0: the part lists the
//                 tables whose rules refer to this one instead
//
//   A rule this table makes, 1E0 bytes each, from 02:
//   000     40    rule name, zero-padded
//   0D4     72    referred table's file name ("two.db"), zero-ended
//   19A     4     01 cascade, 00 restrict (prohibit)
//   19E     2     number of fields, 1..16
//   1A0     20    this table's fields, 1 for the first, 2 bytes each
//   1C0     20    the referred table's fields, in the same order
//
//   The list of tables referring to this one (rule count 0):
//   098     2     number of key fields the rules refer to, 1..16
//   09A     20    those fields of this table, 1 for the first, 2 bytes each
//   0BA     2     number of referring tables
//   0BC           the referring tables, 12A bytes each:
//     000   40    rule name
//     040   52    the referring table's file name, zero-ended
//     092   72    its field's name (the rule name when it has several)
//     10A   20    its fields, 1 for the first, 2 bytes each
//
// Footer, at the offset the header gives:
//
//   00      2     number of fields, 1..255
//   02      4     (unknown)
//   06      2 n   field numbers, 1 for the first
//   ..      2 n   type code and size byte of each field (as in the .DB)
//   ..      4F    the table's name when the file was written, zero-padded
//   ..            field names, each ending in a zero byte; the file ends here
#pragma once

#include "bytesource.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace engine::paradox {

// A field as the file saw it. The names are those of the table when the
// file was written; a field renamed since keeps its old name here, so the
// rules name fields by number and the table's own header names them.
struct ValidityField {
    QString name;
    int number = 0; // 1 for the table's first field
    quint8 typeCode = 0; // format::TypeCode
    int size = 0; // the size byte of the .DB field descriptor
};

// The checks on one field; an invalid QVariant or an empty text is "none".
// Values follow tablereader.h (an alpha value is a QString, a number qint64
// or double, a date QDate ...).
struct FieldCheck {
    QString field;
    bool required = false;
    QVariant minimum;
    QVariant maximum;
    QVariant defaultValue;
    QString picture;
    QString lookupTable; // file name of the lookup table
    bool lookupAllFields = false; // all corresponding fields take their values from it
    bool lookupHelp = false; // the lookup table can be viewed while editing
};

// A rule this table makes: its fields refer to the key of another table.
struct ReferentialRule {
    QString name;
    QList<int> fields; // numbers in this table, 1 for its first field
    QString referredTable; // file name as kept ("two.db")
    QList<int> referredFields; // numbers in the referred table, 1 for its first field
    bool cascade = false; // else changes to the referred key are restricted
};

// A table whose rule refers to this one.
struct ReferringTable {
    QString rule;
    QString table; // file name as kept
    QList<int> fields; // numbers in the referring table, 1 for its first field
};

struct ValidityFile {
    int version = 0; // the version byte: 9, 10 or 11
    QString tableName; // the name kept in the footer
    QList<ValidityField> fields;
    QList<FieldCheck> checks;
    QList<ReferentialRule> rules;
    QList<int> referredKey; // numbers of this table's fields that referring tables refer to
    QList<ReferringTable> referringTables;
};

// `name` is the file named in messages; texts are decoded in `codePage`
// (the table's). Raises EngineError for a damaged file.
ValidityFile readValidityFrom(ByteSource& source, const QString& name, int codePage);
ValidityFile readValidityFile(const QString& valPath, int codePage);

// The .VAL file beside a table (any case), or an empty string.
QString findValidityFile(const QString& dbPath);

} // namespace engine::paradox
