// The table letters of a statement's FROM list: A for the first table, B for
// the second and so on, AA, AB ... after Z. A letter that a chosen table is
// named (in any letter case), or that is a word of the local SQL, would
// mean something else, so such a position takes the next letter past the
// list's own that is free.
#pragma once

#include <QStringList>

namespace builder {

// One letter for each table, in the tables' order.
QStringList tableLetters(const QStringList& tables);

// The letter at the position (0 → A, 25 → Z, 26 → AA ...).
QString letterAt(int position);

} // namespace builder
