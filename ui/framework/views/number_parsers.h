// Two text-to-number routines: comma-separated lists of small numbers typed by the user
// (bitmap strike sizes and the like), and PostScript radix numbers ("16#FF").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ui::framework {

// An empty entry of a number list; it also ends the list.
inline constexpr int16_t kNumberListEnd = 0x7FFF;
// The failure a bad character of a radix number raises.
inline constexpr int16_t kErrBadRadixNumber = 1003;

// Fills `values` with the distinct numbers of the text in ascending order (the rest
// kNumberListEnd) and sets `count`. Tokens are at most four characters of digits and "-",
// read as atoi does; `limited` restricts numbers to 1..255. Returns true on failure: an
// empty text (nothing changed), a bad character (count not set), a bad or repeated token,
// or a number that does not fit in the array — such numbers, and any pushed out of it, are
// listed in `dropped` when given.
bool ParseNumberList(std::string_view text, std::span<int16_t> values, int* count, bool limited,
                     std::vector<int16_t>* dropped = nullptr);

// The value of "base#digits" (digits 0-9 and letters A-Z of either case, worth 10-35),
// accumulated in 32 bits; a text without "#" is 0. Raises kErrBadRadixNumber for a
// character that is not a digit of its place or a value beyond 32 bits.
int32_t ParseRadixNumber(std::string_view text);

}  // namespace ui::framework
