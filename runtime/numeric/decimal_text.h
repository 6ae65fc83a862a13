// The one trimming rule of decimal number texts, shared by the runtime's number formatting
// and the editors' dialogs.
#pragma once

#include <string>

// Removes trailing "0" characters and then a trailing "." from a number text with a decimal
// point ("2.500" becomes "2.5", "3.000" becomes "3"). A text without a decimal point is left
// alone: its zeros are digits of the integer ("100" stays "100").
void TrimTrailingZeros(std::string& text);
