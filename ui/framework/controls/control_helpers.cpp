/*
 * Helpers for controls built on native windows, each working from its arguments and the window's
 * own state, with no data shared between calls. Image lists load through one function, and the
 * button variant hands the result over and cleans up on refusal. ActivateLinkControl is the single
 * path by which a click or key press on a link control takes effect, called from that control's
 * window procedure. FitTextWithEllipsis measures through the device context, so the drawing font
 * must be selected before the call.
 */
#include "ui/framework/controls/control_helpers.h"

#include <algorithm>

#include "ui/framework/controls/link_control.h"
#include "winapi/controls/button.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// An 8-bit colour channel as a gradient vertex's 16-bit channel.
WORD Channel(DWORD colour, int shift) { return static_cast<WORD>(((colour >> shift) & 0xFF) << 8); }

TRIVERTEX Vertex(LONG x, LONG y, DWORD colour) {
  // A COLORREF keeps red in its low byte, hence the shifts 0, 8 and 16. Each byte moves to the
  // high half: 0xF0 becomes 0xF000.
  return TRIVERTEX{x, y, Channel(colour, 0), Channel(colour, 8), Channel(colour, 16), 0};
}

int TextWidth(HDC dc, const std::u16string& text) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return r.right - r.left;
}

}  // namespace

HIMAGELIST GetButtonImageList(HWND button) {
  BUTTON_IMAGELIST list{};
  if (!SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list))) return nullptr;
  return list.himl;
}

LRESULT SetButtonImageList(HWND button, HIMAGELIST list, UINT alignment) {
  BUTTON_IMAGELIST given{list, RECT{0, 0, 0, 0}, alignment};
  return SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&given));
}

HIMAGELIST LoadImageListResource(uint16_t bitmap, int width, int growth) {
  return ImageList_LoadImageA(nullptr, MAKEINTRESOURCEA(bitmap), width, growth, RGB(255, 0, 255), IMAGE_BITMAP,
                              LR_CREATEDIBSECTION);
}

LRESULT LoadButtonImageList(HWND button, uint16_t bitmap, int width, int growth, UINT alignment) {
  HIMAGELIST list = LoadImageListResource(bitmap, width, growth);
  if (list == nullptr) return 0;
  const LRESULT given = SetButtonImageList(button, list, alignment);
  if (!given) ImageList_Destroy(list);  // not a button: nobody would free it
  return given;
}

void DrawToolbarBackground(HDC dc, const RECT& rect) {
  const TRIVERTEX vertices[2] = {Vertex(rect.left, rect.top, GetSysColor(COLOR_BTNHIGHLIGHT)),
                                 Vertex(rect.right, rect.bottom, GetSysColor(COLOR_BTNFACE))};
  const GRADIENT_RECT mesh{0, 1};
  GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
  FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNSHADOW));
}

void ActivateLinkControl(HWND control) {
  LinkControlData* data = LinkControlDataOf(control);
  if (data == nullptr) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  // The toggle flips before the parent is told, so a parent that asks for the check state in its
  // handler gets the new one.
  if (style & LCS_TOGGLE) data->checked = data->checked == 0 ? 1 : 0;
  if (style & LCS_NOTIFY) {
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), LCN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  }
  if (data->menu != nullptr) {
    RECT r;
    GetWindowRect(control, &r);
    // The rectangle given here is the area the menu must not cover, which is what sends it above
    // the control when there is no room below.
    TPMPARAMS params{sizeof(TPMPARAMS), r};
    TrackPopupMenuEx(data->menu, TPM_VERTICAL, r.left, r.bottom, control, &params);
  }
}

int FitTextWithEllipsis(HDC dc, int maxWidth, std::u16string_view text, int length, std::u16string& out) {
  if (maxWidth <= 0) return 0;
  const int n = length > 0 ? std::min<int>(length, static_cast<int>(text.size())) : static_cast<int>(text.size());
  const std::u16string_view kept = text.substr(0, static_cast<std::size_t>(n));
  out.assign(kept);
  int k = 0;
  // Each round removes one more character around the middle. With n = 10 and k = 3, h is 3:
  // characters 0 to 2 stay, then the ellipsis, then characters 6 to 9. The answer would be 10 - 3
  // + 1 = 8.
  while (TextWidth(dc, out) > maxWidth && k < n) {
    ++k;
    const int h = (n - k) / 2;
    out.assign(kept.substr(0, static_cast<std::size_t>(h)));
    out += u'\u2026';
    out.append(kept.substr(static_cast<std::size_t>(h + k)));
  }
  return n - k + 1;
}

const char16_t* SkipLineBreak(const char16_t* text) {
  if (text == nullptr) return nullptr;
  if (*text == u'\r') ++text;
  if (*text == u'\n') ++text;
  return text;
}

void ClearPathPointBuffer(PathPointBuffer& buffer) { buffer = PathPointBuffer{}; }

void DestroyPathPointBuffer(PathPointBuffer& buffer) { ClearPathPointBuffer(buffer); }

}  // namespace ui::framework
