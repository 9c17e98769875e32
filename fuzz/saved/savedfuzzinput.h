// The input of fuzz_saved: one record of SAVLOD.DB as text, its fields in
// the record's order of meaning (name, alias, tables, fields to view,
// condition lines, joins, sort fields, sort direction) parted by the byte
// 0x1E, and the lines of a memo field parted by line feeds. Both the fuzzer
// and the maker of its seeds read and write it here.
#pragma once

#include "saved/savedquery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace savedfuzz {

inline constexpr char fieldSeparator = '\x1e';

inline QByteArray encode(const saved::SavedQuery& query)
{
    const auto lines = [](const QStringList& list) { return list.join(QLatin1Char('\n')).toUtf8(); };
    return QList<QByteArray>{query.name.toUtf8(),         query.alias.toUtf8(),
                             lines(query.tables),         lines(query.viewFields),
                             lines(query.conditionLines), lines(query.joins),
                             lines(query.sortFields),     QByteArray::number(query.sortDirection)}
        .join(fieldSeparator);
}

// Missing fields are empty; the direction is a number or blank (-1).
inline saved::SavedQuery decode(const QByteArray& bytes)
{
    QList<QByteArray> fields = bytes.split(fieldSeparator);
    while (fields.size() < 8)
        fields.append(QByteArray());
    const auto lines = [](const QByteArray& text) {
        return text.isEmpty() ? QStringList() : QString::fromUtf8(text).split(QLatin1Char('\n'));
    };
    saved::SavedQuery query;
    query.name = QString::fromUtf8(fields[0]);
    query.alias = QString::fromUtf8(fields[1]);
    query.tables = lines(fields[2]);
    query.viewFields = lines(fields[3]);
    query.conditionLines = lines(fields[4]);
    query.joins = lines(fields[5]);
    query.sortFields = lines(fields[6]);
    bool ok = false;
    query.sortDirection = fields[7].toInt(&ok);
    if (!ok)
        query.sortDirection = -1;
    return query;
}

} // namespace savedfuzz
