// The text form of the numbers dialogs show and read back (decimal integers, hexadecimal codes,
// 16.16 fixed-point values), the filters that keep a number field's text a valid number while
// it is typed, and two helpers for names. Numbers always use "." as the decimal point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Text rules without a dialog.
// Decimal integer: an optional leading "-", then digits only; "" and "-" give 0; clamped to
// 2147483647. False (value untouched) for any other text.
bool ParseDecimalLong(std::string_view text, int32_t* value);
// Hexadecimal: "" gives -1; leading "0"s, then one "x"/"X", then hexadecimal digits. A text
// whose value needs more than 32 bits is refused rather than cut.
bool ParseHex(std::string_view text, int32_t* value);
// Decimal number through TextToFixed: "" and "-" give 0; overflow gives the clamped value.
bool ParseFixedText(std::string_view text, Fixed* value);
std::string LongText(int32_t value);
std::string HexText(int32_t value);  // at least four upper-case digits; "" when negative
std::string FixedText(Fixed value);  // three decimals at most, trailing zeros removed

enum class NumberFilterKind { kDecimal, kHex, kInteger };
struct FilteredNumber {
  std::u16string text;
  int caret;
};
// What a number field shows after one filter pass over `text` whose selection starts at
// `selectionStart`: the number part cleaned by its kind, then the suffix; the caret keeps its
// distance from the end, but never passes the start of the suffix.
FilteredNumber FilterNumberText(NumberFilterKind kind, std::u16string_view text, int selectionStart,
                                std::u16string_view suffix, bool negativeAllowed, int decimals);

// Writers and readers of the current dialog's items.
void FormatLong(int16_t item, int32_t value);
void FormatHex(int16_t item, int32_t value);
void FormatFixed(int16_t item, Fixed value);
bool FieldGetLong(int16_t item, int32_t* value);
bool FieldGetHex(int16_t item, int32_t* value);
bool FieldGetFixed(int16_t item, Fixed* value);

// Filters of a field window (an edit, or the edit of a combo); the change is made while the
// dialog manager's command handling is suppressed.
void DecimalFieldFilter(HWND field, std::u16string_view suffix, bool negativeAllowed, int decimals);
void HexFieldFilter(HWND field, std::u16string_view suffix);
void IntegerFieldFilter(HWND field, std::u16string_view suffix, bool negativeAllowed);
// The point-size variant: no suffix, no sign, two decimals, guarded against re-entry by a
// counter instead of suppressing commands; a call made while another runs answers 0.
int PointSizeFieldFilter(HWND field);

// Removes controls, blanks and punctuation except "-", then upper-cases the first character;
// false when nothing is left.
bool MakeNameToken(std::string& text);
void TrimSpaces(std::string& text);

}  // namespace ui::framework
