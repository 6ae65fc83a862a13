#include "ui/framework/dialogs/number_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "geometry/edit/text_helpers.h"
#include "runtime/io/number_text.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "winapi/controls/edit.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr std::size_t kFieldTextBytes = 255;  // number texts are read into 256 bytes

std::string_view FieldBuffer(std::string_view text) { return text.substr(0, kFieldTextBytes); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return c < 0x80 && HexDigit(static_cast<char>(c)) >= 0; }

std::u16string CleanDecimal(std::u16string_view text, bool negativeAllowed, int decimals) {
  std::u16string out;
  std::size_t i = 0;
  if (negativeAllowed && !text.empty() && text[0] == u'-') {
    out += u'-';
    i = 1;
  }
  for (; i < text.size() && text[i] != u'.'; ++i) {
    if (IsDigit(text[i])) out += text[i];
  }
  if (i < text.size() && decimals > 0) {
    out += u'.';
    int kept = 0;
    for (++i; i < text.size() && kept < decimals; ++i) {
      if (IsDigit(text[i])) {
        out += text[i];
        ++kept;
      }
    }
  }
  return out;
}

void ApplyFilter(HWND field, NumberFilterKind kind, std::u16string_view suffix, bool negativeAllowed, int decimals,
                 bool suppressCommands) {
  if (field == nullptr) return;
  const std::u16string text = WideWindowText(field);
  DWORD start = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  const FilteredNumber filtered =
      FilterNumberText(kind, text, static_cast<int>(start), suffix, negativeAllowed, decimals);
  if (suppressCommands) SetDialogSuppressCommands(true);
  SetWindowTextW(field, filtered.text.c_str());
  if (suppressCommands) SetDialogSuppressCommands(false);
  SendMessageW(field, EM_SETSEL, static_cast<WPARAM>(filtered.caret), filtered.caret);
}

int g_pointSizeFilterDepth = 0;

}  // namespace

bool ParseDecimalLong(std::string_view text, int32_t* value) {
  text = FieldBuffer(text);
  bool negative = false;
  double accumulated = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' && i == 0) {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      accumulated = accumulated * 10 + (c - '0');
    } else {
      return false;
    }
  }
  accumulated = std::min(accumulated, 2147483647.0);
  const auto magnitude = static_cast<int32_t>(accumulated);
  if (value != nullptr) *value = negative ? -magnitude : magnitude;
  return true;
}

bool ParseHex(std::string_view text, int32_t* value) {
  text = FieldBuffer(text);
  if (text.empty()) {
    if (value != nullptr) *value = -1;
    return true;
  }
  std::size_t i = 0;
  while (i < text.size() && text[i] == '0') ++i;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
  uint32_t result = 0;
  int significant = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return false;
    if (result != 0 || digit != 0) ++significant;
    if (significant > 8) return false;  // would fall off the top of 32 bits
    result = result << 4 | static_cast<uint32_t>(digit);
  }
  if (value != nullptr) *value = static_cast<int32_t>(result);
  return true;
}

bool ParseFixedText(std::string_view text, Fixed* value) {
  text = FieldBuffer(text);
  if (text.empty() || text == "-") {
    if (value != nullptr) *value = 0;
    return true;
  }
  Fixed parsed = 0;
  if (TextToFixed(text, parsed) == kTextNotANumber) return false;
  if (value != nullptr) *value = parsed;
  return true;
}

std::string LongText(int32_t value) { return std::to_string(value); }

std::string HexText(int32_t value) {
  if (value < 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%.4X", static_cast<unsigned>(value));
  return text;
}

std::string FixedText(Fixed value) { return FixedToText3(value); }

FilteredNumber FilterNumberText(NumberFilterKind kind, std::u16string_view text, int selectionStart,
                                std::u16string_view suffix, bool negativeAllowed, int decimals) {
  const int fromEnd = static_cast<int>(text.size()) - std::clamp(selectionStart, 0, static_cast<int>(text.size()));
  FilteredNumber out;
  switch (kind) {
    case NumberFilterKind::kDecimal: out.text = CleanDecimal(text, negativeAllowed, decimals); break;
    case NumberFilterKind::kHex:
      for (char16_t c : text) {
        if (IsHexDigit(c)) out.text += c;
      }
      break;
    case NumberFilterKind::kInteger: out.text = CleanDecimal(text, negativeAllowed, 0); break;
  }
  out.text += suffix;
  const int length = static_cast<int>(out.text.size());
  out.caret = std::clamp(length - fromEnd, 0, length - static_cast<int>(suffix.size()));
  return out;
}

void FormatLong(int16_t item, int32_t value) { SetDialogItemText(item, LongText(value)); }
void FormatHex(int16_t item, int32_t value) { SetDialogItemText(item, HexText(value)); }
void FormatFixed(int16_t item, Fixed value) { SetDialogItemText(item, FixedText(value)); }

bool FieldGetLong(int16_t item, int32_t* value) { return ParseDecimalLong(ReadDialogItemText(item), value); }
bool FieldGetHex(int16_t item, int32_t* value) { return ParseHex(ReadDialogItemText(item), value); }
bool FieldGetFixed(int16_t item, Fixed* value) { return ParseFixedText(ReadDialogItemText(item), value); }

void DecimalFieldFilter(HWND field, std::u16string_view suffix, bool negativeAllowed, int decimals) {
  ApplyFilter(field, NumberFilterKind::kDecimal, suffix, negativeAllowed, decimals, true);
}

void HexFieldFilter(HWND field, std::u16string_view suffix) {
  ApplyFilter(field, NumberFilterKind::kHex, suffix, false, 0, true);
}

void IntegerFieldFilter(HWND field, std::u16string_view suffix, bool negativeAllowed) {
  ApplyFilter(field, NumberFilterKind::kInteger, suffix, negativeAllowed, 0, true);
}

int PointSizeFieldFilter(HWND field) {
  if (g_pointSizeFilterDepth > 0) return 0;
  ++g_pointSizeFilterDepth;
  ApplyFilter(field, NumberFilterKind::kDecimal, u"", false, 2, false);
  --g_pointSizeFilterDepth;
  return 1;
}

bool MakeNameToken(std::string& text) {
  FilterTextChars(text, kTextClassControl | kTextClassSpace | kTextClassPunctuation, "", "-");
  if (text.empty()) return false;
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return true;
}

void TrimSpaces(std::string& text) {
  TrimLeadingSpaces(text);
  TrimTrailingSpaces(text);
}

}  // namespace ui::framework
