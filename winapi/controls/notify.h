// The header every WM_NOTIFY message carries: who sends it and which notification it is.
#pragma once

#include "winapi/win_types.h"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// The text a control asks its parent for each time it needs it (a WM_NOTIFY "get display info").
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1));
