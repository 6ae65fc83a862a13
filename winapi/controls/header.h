// The header control ("SysHeader32"): a row of column titles, each with a width and a format,
// laid out left to right. It draws itself plainly unless its parent takes the drawing over
// through NM_CUSTOMDRAW (the pre-paint answer CDRF_SKIPDEFAULT keeps the control's own drawing
// out; CDRF_NOTIFYPOSTPAINT asks for the post-paint stage).
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/gdi_types.h"
#include "winapi/win_constants.h"

inline constexpr const char16_t* WC_HEADERW = u"SysHeader32";

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_INSERTITEMA = HDM_FIRST + 1;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEMA = HDM_FIRST + 3;
constexpr UINT HDM_SETITEMA = HDM_FIRST + 4;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;

constexpr int HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2;

// Texts are UTF-8; pszText/cchTextMax give the caller's buffer for HDM_GETITEMA.
struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
};

// Notifications that several common controls send, and custom drawing.
constexpr UINT NM_RCLICK = 0u - 5u;
constexpr UINT NM_RDBLCLK = 0u - 6u;
constexpr UINT NM_CUSTOMDRAW = 0u - 12u;
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;
