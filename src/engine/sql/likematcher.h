// LIKE as the local SQL defines it: case-sensitive, "%" any run of
// characters, "_" one character; with an escape character (LIKE ... ESCAPE
// "\"), the character after it stands for itself. A number is matched by its
// decimal text (numberText), so "%12%" finds 112 and 120.
#pragma once

#include <QString>

struct sqlite3;

namespace engine::sql {

bool likeMatches(const QString& pattern, const QString& text, char32_t escape = 0);

// Registers name(pattern, value) and name(pattern, value, escape) on the
// database; NULL when the pattern or the value is NULL.
void registerLikeFunction(sqlite3* database, const char* name);

} // namespace engine::sql
