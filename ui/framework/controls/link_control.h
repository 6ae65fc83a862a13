// "LinkControlClass": the program's own label-or-link control. It paints an optional image
// and a text in three colour states (normal, hot under the pointer, pressed), and can carry a
// drop-down menu with an arrow, a checked state for use as a toggle, a tooltip, an upper limit
// on its width and an ellipsis when its text does not fit. Callers talk to it through window
// messages only: the standard ones and LCM_* below; it reports clicks and menu choices to its
// parent as WM_COMMAND with the LCN_* code in the high word and itself as lParam.
#pragma once

#include <array>
#include <string>

#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace Gdiplus {
class Bitmap;
}

namespace ui::framework {

inline constexpr char16_t kLinkControlClassName[] = u"LinkControlClass";

// Styles (low 16 bits of the window style).
inline constexpr DWORD LCS_TRANSPARENT = 0x0001;
inline constexpr DWORD LCS_AUTOSIZE = 0x0002;
inline constexpr DWORD LCS_MENUARROW = 0x0004;
inline constexpr DWORD LCS_NOTIFY = 0x0008;
inline constexpr DWORD LCS_MENUNOTIFY = 0x0010;
inline constexpr DWORD LCS_ENDELLIPSIS = 0x0020;
inline constexpr DWORD LCS_TOGGLE = 0x0040;
inline constexpr DWORD LCS_TIPWHENCLIPPED = 0x0080;
inline constexpr DWORD LCS_BUFFERED = 0x0100;
inline constexpr DWORD LCS_MIDELLIPSIS = 0x0200;
inline constexpr DWORD LCS_PRESSACTS = 0x0400;

// Notifications (high word of WM_COMMAND's wParam).
inline constexpr WORD LCN_CLICKED = 1;
inline constexpr WORD LCN_MENUCOMMAND = 2;

// Messages; the numbers are data in link_control_messages.def.
enum LinkControlMessage : UINT {
#define LINK_CONTROL_MESSAGE(name, value) name = value,
#include "ui/framework/controls/link_control_messages.def"
#undef LINK_CONTROL_MESSAGE
};

// Kinds of LCM_SETMENU.
inline constexpr WPARAM kLinkMenuNone = 0;
inline constexpr WPARAM kLinkMenuHandle = 1;    // kept, not owned
inline constexpr WPARAM kLinkMenuResource = 2;  // the first submenu of a menu resource, owned
inline constexpr WPARAM kLinkMenuText = 3;      // lines of a text, owned

inline constexpr int kLinkMenuArrowWidth = 7;

enum LinkState : int { kLinkNormal = 0, kLinkHot = 1, kLinkPressed = 2, kLinkPressedOutside = 3 };

// The data block of a control window (window slot 0).
struct LinkControlData {
  std::array<COLORREF, 4> colours{};  // normal, hot, pressed, and normal again
  std::array<HBRUSH, 4> brushes{};    // the fourth is the first's brush
  std::array<Gdiplus::Bitmap*, 4> images{};
  HBRUSH background = nullptr;
  HFONT font = nullptr;
  HDC backgroundDC = nullptr;  // not owned
  HDC bufferDC = nullptr;
  HBITMAP bufferBitmap = nullptr;
  HGDIOBJ replacedBitmap = nullptr;
  HMENU menu = nullptr;
  bool menuOwned = false;
  std::u16string tipText;
  bool hasTip = false;
  HWND tooltip = nullptr;
  UINT textFormat = 0;
  int state = kLinkNormal;
  int checked = 0;
  HCURSOR cursor = nullptr;
  HCURSOR savedCursor = nullptr;
  int maxWidth = -1;
  // The description of `font` as the key of the shared text extents (link_control.cpp);
  // empty when the font cannot be described, and such a control measures every time.
  std::u16string fontKey;
};

// Registers the class once per process (later calls answer 1 at once); nonzero on success.
ATOM RegisterLinkControlClass();
BOOL UnregisterLinkControlClass();
LRESULT CALLBACK LinkControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The data block of a control window; null for any other window.
LinkControlData* LinkControlDataOf(HWND hwnd);

// Forgets the registration (tests that reset the window layer).
void ResetLinkControlClass();

}  // namespace ui::framework
