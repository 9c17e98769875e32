// RowWriter: one file format's writer of result rows, fed the columns once
// and then the rows one at a time, so that no writer holds more than the
// row in hand.
#pragma once

#include "engine/sql/sqltranslator.h"
#include "engine/tablereader.h"

#include <vector>

namespace resultexport {

class RowWriter {
public:
    virtual ~RowWriter() = default;
    // Throws EngineError when the output fails.
    virtual void begin(const std::vector<engine::sql::ResultColumn>& columns) = 0;
    virtual void row(const engine::Record& record) = 0;
    // Writes what is still held; the output is whole after it.
    virtual void end() = 0;
};

} // namespace resultexport
