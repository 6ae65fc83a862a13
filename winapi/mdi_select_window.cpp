// "More Windows...", the last item of the Window menu when there are more document windows
// than it lists: a modal "Select Window" dialog with every document window by title, the
// active one selected. OK or a double click activates the one chosen; Cancel keeps things.
#include <string>
#include <vector>

#include "winapi/controls/button.h"
#include "winapi/controls/listbox.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/mdi.h"

using winapi::resources::DialogItemTemplate;
using winapi::resources::DialogTemplate;

namespace {

constexpr WORD kListId = 100;
constexpr WORD kMessageFont = 0x7FFF;  // the template font that asks for the message font

// SelectMdiWindow keeps one of these on its stack and hands its address to the dialog procedure,
// so it must outlive the modal run. Row i of the list box stands for windows[i]; chosen stays null
// unless Choose accepts a row.
struct Choice {
  std::vector<HWND> windows;
  HWND active = nullptr;
  HWND chosen = nullptr;
};

// A title is cut to 255 units, as the buffer also holds the terminator. A window with no title
// gives an empty string and so still gets its row, which keeps rows and windows in step.
std::u16string TitleOf(HWND hwnd) {
  char16_t buffer[256];
  const int n = GetWindowTextW(hwnd, buffer, 256);
  return std::u16string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

void Choose(HWND dialog, Choice& choice) {
  const LRESULT index = SendMessageW(GetDlgItem(dialog, kListId), LB_GETCURSEL, 0, 0);
  // With nothing selected the list box answers with a negative LB_ERR; the dialog then stays open.
  if (index < 0 || static_cast<std::size_t>(index) >= choice.windows.size()) return;
  choice.chosen = choice.windows[static_cast<std::size_t>(index)];
  EndDialog(dialog, IDOK);
}

INT_PTR SelectWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* choice = winapi::detail::DialogStateOf<Choice>(dialog, message, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      const HWND list = GetDlgItem(dialog, kListId);
      for (std::size_t i = 0; i < choice->windows.size(); ++i) {
        const std::u16string title = TitleOf(choice->windows[i]);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
        // The list box is created without LBS_SORT, so strings keep the order they are added in
        // and i is the row just filled.
        if (choice->windows[i] == choice->active) SendMessageW(list, LB_SETCURSEL, i, 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (choice == nullptr) return FALSE;
      // The list box reports a double click as a notification in the high word, which it sends
      // because of LBS_NOTIFY.
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK)) {
        Choose(dialog, *choice);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

DialogItemTemplate Item(WORD id, const char16_t* cls, const char16_t* text, DWORD style, SHORT x, SHORT y, SHORT cx,
                        SHORT cy) {
  DialogItemTemplate item;
  item.id = id;
  item.className = cls;
  item.text = text;
  item.style = style | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

}  // namespace

namespace winapi::detail {

void SelectMdiWindow(HWND client, const std::vector<HWND>& windows, HWND active) {
  Choice choice{windows, active, nullptr};
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.cx = 180;
  t.cy = 122;
  t.pointSize = kMessageFont;
  t.title = u"Select Window";
  // Margins are 7 dialog units: the list spans 7 + 166 + 7 = 180 across, and the buttons end at
  // 101 + 14 + 7 = 122 down.
  t.items.push_back(Item(kListId, u"LISTBOX", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_GROUP, 7, 7, 166, 88));
  t.items.push_back(Item(IDOK, u"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_GROUP, 66, 101, 50, 14));
  t.items.push_back(Item(IDCANCEL, u"BUTTON", u"Cancel", BS_PUSHBUTTON, 123, 101, 50, 14));
  const HWND frame = GetParent(client);
  RunModalDialog(t, nullptr, frame, SelectWindowProc, reinterpret_cast<LPARAM>(&choice));
  // Messages ran while the dialog was open, so the chosen window may have been destroyed or moved
  // to another parent since the list was made.
  if (choice.chosen != nullptr && IsWindow(choice.chosen) && GetParent(choice.chosen) == client) {
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(choice.chosen), 0);
  }
}

}  // namespace winapi::detail
