// The up-down control ("msctls_updown32"): a pair of arrow buttons that step a position within a
// range, usually shown against a "buddy" edit control that displays the number. Before each
// step the parent is asked with WM_NOTIFY UDN_DELTAPOS (a non-zero answer cancels it); after
// it the parent hears WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION with the new
// position and the control's handle, and SB_ENDSCROLL when the button is released.
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/win_constants.h"

inline constexpr const char16_t* UPDOWN_CLASSW = u"msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;         // past one end the position goes round to the other
constexpr DWORD UDS_SETBUDDYINT = 0x0002;  // the buddy's text shows the position
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;   // sits inside the buddy's right edge
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;    // the buddy is the window before it in the z-order
constexpr DWORD UDS_ARROWKEYS = 0x0020;    // the up and down keys in the buddy step it
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDM_SETRANGE = WM_USER + 101;  // lParam: MAKELONG(max, min)
constexpr UINT UDM_GETRANGE = WM_USER + 102;  // answers MAKELONG(max, min)
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;    // answers MAKELONG(pos, non-zero when the buddy's text is no number)
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;  // wParam: min, lParam: max
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;  // wParam, lParam: int* min, max
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;    // lParam: BOOL* set when the buddy's text is no number

constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;    // the position before the step
  int iDelta;  // the step asked for; the parent may change it
};
using LPNMUPDOWN = NMUPDOWN*;
