// Image lists kept as plain pixels: a colour and a "covered" flag per pixel, image after image.
// Drawing sets the pixels of the destination one by one, so it follows the context's mapping
// and clipping like any other GDI drawing; the images are small.
#include "winapi/image_list.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "winapi/detail/state.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// Pixel (x, y) of image i sits at i × cx × cy + y × cx + x in both vectors: with 16 × 16 images,
// pixel (3, 1) of image 2 is at 512 + 16 + 3 = 531. Both must therefore grow and shrink together
// with `count`.
struct ImageList : Object {
  int cx = 0, cy = 0;
  bool masked = false;
  COLORREF background = CLR_NONE;
  int count = 0;
  std::vector<COLORREF> colors;        // count × cy × cx
  std::vector<std::uint8_t> covered;  // 1 where the image covers its pixel
};

std::shared_ptr<ImageList> Find(HIMAGELIST list) { return FindObject<ImageList>(list, Kind::ImageList); }

// A bitmap's pixels as COLORREFs, top row first.
struct Pixels {
  int width = 0, height = 0;
  std::vector<COLORREF> colors;
  // There is no bounds check here, so callers test x and y first.
  COLORREF At(int x, int y) const { return colors[static_cast<std::size_t>(y) * width + x]; }
};

// `out` is written only once everything has been read, so a false return leaves it as it was.
bool ReadBitmap(HBITMAP bitmap, Pixels* out) {
  BITMAP bm{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof bm, &bm) != sizeof bm) return false;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for the rows top-down; with a positive one every image would come out
  // upside down.
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
  HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), raw.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != bm.bmHeight) return false;
  out->width = bm.bmWidth;
  out->height = bm.bmHeight;
  out->colors.resize(raw.size());
  // A 32-bit DIB pixel holds red in bits 16 to 23, a COLORREF in its low byte: 0x00112233 becomes
  // 0x00332211. The top byte is dropped, so the results compare equal to plain RGB values.
  std::transform(raw.begin(), raw.end(), out->colors.begin(), [](std::uint32_t v) {
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  });
  return true;
}

// Appends the cells of `image`; `isCovered` tells for each pixel whether the image covers it.
template <class Covered>
int Append(ImageList& list, const Pixels& image, Covered isCovered) {
  // A bitmap 50 wide in a list of 16 gives 3 cells and loses its last 2 columns; one narrower than
  // a cell adds nothing and fails.
  const int cells = image.width / list.cx;
  if (cells == 0) return -1;
  const int first = list.count;
  for (int cell = 0; cell < cells; ++cell) {
    for (int y = 0; y < list.cy; ++y) {
      for (int x = 0; x < list.cx; ++x) {
        const int sx = cell * list.cx + x;
        const bool inside = y < image.height;
        list.colors.push_back(inside ? image.At(sx, y) : RGB(0, 0, 0));
        // Rows below a bitmap that is too short are black and uncovered, even in a list without a
        // mask. The order of the tests matters: `isCovered` reads the bitmap's pixels and must not
        // be asked about such rows.
        list.covered.push_back(inside && (!list.masked || isCovered(sx, y)) ? 1 : 0);
      }
    }
  }
  list.count += cells;
  return first;
}

// Mixes each channel on its own, rounding down: 200 with 100 at 25 percent gives (200 × 75 + 100 ×
// 25) / 100 = 175.
COLORREF Blend(COLORREF image, COLORREF with, int percent) {
  auto mix = [&](int a, int b) { return static_cast<BYTE>((a * (100 - percent) + b * percent) / 100); };
  return RGB(mix(GetRValue(image), GetRValue(with)), mix(GetGValue(image), GetGValue(with)),
             mix(GetBValue(image), GetBValue(with)));
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & ILC_MASK) != 0;
  // The capacity hint is honoured only as far as it is plausible for a list of small pictures.
  const auto reserve = static_cast<std::size_t>(std::clamp(initial, 0, 64)) * cx * cy;
  // 64 images of 128 × 128 just reach this limit; beyond it the vector simply grows as images are
  // added.
  if (reserve <= (1u << 20)) list->colors.reserve(reserve);
  return MakeHandle<HIMAGELIST>(AddObject(Kind::ImageList, list));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!Find(list)) return FALSE;
  RemoveObject(list);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  auto l = Find(list);
  return l ? l->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  auto l = Find(list);
  if (!l || cx == nullptr || cy == nullptr) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

// Returns the previous colour. CLR_NONE is also the answer for a bad handle, so it doesn't tell
// the two cases apart.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  auto l = Find(list);
  if (!l) return CLR_NONE;
  return std::exchange(l->background, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  auto l = Find(list);
  return l ? l->background : CLR_NONE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  auto l = Find(list);
  Pixels pixels, maskPixels;
  if (!l || !ReadBitmap(image, &pixels)) return -1;
  // A mask that can't be read counts as no mask, and pixels beyond the edge of a smaller mask are
  // covered.
  const bool hasMask = mask != nullptr && ReadBitmap(mask, &maskPixels);
  return Append(*l, pixels, [&](int x, int y) {
    if (!hasMask || x >= maskPixels.width || y >= maskPixels.height) return true;
    return maskPixels.At(x, y) != RGB(255, 255, 255);
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  auto l = Find(list);
  Pixels pixels;
  if (!l || !ReadBitmap(image, &pixels)) return -1;
  // The pixels read have a zero top byte, so the colour must lose its own before the comparison.
  const COLORREF transparent = maskColor & 0xFFFFFF;
  return Append(*l, pixels, [&](int x, int y) { return pixels.At(x, y) != transparent; });
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  auto l = Find(list);
  if (!l || index < -1 || index >= l->count) return FALSE;
  if (index == -1) {
    l->colors.clear();
    l->covered.clear();
    l->count = 0;
    return TRUE;
  }
  // Later images move down by one, so indices held by callers shift. For 16 × 16 images, removing
  // image 1 erases elements 256 to 511.
  const auto size = static_cast<std::ptrdiff_t>(l->cx) * l->cy;
  l->colors.erase(l->colors.begin() + index * size, l->colors.begin() + (index + 1) * size);
  l->covered.erase(l->covered.begin() + index * size, l->covered.begin() + (index + 1) * size);
  --l->count;
  return TRUE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                      COLORREF background, COLORREF foreground, UINT style) {
  auto l = Find(list);
  if (!l || index < 0 || index >= l->count || dc == nullptr) return FALSE;
  // The size can only crop the image, never stretch it.
  width = width <= 0 ? l->cx : std::min(width, l->cx);
  height = height <= 0 ? l->cy : std::min(height, l->cy);
  // This must come before `fillMasked` is worked out: the list's own background may be CLR_NONE,
  // which leaves masked pixels untouched.
  if (background == CLR_DEFAULT) background = l->background;
  if (foreground == CLR_DEFAULT) foreground = GetSysColor(COLOR_HIGHLIGHT);
  // With both blend bits set, 50 percent wins.
  const int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
  const bool fillMasked = !(style & ILD_TRANSPARENT) && background != CLR_NONE;
  const std::size_t base = static_cast<std::size_t>(index) * l->cx * l->cy;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::size_t at = base + static_cast<std::size_t>(row) * l->cx + column;
      const bool covered = l->covered[at] != 0 || (style & ILD_IMAGE);
      // ILD_MASK overrides the other styles, and it reads the stored flag because ILD_IMAGE forces
      // `covered` to true.
      if (style & ILD_MASK) {
        SetPixel(dc, x + column, y + row, l->covered[at] ? RGB(0, 0, 0) : RGB(255, 255, 255));
      } else if (covered) {
        COLORREF color = l->colors[at];
        if (blend != 0 && foreground != CLR_NONE) color = Blend(color, foreground, blend);
        SetPixel(dc, x + column, y + row, color);
      } else if (fillMasked) {
        SetPixel(dc, x + column, y + row, background);
      }
    }
  }
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

namespace {

// A list cut from a loaded bitmap, which it frees.
HIMAGELIST ListFromBitmap(HBITMAP bitmap, int cx, int grow, COLORREF maskColor) {
  Pixels pixels;
  HIMAGELIST list = nullptr;
  if (ReadBitmap(bitmap, &pixels)) {
    if (cx <= 0) cx = pixels.height;
    // Decided before CLR_DEFAULT is replaced by a real colour. For CLR_NONE the list gets no mask,
    // so Append ignores the transparent colour that ImageList_AddMasked derives from it.
    const bool masked = maskColor != CLR_NONE;
    if (maskColor == CLR_DEFAULT) maskColor = pixels.At(0, 0);
    list = ImageList_Create(cx, pixels.height, ILC_COLOR24 | (masked ? ILC_MASK : 0), pixels.width / cx, grow);
    // A bitmap narrower than `cx` yields no cell; the caller then gets null instead of an empty
    // list.
    if (list != nullptr && ImageList_AddMasked(list, bitmap, maskColor) < 0) {
      ImageList_Destroy(list);
      list = nullptr;
    }
  }
  // Runs on success and failure alike, which is possible because the list holds copies of the
  // pixels.
  if (bitmap != nullptr) DeleteObject(bitmap);
  return list;
}

}  // namespace

HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF maskColor, UINT type,
                                UINT flags) {
  // Checked before loading, so a refused type leaves no bitmap to free.
  if (type != IMAGE_BITMAP) return nullptr;
  return ListFromBitmap(static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, flags)), cx, grow,
                        maskColor);
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF maskColor, UINT type,
                                UINT flags) {
  if (type != IMAGE_BITMAP) return nullptr;
  return ListFromBitmap(static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, flags)), cx, grow,
                        maskColor);
}
