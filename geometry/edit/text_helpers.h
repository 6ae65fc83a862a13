// Small text and segment helpers shared by dialogs, commands and readers.
#pragma once

#include <string>

#include "runtime/numeric/decimal_text.h"  // TrimTrailingZeros
#include "runtime/numeric/fixed.h"

// True when `text` points at a line end or at the terminating zero. A line feed, a carriage
// return followed by a line feed, or a lone carriage return is passed over (*cursor after it);
// at the terminating zero *cursor stays. False for any other character or a null argument.
bool IsLineEnd(const char* text, const char** cursor);

std::string& TextToUpper(std::string& text);
// Copies source to out with every occurrence of find replaced, left to right without overlap.
// Answers whether anything was replaced; an empty find copies the source unchanged.
bool ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement,
                std::string& out);
void TrimTrailingSpaces(std::string& text);
void TrimLeadingSpaces(std::string& text);

// Character classes of FilterTextChars.
inline constexpr int kTextClassControl = 1;      // below 32
inline constexpr int kTextClassSpace = 2;        // " "
inline constexpr int kTextClassPunctuation = 4;  // everything else outside letters and digits
inline constexpr int kTextClassDigit = 8;        // "0" to "9"

// Removes characters by class; a character kept by class is removed when it is in
// `also_remove`; a character about to be removed stays when it is in `keep`.
void FilterTextChars(std::string& text, int classes, const char* also_remove, const char* keep);
void StripControlsAndSpaces(std::string& text);

// True when the segments p0-p1 and q0-q1 (16.16 points) cross; the crossing is written to
// *out when given. Segments touching at an end cross; parallel segments never do.
bool SegmentsIntersect(FixedPoint p0, FixedPoint p1, FixedPoint q0, FixedPoint q1, FixedPoint* out);
