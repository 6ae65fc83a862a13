// Bounded printf-style formatting into a UTF-16 buffer.
#pragma once

#include <cstddef>

namespace ui::framework {

// Formats into `buffer` of `size` units and always ends it with a zero unit (when there is room
// for one). Answers the number of units written before the zero, or -1 when the text did not
// fit: then the buffer holds as much of it as fits, never half a surrogate pair.
//
// The conversions are the wide printf ones: %s (and %ls, %ws) takes a UTF-16 text, %hs and %S
// a UTF-8 text; %c (%lc, %wc) a UTF-16 unit, %hc and %C an 8-bit character; d i u o x X with
// the length modifiers hh h l ll I64 z; e E f F g G a A with L; p; %%. Flags, width and
// precision (also as *) apply as in printf. %n and unknown conversions are copied as they
// stand and take no argument.
int FormatWideN(char16_t* buffer, std::size_t size, const char16_t* format, ...);

}  // namespace ui::framework
