// The tool-tip control ("tooltips_class32"): a small topmost popup that shows a tool's text
// when the mouse rests over the tool. Tools are rectangles of a window's client area (or the
// whole window, TTF_IDISHWND); the control learns where the mouse is from the mouse messages
// relayed to it (TTM_RELAYEVENT) or, for TTF_SUBCLASS tools, from the tool window itself.
// A tool whose text is LPSTR_TEXTCALLBACKW asks its window each time it is shown, with a
// WM_NOTIFY of TTN_GETDISPINFOW.
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/win_constants.h"

inline constexpr const char16_t* TOOLTIPS_CLASSW = u"tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;  // tips also while the tool's window is inactive
constexpr DWORD TTS_NOPREFIX = 0x02;   // "&" is shown, not taken as a mnemonic marker

constexpr UINT TTF_IDISHWND = 0x0001;  // the tool is the window whose handle is the identifier
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the window that holds the tool and hears its notifications
  UINT_PTR uId;  // the tool's identifier (a window handle with TTF_IDISHWND)
  RECT rect;     // in hwnd's client coordinates
  HINSTANCE hinst;
  LPWSTR lpszText;  // copied by the control; LPSTR_TEXTCALLBACKW to be asked each time
  LPARAM lParam;
  void* lpReserved;
};
using LPTOOLINFOW = TOOLINFOW*;
// The smallest cbSize the control takes: every field up to and including lParam.
constexpr UINT TTTOOLINFOW_V2_SIZE = offsetof(TOOLINFOW, lpReserved);

// TTN_GETDISPINFOW: the receiver points lpszText at the text (or copies up to 79 units into
// szText); the control reads no more than kToolTipTextLimit units of it.
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};

namespace winapi::detail {
constexpr std::size_t kToolTipTextLimit = 1024;
}
