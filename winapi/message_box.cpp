// Message boxes: a modal dialog of a text label, the buttons of the MB_ type and an optional
// icon, laid out to fit the text. The owner may colour it through WM_CTLCOLORMSGBOX. Task
// dialogs use the same box with buttons of their own (winapi/task_dialog.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "winapi/detail/message_dialog.h"

#include "winapi/controls/button.h"
#include "winapi/controls/static.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"

using namespace winapi::detail;
using winapi::resources::DialogItemTemplate;
using winapi::resources::DialogTemplate;

namespace {

// Builds and runs a modal message box. MessageBoxW turns the type bits into a button list, icon
// bits and a default index. RunMessageDialog, which also serves callers with buttons of their own,
// turns those into a dialog template whose items carry no positions. A MessageBoxState on its
// stack reaches MessageBoxProc through the dialog's parameter. On WM_INITDIALOG the procedure sets
// the text first and then calls Layout, which measures what the controls hold. The id passed to
// EndDialog comes back as the return value, with 0 for failure.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kMessageBoxFont = 0x7FFF;   // the template font that asks for the message font
// Sizes in dialog units: margins, the gap between buttons, a button's least width and height.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

using ButtonSpec = winapi::detail::MessageButton;
struct ButtonSet {
  UINT type;
  std::vector<ButtonSpec> buttons;
};
// Built on the first call and shared afterwards. The order within a set is the order from left to
// right, the tab order and what the default index counts.
const std::vector<ButtonSet>& ButtonSets() {
  static const std::vector<ButtonSet> sets = {
      {MB_OK, {{IDOK, u"OK"}}},
      {MB_OKCANCEL, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}},
      {MB_ABORTRETRYIGNORE, {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}},
      {MB_YESNOCANCEL, {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}},
      {MB_YESNO, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}},
      {MB_RETRYCANCEL, {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}},
      {MB_CANCELTRYCONTINUE, {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}}},
  };
  return sets;
}

// Lives on RunMessageDialog's stack while the dialog runs. RunMessageDialog keeps defaultIndex
// inside buttons, which WM_INITDIALOG relies on; iconAt is filled by Layout and read when
// painting.
struct MessageBoxState {
  HWND owner;
  std::u16string text;
  UINT icon;  // MB_ICON* bits
  std::vector<ButtonSpec> buttons;
  int defaultIndex;
  POINT iconAt{};
};

bool HasButton(const MessageBoxState& box, int id) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const ButtonSpec& b) { return b.id == id; });
}

// Measures a control's current text in the given font without drawing it: DT_CALCRECT only adjusts
// the rectangle.
SIZE TextSize(HWND control, HFONT font, int maxWidth, UINT format) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  // The extra unit holds the terminator GetWindowTextW writes; the resize then cuts the string to
  // the characters really copied.
  std::u16string text(length + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, maxWidth, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Places the icon, the text and the row of buttons, and sizes and centres the box.
void Layout(HWND box, MessageBoxState& state) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  // The rectangle only carries four measures through MapDialogRect: left and right scale
  // horizontally, top and bottom vertically. With base units of 8 by 16 they become 14, 8, 100 and
  // 28 pixels.
  RECT units{kMargin, kGap, kButtonWidth, kButtonHeight};
  MapDialogRect(box, &units);
  const int margin = units.left, gap = units.top, buttonHeight = units.bottom;
  const bool icon = state.icon != 0;
  const int iconSpace = icon ? kMessageBoxIconSize + margin : 0;

  const HWND label = GetDlgItem(box, kTextId);
  // DT_NOPREFIX matches the label's SS_NOPREFIX, so an "&" is measured as it is shown. Lines wrap
  // at three fifths of the screen width, 1152 pixels on a screen of 1920.
  const SIZE text = TextSize(label, font, GetSystemMetrics(SM_CXSCREEN) * 3 / 5,
                             DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  std::vector<int> widths;
  for (const ButtonSpec& b : state.buttons) {
    // Prefixes are processed here, so the "&" that marks a mnemonic adds no width.
    const SIZE caption = TextSize(GetDlgItem(box, b.id), font, 10000, DT_SINGLELINE);
    widths.push_back(std::max<int>(units.right, caption.cx + 2 * margin));
  }
  int row = 0;
  for (int w : widths) row += w;
  // One gap fewer than buttons, so the list must not be empty. Two buttons of 100 with a gap of 8
  // make a row of 208.
  row += gap * static_cast<int>(widths.size() - 1);

  const int bodyHeight = std::max<int>(text.cy, icon ? kMessageBoxIconSize : 0);
  // The wider of body and button row decides. Text 300 wide without an icon, over a row of 208 and
  // with margins of 14, gives 328; the row then starts at (328 - 208) / 2 = 60.
  const int clientWidth = std::max<int>(iconSpace + text.cx, row) + 2 * margin;
  const int clientHeight = margin + bodyHeight + margin + buttonHeight + margin;
  state.iconAt = POINT{margin, margin};
  MoveWindow(label, margin + iconSpace, margin + (bodyHeight - text.cy) / 2, text.cx, text.cy, FALSE);
  int x = (clientWidth - row) / 2;
  const int y = clientHeight - margin - buttonHeight;
  for (std::size_t i = 0; i < state.buttons.size(); ++i) {
    MoveWindow(GetDlgItem(box, state.buttons[i].id), x, y, widths[i], buttonHeight, FALSE);
    x += widths[i] + gap;
  }

  RECT frame{0, 0, clientWidth, clientHeight};
  // MoveWindow takes the outer size, so the frame and caption are added to the client size, using
  // the styles the box really has.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Centred over a visible owner, else on the screen; never off the screen.
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (state.owner != nullptr && IsWindowVisible(state.owner)) GetWindowRect(state.owner, &over);
  int left = (over.left + over.right - width) / 2;
  int top = (over.top + over.bottom - height) / 2;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // box larger than the screen starts at 0.
  left = std::clamp(left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  top = std::clamp(top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  MoveWindow(box, left, top, width, height, FALSE);
}

// The owner's colours for the box and its text, when it gives any.
INT_PTR OwnerColors(const MessageBoxState& state, HWND box, WPARAM dc) {
  // The owner may be gone by the time the box paints. FALSE leaves the default colours; otherwise
  // the owner's answer, a brush, is returned as the procedure's own.
  if (state.owner == nullptr || !IsWindow(state.owner)) return FALSE;
  return SendMessageW(state.owner, WM_CTLCOLORMSGBOX, dc, reinterpret_cast<LPARAM>(box));
}

void PaintIcon(HWND box, const MessageBoxState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  DrawMessageBoxIcon(dc, state.iconAt.x, state.iconAt.y, state.icon);
  EndPaint(box, &ps);
}

// Cases other than WM_INITDIALOG accept a null state and leave the message unhandled.
INT_PTR MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = DialogStateOf<MessageBoxState>(box, message, lParam);
  switch (message) {
    case WM_INITDIALOG: {
      // Set here rather than in the template, where "#n" would name a resource.
      SetDlgItemTextW(box, kTextId, state->text.c_str());
      Layout(box, *state);
      const int defaultId = state->buttons[static_cast<std::size_t>(state->defaultIndex)].id;
      SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
      // TRUE marks wParam as a window handle, not a direction to move the focus in.
      SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box, defaultId)), TRUE);
      return FALSE;  // the focus is placed
    }
    case WM_COMMAND: {
      if (state == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wParam);
      // Escape and the close box answer Cancel, or the one button when there is only one.
      if (id == IDCANCEL && !HasButton(*state, IDCANCEL)) id = state->buttons.size() == 1 ? state->buttons[0].id : 0;
      if (id != 0 && HasButton(*state, id)) EndDialog(box, id);
      return TRUE;
    }
    case WM_PAINT:
      // Without an icon, painting is left to the default handling, so BeginPaint must not run
      // here.
      if (state == nullptr || state->icon == 0) return FALSE;
      PaintIcon(box, *state);
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return state != nullptr ? OwnerColors(*state, box, wParam) : FALSE;
    default: return FALSE;
  }
}

DialogItemTemplate Item(WORD id, const char16_t* cls, const char16_t* text, DWORD style) {
  DialogItemTemplate item;
  item.id = id;
  item.className = cls;
  item.text = text;
  item.style = style | WS_CHILD | WS_VISIBLE;
  return item;
}

}  // namespace

namespace winapi::detail {

int RunMessageDialog(HWND owner, std::u16string_view text, std::u16string_view caption, UINT icon,
                     std::vector<MessageButton> buttons, int defaultIndex) {
  if (buttons.empty() || (owner != nullptr && !IsWindow(owner))) {
    // A bad owner is reported ahead of an empty button list when both apply.
    SetLastError(owner != nullptr && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  MessageBoxState state{owner, std::u16string(text), icon & MB_ICONMASK, std::move(buttons), 0};
  // An index out of range keeps the first button as default, as with MB_DEFBUTTON4 on a box of
  // three buttons.
  if (defaultIndex >= 0 && defaultIndex < static_cast<int>(state.buttons.size())) state.defaultIndex = defaultIndex;

  DialogTemplate t;
  // Without a way to cancel, the box has no close box either (a single button answers Escape).
  const bool closable = HasButton(state, IDCANCEL) || state.buttons.size() == 1;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | (closable ? WS_SYSMENU : 0);
  t.pointSize = kMessageBoxFont;
  t.title = std::u16string(caption);
  t.items.push_back(Item(kTextId, u"STATIC", u"", SS_NOPREFIX | WS_GROUP));
  for (std::size_t i = 0; i < state.buttons.size(); ++i) {
    const DWORD kind = static_cast<int>(i) == state.defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Only the first button opens a group, so the arrow keys move among all the buttons.
    t.items.push_back(Item(static_cast<WORD>(state.buttons[i].id), u"BUTTON", state.buttons[i].text.c_str(),
                           kind | WS_TABSTOP | (i == 0 ? WS_GROUP : 0)));
  }
  const INT_PTR result = RunModalDialog(t, nullptr, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&state));
  return result < 0 ? 0 : static_cast<int>(result);
}

}  // namespace winapi::detail

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const auto& sets = ButtonSets();
  // Only the type bits are compared; icon and default bits would otherwise prevent a match. A type
  // value of 7 has no entry and fails below.
  const auto set = std::find_if(sets.begin(), sets.end(), [type](const ButtonSet& s) { return s.type == (type & MB_TYPEMASK); });
  if (set == sets.end()) {
    SetLastError(owner != nullptr && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The button list is copied, so the shared table stays intact. MB_DEFBUTTON2 is 0x100, which
  // shifts down to index 1: "No" in an MB_YESNO box.
  return winapi::detail::RunMessageDialog(owner, text != nullptr ? std::u16string_view(text) : std::u16string_view(),
                                          caption != nullptr ? std::u16string_view(caption) : std::u16string_view(u"Error"),
                                          type & MB_ICONMASK, set->buttons, static_cast<int>((type & MB_DEFMASK) >> 8));
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Null stays null on the way to MessageBoxW, so a missing caption still becomes "Error" while an
  // empty one stays empty.
  const std::u16string wideText = text != nullptr ? Utf8ToUtf16(text) : std::u16string();
  const std::u16string wideCaption = caption != nullptr ? Utf8ToUtf16(caption) : std::u16string();
  return MessageBoxW(owner, text != nullptr ? wideText.c_str() : nullptr, caption != nullptr ? wideCaption.c_str() : nullptr,
                     type);
}
