// Reaching a dialog's controls by identifier: messages, numbers as text, check states.
#include <cstdint>
#include <string>

#include "winapi/controls/button.h"
#include "winapi/dialog.h"

namespace {

// A whole decimal number with optional blanks around it and, when signed, a '-'; false for
// anything else and for values out of range.
bool ParseInteger(const std::u16string& text, bool isSigned, UINT* value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // The index passes either sign, but only a minus sets the flag. For unsigned input a sign stays
  // in place and fails the digit test below.
  if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const std::size_t digitsStart = i;
  std::uint64_t magnitude = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    // Testing after each digit keeps the magnitude within 32 bits before the next multiplication,
    // so the 64-bit value can't wrap.
    if (magnitude > 0xFFFFFFFFull) return false;
    ++i;
  }
  // Rejects empty text, blanks alone and a sign without digits.
  if (i == digitsStart) return false;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i != text.size()) return false;
  if (isSigned) {
    // The negative side reaches one further: -2147483648 passes, 2147483648 doesn't. The negation
    // below is done in 64 bits because that magnitude doesn't fit an int32_t.
    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit) return false;
    const std::int64_t v = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    *value = static_cast<UINT>(static_cast<std::int32_t>(v));
    return true;
  }
  *value = static_cast<UINT>(magnitude);
  return true;
}

}  // namespace

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(dialog, id);
  // A missing control gives 0, which the caller can't tell from a control that answers 0.
  return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The same bits read two ways: 0xFFFFFFFF becomes -1 when signed and 4294967295 when not.
  const std::string digits =
      isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(static_cast<std::uint32_t>(value));
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first, so each early return reports failure. Without this flag a caller can't tell a
  // failed read from a real 0.
  if (translated != nullptr) *translated = FALSE;
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  // The extra place is for the terminator. Resizing to the count copied drops it again; left in,
  // it would fail ParseInteger's test for trailing characters.
  std::u16string text(length + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  UINT value = 0;
  if (!ParseInteger(text, isSigned != FALSE, &value)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return value;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  // A missing control yields 0, the same as BST_UNCHECKED.
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (!IsWindow(dialog)) return FALSE;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // The range includes both ends, and children are chosen by identifier alone, whatever their
    // class. A checkId outside the range clears the whole group.
    if (id < firstId || id > lastId) continue;
    SendMessageW(child, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}
