// Values shown to and typed by the user, as text: written in internal units with the
// current number format and the user's decimal separator, read back into font units.
//
// The separator is "." whatever the user's locale: the program writes and reads every number
// text the same way, as its dialog fields do. SetUserDecimalSeparator replaces it (tests of
// the swapping). Main thread only.
#pragma once

#include <string>

#include "runtime/numeric/fixed.h"

// The printf format used to write values ("%g" by default; the metrics window uses "%6.3f"
// while it fills its cells). Formats come from the program, never from outside, and must
// take exactly one double.
void SetNumberFormat(const char* format);
void RestoreDefaultNumberFormat();
const char* NumberFormat();

// The user's decimal separator, one character.
void SetUserDecimalSeparator(char separator);
char UserDecimalSeparator();
// Every "." becomes the user's separator, and the reverse.
void SwapDecimalPointOut(std::string& text);
void SwapDecimalPointIn(std::string& text);

// Removes leading blanks (character 32 only).
void TrimLeadingBlankChars(std::string& text);

// Writes v without conversion: the number format, leading blanks removed, trailing zeros
// of a fraction removed, the user's separator. 1.5 gives "1.5", 2.0 gives "2".
std::string FormatFixedG(Fixed v);
// Writes a value stored in font units as the user sees it (converted to internal units).
std::string FormatInInternalUnits(Fixed v);
// Reads a number typed in internal units into font units; false, with `out` untouched,
// when the text is no number.
bool ParseInInternalUnits(std::string text, Fixed& out);
