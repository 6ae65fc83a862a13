// The progress bar ("msctls_progress32"): a bar filled in proportion to a position within a
// range, moved by setting the position, adding to it, or stepping it (past the end a step
// starts again from the minimum).
#pragma once

#include "winapi/gdi_types.h"
#include "winapi/win_constants.h"

inline constexpr const char16_t* PROGRESS_CLASSW = u"msctls_progress32";

// The bar colour that stands for the system highlight colour.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
constexpr DWORD PBS_MARQUEE = 0x08;  // indeterminate: a block runs along the bar while animated

constexpr UINT PBM_SETRANGE = WM_USER + 1;    // lParam: MAKELPARAM(min, max); answers the old range so
constexpr UINT PBM_SETPOS = WM_USER + 2;      // answers the previous position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;    // adds wParam; answers the previous position
constexpr UINT PBM_SETSTEP = WM_USER + 4;     // answers the previous step
constexpr UINT PBM_STEPIT = WM_USER + 5;      // answers the previous position
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wParam: min, lParam: max
constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wParam: TRUE for the minimum; lParam: PBRANGE* or 0
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETMARQUEE = WM_USER + 10;  // wParam: run or stop; lParam: ms per step (0: 30)

struct PBRANGE {
  int iLow;
  int iHigh;
};
