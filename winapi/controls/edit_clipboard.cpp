// The EDIT control's clipboard text: the selection goes there as CF_UNICODETEXT with its line
// breaks as CR LF; a paste takes the clipboard's text up to its terminator, never past the end
// of the block that holds it.
#include <algorithm>
#include <string>

#include "winapi/clipboard.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/edit_state.h"
#include "winapi/memory_stream.h"

namespace winapi::detail {

namespace {

// The text with every line break (CR LF, LF or CR) written as CR LF.
std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A movable memory block holding the text and its terminator, or null.
HGLOBAL TextBlock(std::u16string_view text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (block == nullptr) return nullptr;
  auto* units = static_cast<char16_t*>(GlobalLock(block));
  if (units == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = 0;
  GlobalUnlock(block);
  return block;
}

// The clipboard's text, read while the clipboard is open.
std::u16string ClipboardText() {
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return {};
  const auto* units = static_cast<const char16_t*>(GlobalLock(data));
  if (units == nullptr) return {};
  const std::size_t room = GlobalSize(data) / sizeof(char16_t);
  const std::size_t length = static_cast<std::size_t>(std::find(units, units + room, u'\0') - units);
  std::u16string text(units, length);
  GlobalUnlock(data);
  return text;
}

}  // namespace

bool EditCopy(HWND hwnd) {
  EditState* s = EditStateOf(hwnd);
  // A password never leaves its control.
  if (s == nullptr || !s->text.hasSelection() || (EditStyle(hwnd) & ES_PASSWORD) != 0) return false;
  HGLOBAL block = TextBlock(WithCrLf(s->text.selectedText()));
  if (block == nullptr) {
    NotifyParent(hwnd, EN_ERRSPACE);
    return false;
  }
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool stored = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  if (!stored) GlobalFree(block);
  CloseClipboard();
  return stored;
}

void EditPaste(HWND hwnd) {
  if (!OpenClipboard(hwnd)) return;
  const std::u16string text = ClipboardText();
  CloseClipboard();
  const std::u16string taken = EditFilterPasted(hwnd, text);
  if (!taken.empty()) EditReplaceSelection(hwnd, taken, true);
}

}  // namespace winapi::detail
