// The header every WM_NOTIFY message carries: who sends it and which notification it is.
#pragma once

#include "winapi/win_types.h"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;
