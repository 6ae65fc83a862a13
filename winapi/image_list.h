// Image lists: rows of same-sized pictures, each with a mask of the pixels it covers, drawn
// one at a time into a device context. Lists are made from bitmaps (a mask bitmap or a colour
// that stands for "transparent") and freed with ImageList_Destroy; a list never owns the
// bitmaps it was made from.
#pragma once

#include "winapi/controls/progress.h"
#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

struct ImageListHandle__ {
  int unused;
};
using HIMAGELIST = ImageListHandle__*;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// ImageList_Create flags: ILC_MASK keeps a mask; the colour depth bits are accepted and
// ignored (images keep their 24-bit colours).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// Drawing styles.
constexpr UINT ILD_NORMAL = 0x0000;       // masked pixels show the list's background colour (none: transparent)
constexpr UINT ILD_TRANSPARENT = 0x0001;  // masked pixels are left alone
constexpr UINT ILD_BLEND25 = 0x0002;      // covered pixels blended 25 % with the foreground colour
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x0004;  // covered pixels blended 50 % with the foreground colour
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x0010;   // the mask alone: black where covered, white elsewhere
constexpr UINT ILD_IMAGE = 0x0020;  // the image alone, masked pixels included

// A list of images cx × cy; `initial` and `grow` are capacity hints. Null for a size below 1.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

// Appends the images of a bitmap cut into cells cx wide (a narrower remainder is dropped); the
// index of the first one, or -1. `mask` (monochrome: white = transparent) may be null: then
// every pixel is covered. ImageList_AddMasked takes `maskColor` as the transparent colour.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Removes image `index` (-1: all of them).
BOOL ImageList_Remove(HIMAGELIST list, int index);

// Draws image `index` with its top-left corner at (x, y).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// Also draws only the top-left width × height of the image (0: all of it), with `background`
// for masked pixels under ILD_NORMAL and `foreground` as the blend colour (CLR_DEFAULT: the
// list's background, resp. the highlight colour; CLR_NONE: none).
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                      COLORREF background, COLORREF foreground, UINT style);

// A list made from a bitmap resource cut into images cx wide (0: square images as high as the
// bitmap), with `maskColor` transparent (CLR_DEFAULT: the colour of the top-left pixel;
// CLR_NONE: no mask). Only IMAGE_BITMAP is offered; null when the resource is missing.
HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF maskColor, UINT type,
                                UINT flags);
HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF maskColor, UINT type,
                                UINT flags);
