// LIKE as the local SQL defines it: case-sensitive, "%" any run of
// characters, "_" one character, no escape character. A number is matched
// by its decimal text (numberText), so "%12%" finds 112 and 120.
#pragma once

#include <QString>

struct sqlite3;

namespace engine::sql {

bool likeMatches(const QString& pattern, const QString& text);

// Registers name(pattern, value) on the database; NULL when either is NULL.
void registerLikeFunction(sqlite3* database, const char* name);

} // namespace engine::sql
