// Small text operations of the naming code, each in place on 8-bit text.
#pragma once

#include <string>

// Removes every "-" at the end, then every "-" at the start.
void TrimHyphens(std::string& text);
// Cuts the text at its first character that is neither a blank, a digit nor an ASCII letter.
void CutAtNonAlphanumeric(std::string& text);
// Removes every blank, digit and character with the high bit set.
void RemoveDigitsBlanksHigh(std::string& text);
// Removes every blank; the result keeps at most 259 characters (a 260-byte buffer).
void RemoveBlanks(std::string& text);
// Removes an enclosing "(" … ")" pair; true when it did.
bool StripParentheses(std::string& text);
