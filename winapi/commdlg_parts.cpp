/*
 * Builds dialog template items and reads list box entries back as UTF-8, the form the path
 * functions work in.
 */
#include "winapi/commdlg_parts.h"

#include "winapi/controls/listbox.h"
#include "winapi/detail/text.h"

namespace winapi::commdlg {

winapi::resources::DialogItemTemplate MakeItem(int id, const char16_t* cls, std::u16string text, DWORD style, SHORT x,
                                               SHORT y, SHORT cx, SHORT cy) {
  winapi::resources::DialogItemTemplate item;
  item.id = static_cast<WORD>(id);
  item.className = cls;
  item.text = std::move(text);
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

std::string ListItemText(HWND list, int index) {
  const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A negative length is the list's error answer, as for an index out of range; it becomes an
  // empty string.
  if (length < 0) return {};
  // One unit more than the length, because LB_GETTEXT also writes the terminating zero; the resize
  // below drops it again.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(winapi::detail::Utf16Length(text.c_str()));
  return winapi::detail::Utf16ToUtf8(text);
}

}  // namespace winapi::commdlg
