// errorPosition: where in the statement the engine's message places its
// fault, read from the message's tail " at line L, column C".
#pragma once

#include <QString>
#include <optional>

namespace sqleditor {

struct TextPosition {
    int line = 1; // from 1
    int column = 1; // from 1, in the text's UTF-16 units as the engine counts them

    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// Nothing when the message names no place (a table that cannot be read ...).
std::optional<TextPosition> errorPosition(const QString& message);

} // namespace sqleditor
