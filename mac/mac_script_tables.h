// The characters of the 256 codes of a Mac OS script, for bitmap strikes whose codes are in
// the script of their family: tables for Roman (0), Japanese (1), traditional Chinese (2),
// Korean (3), Arabic (4), Hebrew (5), Greek (6), Cyrillic (7), simplified Chinese (25) and
// Central European (29).
#pragma once

#include <array>
#include <cstdint>

namespace mac {

inline constexpr std::uint16_t kNoCharacter = 0xFFFF;
using ScriptCodeTable = std::array<std::uint16_t, 256>;

// The table of the script, or null for a script without one.
const ScriptCodeTable* MacScriptCodeTable(int script);

}  // namespace mac
