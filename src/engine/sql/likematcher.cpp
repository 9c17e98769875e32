// LIKE matching and its SQLite function; see likematcher.h.
#include "likematcher.h"

#include "engine/tables/fieldvalues.h"

#include "engine/engineerror.h"

#include <QList>

#include <sqlite3.h>

namespace engine::sql {
namespace {

// Gives SQLite a LIKE function that works on whole Unicode characters and on the decimal text of
// numbers. registerLikeFunction installs likeFunction, which settles NULLs and the escape
// character, turns its arguments into text through valueAsText and leaves the decision to
// likeMatches. No state is kept between calls, in line with the deterministic flag it is
// registered with.
QString valueAsText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return fieldvalues::numberText(sqlite3_value_double(value));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    }
}

void likeFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    char32_t escape = 0;
    // A NULL escape counts as none given, leaving escape at 0, which likeMatches takes as no
    // escape character.
    if (count == 3 && sqlite3_value_type(arguments[2]) != SQLITE_NULL) {
        // Counting in UCS-4 lets a character that takes two UTF-16 units pass as one.
        const QList<uint> units = valueAsText(arguments[2]).toUcs4();
        if (units.size() != 1) {
            sqlite3_result_error(context, "ESCAPE needs one character", -1);
            return;
        }
        escape = units.front();
    }
    sqlite3_result_int(context, likeMatches(valueAsText(arguments[0]), valueAsText(arguments[1]), escape) ? 1 : 0);
}

} // namespace

// Greedy matching that goes back only to the last "%": linear in practice,
// at worst pattern length times text length, never exponential.
bool likeMatches(const QString& pattern, const QString& text, char32_t escape)
{
    const QList<uint> p = pattern.toUcs4();
    const QList<uint> t = text.toUcs4();
    qsizetype pi = 0, ti = 0;
    // Where the last "%" stands and where the text after its run begins. Matching "%ab" with
    // "aab", the b fails at text place 1, so starText moves from 0 to 1 and "ab" is tried again
    // from there, and fits.
    qsizetype starPattern = -1, starText = 0;
    // An escape character before the pattern's last character makes that
    // character plain; as the last character it is plain itself.
    const auto escaped = [&](qsizetype at) { return escape != 0 && p[at] == escape && at + 1 < p.size(); };
    while (ti < t.size()) {
        if (pi < p.size() && escaped(pi)) {
            if (p[pi + 1] == t[ti]) {
                pi += 2;
                ++ti;
            } else if (starPattern >= 0) {
                pi = starPattern + 1;
                ti = ++starText;
            } else {
                return false;
            }
        } else if (pi < p.size() && p[pi] == '%') {
            // The run starts out empty; each later mismatch lengthens it by one character.
            starPattern = pi++;
            starText = ti;
        } else if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starPattern >= 0) {
            pi = starPattern + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, and only "%" can still match nothing.
    while (pi < p.size() && p[pi] == '%')
        ++pi;
    return pi == p.size();
}

void registerLikeFunction(sqlite3* database, const char* name)
{
    // SQLite looks functions up by name and argument count, so each form needs its own
    // registration.
    for (const int arguments : {2, 3}) {
        if (sqlite3_create_function_v2(database, name, arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       &likeFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EngineError(QStringLiteral("Local SQL: cannot register the LIKE function"));
    }
}

} // namespace engine::sql
