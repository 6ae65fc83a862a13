// Shared behaviour of the standard controls: notifications, parent colours, fonts.
#include "winapi/controls/control_support.h"

#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// The window property that holds a control's font.
constexpr char16_t kFontProperty[] = u"QuillControlFont";

}  // namespace

void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
  // The identifier travels in the low word and the code in the high word. SendMessageW returns
  // only after the parent has handled the message, so the control's state may have changed by
  // then.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentWith(HWND control, UINT code, NMHDR* header) {
  HWND parent = GetParent(control);
  // The header is filled in even without a parent. When it is the first member of a larger
  // structure, the parent can reach the rest through the same pointer, and the caller can read
  // back what the parent wrote there.
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  if (parent == nullptr) return 0;
  return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HBRUSH PrepareControlColors(HWND control, HDC dc, UINT ctlColorMessage) {
  HWND parent = GetParent(control);
  const auto wParam = reinterpret_cast<WPARAM>(dc);
  const auto lParam = reinterpret_cast<LPARAM>(control);
  LRESULT brush = parent != nullptr ? SendMessageW(parent, ctlColorMessage, wParam, lParam) : 0;
  // A parent that returns no brush leaves the choice to the default procedure, which supplies the
  // system colours. Callers only borrow the brush and must not delete it.
  if (brush == 0) brush = DefWindowProcW(control, ctlColorMessage, wParam, lParam);
  return reinterpret_cast<HBRUSH>(brush);
}

HFONT ControlFont(HWND control) {
  auto font = static_cast<HFONT>(GetPropW(control, kFontProperty));
  // Falls back to a stock font, so callers can select the result without a null check.
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void SetControlFont(HWND control, HFONT font, BOOL redraw) {
  // Only the handle is stored, so the font must outlive its use by the control. Null removes the
  // property, which brings back ControlFont's default.
  if (font == nullptr) {
    RemovePropW(control, kFontProperty);
  } else {
    SetPropW(control, kFontProperty, font);
  }
  if (redraw) InvalidateRect(control, nullptr, TRUE);
}

int ControlFontHeight(HWND control) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, ControlFont(control));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  // The result is at least 1, even if the metrics could not be read and tm is still zero.
  return tm.tmHeight > 1 ? static_cast<int>(tm.tmHeight) : 1;
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS | CS_PARENTDC;
  wc.lpfnWndProc = proc;
  // Room for one pointer in each window, zero until the control's procedure stores something
  // there.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

}  // namespace winapi::detail
