// Pens, brushes, bitmaps and DIB sections: creation, stock objects, GetObject, deletion, and
// the transfer of bitmap bits in the layouts of the interface.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/fonts.h"
#include "winapi/detail/raster.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

// H is the handle type handed to the caller and T the object type; the kind passed must match T,
// because lookups elsewhere name the same pair.
template <class T, class H>
H Register(Kind kind, std::shared_ptr<T> object) {
  return MakeHandle<H>(AddObject(kind, std::move(object)));
}

// Reduces the style to its PS_STYLE_MASK bits, raises a negative width to 0 and drops the top byte
// of the colour. A stock pen survives DeleteObject.
HPEN MakePen(int style, int width, COLORREF color, bool stock) {
  auto p = std::make_shared<Pen>();
  p->style = style & PS_STYLE_MASK;
  p->width = std::max(0, width);
  p->color = color & 0xFFFFFF;
  p->stock = stock;
  return Register<Pen, HPEN>(Kind::Pen, p);
}

// Does no checking of style or hatch, so callers validate first. Pattern brushes are not made
// here, since they need pixels as well.
HBRUSH MakeBrush(UINT style, COLORREF color, int hatch, bool stock) {
  auto b = std::make_shared<Brush>();
  b->style = style;
  b->color = color & 0xFFFFFF;
  b->hatch = hatch;
  b->stock = stock;
  return Register<Brush, HBRUSH>(Kind::Brush, b);
}

// Bytes of one row: monochrome device bitmaps align rows to 2 bytes, DIBs to 4.
int RowBytes(int width, int bitsPixel, int alignment) {
  // Rounds the bits up to whole alignment units. A row of 33 monochrome pixels takes 6 bytes at
  // alignment 2, (33 + 15) / 16 = 3 units, and 8 bytes at alignment 4, (33 + 31) / 32 = 2 units.
  // The product is formed in long long because a width may come straight from a caller's header.
  const long long bits = static_cast<long long>(width) * bitsPixel;
  return static_cast<int>((bits + alignment * 8 - 1) / (alignment * 8) * alignment);
}

// Zero passes here: NewBitmap turns it into one pixel, while CreateDIBSection rejects it with a
// check of its own.
bool SizeOk(LONG width, LONG height) { return width >= 0 && height >= 0 && width <= 0x7FFF && height <= 0x7FFF; }

// Every bitmap made here is held as a 24-bit colour surface, including monochrome ones; bitsPixel
// only records how it must look to callers. Answers null when cairo cannot create the surface,
// which callers report as out of memory.
std::shared_ptr<Bitmap> NewBitmap(int width, int height, int bitsPixel) {
  auto b = std::make_shared<Bitmap>();
  b->bitsPixel = bitsPixel;
  b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1));
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (bitsPixel == 1) {
    // A fresh monochrome bitmap is black.
    const Pixels p = PixelsOf(b->surface);
    for (int y = 0; y < p.height; ++y) std::fill_n(&p.At(0, y), p.width, 0u);
    Done(b->surface);
  }
  return b;
}

// Monochrome rows (1 = white, leftmost pixel in the high bit) into and out of a surface.
void UnpackMono(const std::uint8_t* bits, int rowBytes, bool bottomUp, const RGBQUAD* colors, cairo_surface_t* s) {
  // The source must hold one row of rowBytes for each surface row. With colors null, bits become
  // plain black and white; otherwise colors must have two entries, indexed by the bit.
  const Pixels p = PixelsOf(s);
  for (int y = 0; y < p.height; ++y) {
    // With bottomUp the last stored row is the top of the picture: for a height of 4, surface row
    // 0 reads stored row 3.
    const std::uint8_t* row = bits + static_cast<std::size_t>(bottomUp ? p.height - 1 - y : y) * rowBytes;
    for (int x = 0; x < p.width; ++x) {
      // Pixel 10 lies in byte 1 (10 >> 3) and is brought down by 5 (7 - 2), the third bit from the
      // left.
      const int bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
      std::uint32_t v = bit ? 0xFFFFFFu : 0u;
      if (colors != nullptr) {
        const RGBQUAD& q = colors[bit];
        v = PackRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      p.At(x, y) = v;
    }
  }
  Done(s);
}

// The reverse of UnpackMono, but lossy: only pixels that match `white` exactly become 1, and every
// other colour becomes 0.
void PackMono(cairo_surface_t* s, std::uint8_t* bits, int rowBytes, bool bottomUp, COLORREF white) {
  const Pixels p = PixelsOf(s);
  const std::uint32_t w = Pixel(white);
  for (int y = 0; y < p.height; ++y) {
    std::uint8_t* row = bits + static_cast<std::size_t>(bottomUp ? p.height - 1 - y : y) * rowBytes;
    // Bits are only ever set below, so the row has to be cleared first; this also zeroes the
    // padding at its end.
    std::memset(row, 0, static_cast<std::size_t>(rowBytes));
    for (int x = 0; x < p.width; ++x) {
      // The top byte of a surface pixel carries no colour, so it is masked off before comparing.
      if ((p.At(x, y) & 0xFFFFFF) == w) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
}

}  // namespace

namespace winapi::detail {

// A 1-bit DIB section exists twice: as the packed bits the caller can write through its pointer,
// and as the colour surface used for drawing. This refreshes the surface from the bits and must
// run before the surface is read or partly changed. A 32-bit section needs neither this nor
// StoreDibBits, because its surface lies directly on the bits.
void LoadDibBits(Bitmap& b) {
  if (!b.dibSection || b.bitsPixel != 1) return;
  const int w = cairo_image_surface_get_width(b.surface);
  UnpackMono(b.dibBits.get(), RowBytes(w, 1, 4), !b.topDown, b.monoColors, b.surface);
}

// Writes the surface back into the packed bits after drawing; without it the caller would not see
// the change, and the next LoadDibBits would undo it. Pixels equal to colour 1 are stored as 1 and
// all others as 0, so a third colour turns into colour 0 on the next load.
void StoreDibBits(Bitmap& b) {
  if (!b.dibSection || b.bitsPixel != 1) return;
  const int w = cairo_image_surface_get_width(b.surface);
  const RGBQUAD& one = b.monoColors[1];
  PackMono(b.surface, b.dibBits.get(), RowBytes(w, 1, 4), !b.topDown, RGB(one.rgbRed, one.rgbGreen, one.rgbBlue));
}

}  // namespace winapi::detail

HPEN CreatePen(int style, int width, COLORREF color) {
  // Styles above PS_INSIDEFRAME, namely PS_USERSTYLE and PS_ALTERNATE, can only be had through
  // ExtCreatePen.
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
  return MakePen(style, width, color, false);
}

// Only the x member of lopnWidth is the width; y is ignored.
HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp != nullptr ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* entries) {
  // Only solid pens are supported, so a hatched or patterned brush is refused.
  if (brush == nullptr || brush->lbStyle != BS_SOLID) return nullptr;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const int kind = static_cast<int>(style & PS_STYLE_MASK);
  if (!geometric && width != 1) return nullptr;  // cosmetic pens are one pixel wide
  // Style entries must be present exactly when the style is PS_USERSTYLE, and there may be at most
  // 16. Either one without the other fails.
  if ((kind == PS_USERSTYLE) != (count > 0) || count > 16 || (count > 0 && entries == nullptr)) return nullptr;
  // The alternating-pixel style exists for cosmetic pens only.
  if (kind == PS_ALTERNATE && geometric) return nullptr;
  auto p = std::make_shared<Pen>();
  p->style = kind;
  // Capped while still unsigned, so that a huge width cannot turn negative in the cast to int.
  p->width = static_cast<int>(std::min<DWORD>(width, 0x7FFF));
  p->geometric = geometric;
  p->endCap = static_cast<int>(style & PS_ENDCAP_MASK);
  p->join = static_cast<int>(style & PS_JOIN_MASK);
  p->color = brush->lbColor & 0xFFFFFF;
  // The entries are copied, so the caller's array need not outlive this call.
  if (count > 0) p->userStyle.assign(entries, entries + count);
  return Register<Pen, HPEN>(Kind::Pen, p);
}

HBRUSH CreateSolidBrush(COLORREF color) { return MakeBrush(BS_SOLID, color, 0, false); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // The hatch styles are consecutive, so a range check covers them all.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return MakeBrush(BS_HATCHED, color, hatch, false);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = FindObject<Bitmap>(bitmap, Kind::Bitmap);
  if (!bm) return nullptr;
  // A 1-bit DIB section may have been written through its pointer since the last drawing, so the
  // surface is refreshed before it is copied.
  LoadDibBits(*bm);
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  const Pixels p = PixelsOf(bm->surface);
  b->patternWidth = p.width;
  b->patternHeight = p.height;
  b->patternMonochrome = bm->bitsPixel == 1;
  // The brush takes its own copy of the pixels, row by row from the top, so pixel (x, y) is at y *
  // patternWidth + x. Later changes to the bitmap, or its deletion, do not affect the brush.
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) b->pattern.push_back(p.At(x, y) & 0xFFFFFF);
  }
  return Register<Brush, HBRUSH>(Kind::Brush, b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (lb == nullptr) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is the shared stock brush, not a new one; the caller may still pass it to DeleteObject,
    // which leaves stock objects in place.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    // For this style lbHatch holds a bitmap handle instead of a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

HGDIOBJ GetStockObject(int index) {
  // Built once, on the first call, so each index yields the same handle from then on. Slots not
  // filled below stay null, and asking for them answers null just like an index out of range.
  static const std::array<HGDIOBJ, 20> stock = [] {
    std::array<HGDIOBJ, 20> made{};
    const COLORREF grays[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                              RGB(0, 0, 0)};
    // Indices 0 to 4 are WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH and BLACK_BRUSH, so
    // the order of the greys matters.
    for (int i = 0; i < 5; ++i) made[static_cast<std::size_t>(i)] = MakeBrush(BS_SOLID, grays[i], 0, true);
    made[NULL_BRUSH] = MakeBrush(BS_NULL, 0, 0, true);
    made[WHITE_PEN] = MakePen(PS_SOLID, 0, RGB(255, 255, 255), true);
    made[BLACK_PEN] = MakePen(PS_SOLID, 0, RGB(0, 0, 0), true);
    made[NULL_PEN] = MakePen(PS_NULL, 0, 0, true);
    made[DC_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255), 0, true);
    made[DC_PEN] = MakePen(PS_SOLID, 0, 0, true);
    for (int index : {WHITE_PEN, BLACK_PEN, NULL_PEN, DC_PEN}) {
      if (auto p = FindObject<Pen>(made[static_cast<std::size_t>(index)], Kind::Pen)) p->stock = true;
    }
    made[SYSTEM_FONT] = StockFont(SYSTEM_FONT);
    made[DEFAULT_GUI_FONT] = StockFont(DEFAULT_GUI_FONT);
    return made;
  }();
  if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
  return stock[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  static std::array<HBRUSH, 31> brushes{};
  if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
  auto& slot = brushes[static_cast<std::size_t>(index)];
  // Made on first request and kept. The colour is read only at that moment, so a brush already
  // made does not follow a later change of the system colour. Being stock, it also survives a
  // DeleteObject by the caller, which would otherwise leave a dead handle in the cache.
  if (slot == nullptr) slot = MakeBrush(BS_SOLID, GetSysColor(index), 0, true);
  return slot;
}

// Tries the kinds one after another until the handle matches. Stock objects report TRUE but stay,
// so callers may delete whatever they were given. An unknown handle answers FALSE.
BOOL DeleteObject(HGDIOBJ object) {
  if (auto brush = FindObject<Brush>(object, Kind::Brush)) {
    if (!brush->stock) RemoveObject(object);
    return TRUE;
  }
  if (auto pen = FindObject<Pen>(object, Kind::Pen)) {
    if (!pen->stock) RemoveObject(object);
    return TRUE;
  }
  if (auto font = FindObject<Font>(object, Kind::Font)) {
    if (!font->stock) RemoveObject(object);
    return TRUE;
  }
  if (FindObject<Region>(object, Kind::Region)) {
    RemoveObject(object);
    return TRUE;
  }
  if (auto bitmap = FindObject<Bitmap>(object, Kind::Bitmap)) {
    if (bitmap->stock) return TRUE;
    // Bitmaps are the only kind here with a selection count; the caller has to select another
    // bitmap into the DC and then delete again.
    if (bitmap->selections > 0) return FALSE;  // still selected: not deleted
    RemoveObject(object);
    return TRUE;
  }
  return FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (FindObject<Pen>(object, Kind::Pen)) {
    auto p = FindObject<Pen>(object, Kind::Pen);
    // Decided by the pen's properties, not by the function that made it: a cosmetic solid pen from
    // ExtCreatePen is reported as OBJ_PEN. GetObjectW uses this answer to choose between EXTLOGPEN
    // and LOGPEN.
    return p->geometric || p->style == PS_USERSTYLE || p->style == PS_ALTERNATE ? OBJ_EXTPEN : OBJ_PEN;
  }
  if (FindObject<Brush>(object, Kind::Brush)) return OBJ_BRUSH;
  if (FindObject<Font>(object, Kind::Font)) return OBJ_FONT;
  if (FindObject<Bitmap>(object, Kind::Bitmap)) return OBJ_BITMAP;
  if (FindObject<Region>(object, Kind::Region)) return OBJ_REGION;
  // A DC that belongs to a window is OBJ_DC, one without a window OBJ_MEMDC.
  if (auto dc = FindDC(static_cast<HDC>(object))) return dc->hwnd != nullptr ? OBJ_DC : OBJ_MEMDC;
  return 0;
}

// For each kind the pattern is the same: a null `out` asks for the size needed, a buffer too small
// gives 0, and otherwise the structure is copied and its size returned.
int GetObjectW(HGDIOBJ object, int size, void* out) {
  if (auto pen = FindObject<Pen>(object, Kind::Pen)) {
    if (GetObjectType(object) == OBJ_EXTPEN) {
      // The structure ends in a variable array, so the size is counted from the start of that
      // array plus one DWORD for each entry.
      const int need = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * pen->userStyle.size());
      if (out == nullptr) return need;
      if (size < static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry))) return 0;
      EXTLOGPEN e{};
      e.elpPenStyle = static_cast<DWORD>(pen->style | pen->endCap | pen->join | (pen->geometric ? PS_GEOMETRIC : 0));
      e.elpWidth = static_cast<DWORD>(pen->width);
      e.elpBrushStyle = BS_SOLID;
      e.elpColor = pen->color;
      e.elpNumEntries = static_cast<DWORD>(pen->userStyle.size());
      std::memcpy(out, &e, offsetof(EXTLOGPEN, elpStyleEntry));
      // The size check above guarantees this subtraction does not go below zero. Entries that do
      // not fit are left out: with three entries and room for two, two are copied, while
      // elpNumEntries still says three and the return value is the full size.
      const std::size_t room = (static_cast<std::size_t>(size) - offsetof(EXTLOGPEN, elpStyleEntry)) / sizeof(DWORD);
      const std::size_t n = std::min(room, pen->userStyle.size());
      if (n > 0) {
        std::memcpy(static_cast<char*>(out) + offsetof(EXTLOGPEN, elpStyleEntry), pen->userStyle.data(), n * sizeof(DWORD));
      }
      return need;
    }
    if (out == nullptr) return sizeof(LOGPEN);
    if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
    const LOGPEN lp{static_cast<UINT>(pen->style), POINT{pen->width, 0}, pen->color};
    std::memcpy(out, &lp, sizeof lp);
    return sizeof(LOGPEN);
  }
  if (auto brush = FindObject<Brush>(object, Kind::Brush)) {
    if (out == nullptr) return sizeof(LOGBRUSH);
    if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    const LOGBRUSH lb{brush->style, brush->color, static_cast<ULONG_PTR>(brush->hatch)};
    std::memcpy(out, &lb, sizeof lb);
    return sizeof(LOGBRUSH);
  }
  if (auto font = FindObject<Font>(object, Kind::Font)) {
    if (out == nullptr) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &font->logFont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  if (auto bm = FindObject<Bitmap>(object, Kind::Bitmap)) {
    BITMAP b{};
    b.bmWidth = cairo_image_surface_get_width(bm->surface);
    b.bmHeight = cairo_image_surface_get_height(bm->surface);
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(bm->bitsPixel);
    // DIB sections report rows aligned to 4 bytes, as they lie in memory; other bitmaps report 2,
    // the layout used by GetBitmapBits and SetBitmapBits.
    b.bmWidthBytes = RowBytes(b.bmWidth, bm->bitsPixel, bm->dibSection ? 4 : 2);
    // Only DIB sections expose a pointer to their bits; for other bitmaps bmBits stays null.
    if (bm->dibSection) b.bmBits = bm->dibBits.get();
    // A DIB section answers with the larger DIBSECTION only if the buffer can hold it, and with a
    // plain BITMAP otherwise. The size query with a null `out` always names BITMAP.
    const int want = bm->dibSection && size >= static_cast<int>(sizeof(DIBSECTION)) ? sizeof(DIBSECTION) : sizeof(BITMAP);
    if (out == nullptr) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    if (want == sizeof(DIBSECTION)) {
      DIBSECTION ds{};
      ds.dsBm = b;
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b.bmWidth;
      // A negative height marks rows stored from the top down, the same convention
      // CreateDIBSection reads.
      ds.dsBmih.biHeight = bm->topDown ? -b.bmHeight : b.bmHeight;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = static_cast<WORD>(bm->bitsPixel);
      ds.dsBmih.biSizeImage = static_cast<DWORD>(b.bmWidthBytes * b.bmHeight);
      std::memcpy(out, &ds, sizeof ds);
      return sizeof(DIBSECTION);
    }
    std::memcpy(out, &b, sizeof b);
    return sizeof(BITMAP);
  }
  return 0;
}

// Only fonts differ between the two versions, because of the face name; every other kind goes to
// GetObjectW.
int GetObjectA(HGDIOBJ object, int size, void* out) {
  if (auto font = FindObject<Font>(object, Kind::Font)) {
    if (out == nullptr) return sizeof(LOGFONTA);
    if (size < static_cast<int>(sizeof(LOGFONTA))) return 0;
    LOGFONTA a{};
    // The fields before lfFaceName are laid out alike in LOGFONTA and LOGFONTW, so they are copied
    // as one block.
    std::memcpy(&a, &font->logFont, offsetof(LOGFONTA, lfFaceName));
    std::string face = LogFontFaceUtf8(font->logFont);
    // Cut to 31 bytes so that the terminating zero still fits into the 32 of lfFaceName.
    face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    std::memcpy(a.lfFaceName, face.c_str(), face.size() + 1);
    std::memcpy(out, &a, sizeof a);
    return sizeof(LOGFONTA);
  }
  return GetObjectW(object, size, out);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
  if (!SizeOk(width, height) || planes != 1 || (bitsPixel != 1 && bitsPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = NewBitmap(width, height, static_cast<int>(bitsPixel));
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const HBITMAP h = Register<Bitmap, HBITMAP>(Kind::Bitmap, b);
  if (bits != nullptr) {
    // Must come after Register, since SetBitmapBits finds the bitmap by its handle. The caller's
    // rows are taken as aligned to 2 bytes, top row first.
    SetBitmapBits(h, static_cast<DWORD>(RowBytes(width, static_cast<int>(bitsPixel), 2) * height), bits);
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (!SizeOk(width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A memory context makes bitmaps like the one selected into it (monochrome at first).
  auto dc = FindDC(hdc);
  // A handle that is no DC gives a 32-bit bitmap, not a failure.
  const int bitsPixel = dc && IsMonochrome(*dc) ? 1 : 32;
  auto b = NewBitmap(width, height, bitsPixel);
  if (!b) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Register<Bitmap, HBITMAP>(Kind::Bitmap, b);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so the caller holds null after any failure; the real pointer is written only
  // once everything has succeeded.
  if (bits != nullptr) *bits = nullptr;
  // Sections backed by a file mapping and palette-index colour tables are not supported.
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (h.biCompression != BI_RGB || (h.biBitCount != 1 && h.biBitCount != 32) || !SizeOk(h.biWidth, height) ||
      h.biWidth == 0 || height == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  b->dibSection = true;
  b->bitsPixel = h.biBitCount;
  b->topDown = h.biHeight < 0;
  const int rowBytes = RowBytes(h.biWidth, h.biBitCount, 4);
  // Zeroed memory, so a 32-bit section starts black and a 1-bit section starts in its colour 0.
  b->dibBits.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height), 1)));
  if (b->dibBits == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (h.biBitCount == 32) {
    // The caller's bits are the pixels: bottom-up rows through a negative stride.
    std::uint8_t* first = b->dibBits.get() + (b->topDown ? 0 : static_cast<std::size_t>(rowBytes) * (height - 1));
    // For 2 x 3 pixels in 32 bits rowBytes is 8: `first` points at byte 16 and the stride is -8,
    // so surface row 0 is the last stored row and row 2 the first. The surface does not own this
    // memory, so dibBits must live at least as long as the surface.
    b->surface = cairo_image_surface_create_for_data(first, CAIRO_FORMAT_RGB24, h.biWidth, height,
                                                     b->topDown ? rowBytes : -rowBytes);
  } else {
    // A 1-bit header must be followed by two colours. BITMAPINFO declares only one, so the second
    // is reached through the address of the first.
    b->monoColors[0] = info->bmiColors[0];
    b->monoColors[1] = (&info->bmiColors[0])[1];
    b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, h.biWidth, height);
    // Gives the new surface colour 0 throughout, matching the zeroed bits.
    LoadDibBits(*b);
  }
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bits != nullptr) *bits = b->dibBits.get();
  return Register<Bitmap, HBITMAP>(Kind::Bitmap, b);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out) {
  auto b = FindObject<Bitmap>(bitmap, Kind::Bitmap);
  if (!b || out == nullptr || size < 0) return 0;
  LoadDibBits(*b);
  const Pixels p = PixelsOf(b->surface);
  // Rows are aligned to 2 bytes here even for a DIB section, whose own memory uses 4, so the rows
  // are repacked and not copied from dibBits.
  const int rowBytes = RowBytes(p.width, b->bitsPixel, 2);
  std::vector<std::uint8_t> all(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(p.height));
  if (b->bitsPixel == 1) {
    // White pixels become 1 and all others 0, whatever colours a DIB section has.
    PackMono(b->surface, all.data(), rowBytes, false, RGB(255, 255, 255));
  } else {
    for (int y = 0; y < p.height; ++y) std::memcpy(&all[static_cast<std::size_t>(y * rowBytes)], &p.At(0, y), static_cast<std::size_t>(p.width) * 4);
  }
  // The image is built in full and then cut, so `size` may end in the middle of a row. A 10 x 2
  // monochrome bitmap has 4 bytes; asking for 3 copies and returns 3.
  const std::size_t n = std::min(all.size(), static_cast<std::size_t>(size));
  std::memcpy(out, all.data(), n);
  return static_cast<LONG>(n);
}

// Replaces every pixel, which is why the surface needs no LoadDibBits beforehand.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* in) {
  auto b = FindObject<Bitmap>(bitmap, Kind::Bitmap);
  if (!b || in == nullptr) return 0;
  const Pixels p = PixelsOf(b->surface);
  const int rowBytes = RowBytes(p.width, b->bitsPixel, 2);
  const std::size_t full = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(p.height);
  // The zeroed buffer has the full size, so a short input is never read past its end; the bytes it
  // does not supply count as zero.
  std::vector<std::uint8_t> all(full, 0);
  const std::size_t n = std::min<std::size_t>(full, size);
  std::memcpy(all.data(), in, n);
  // Whole rows only, as far as the bytes reach.
  if (b->bitsPixel == 1) {
    UnpackMono(all.data(), rowBytes, false, nullptr, b->surface);
  } else {
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        std::uint32_t v;
        std::memcpy(&v, &all[static_cast<std::size_t>(y * rowBytes + x * 4)], 4);
        p.At(x, y) = v & 0xFFFFFF;
      }
    }
    Done(b->surface);
  }
  // Brings the packed bits of a 1-bit DIB section up to date with the surface just written.
  StoreDibBits(*b);
  return static_cast<LONG>(n);
}

namespace {

// Rows of a DIB described by `info` (32 or 1 bit, either direction) to and from a surface's rows.
bool DibGeometry(const BITMAPINFO* info, int* rowBytes, bool* bottomUp, LONG* height) {
  // The outputs are set only when the answer is true. The height comes out positive with its
  // direction in bottomUp; a biHeight of 0 is accepted and describes a DIB without rows.
  if (info == nullptr) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biCompression != BI_RGB || (h.biBitCount != 32 && h.biBitCount != 1) || h.biWidth <= 0) return false;
  *rowBytes = RowBytes(h.biWidth, h.biBitCount, 4);
  *bottomUp = h.biHeight > 0;
  *height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  return true;
}

}  // namespace

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* out, BITMAPINFO* info, UINT usage) {
  auto b = FindObject<Bitmap>(bitmap, Kind::Bitmap);
  if (!b || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  LoadDibBits(*b);
  const Pixels p = PixelsOf(b->surface);
  // Without a buffer this is a query: the header describes the whole bitmap, bottom-up and in its
  // own depth, and nothing else in `info` is needed as input.
  if (out == nullptr) {
    // Fills in the header only.
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biWidth = p.width;
    h.biHeight = p.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(RowBytes(p.width, b->bitsPixel, 4) * p.height);
    return p.height;
  }
  int rowBytes;
  bool bottomUp;
  LONG height;
  if (!DibGeometry(info, &rowBytes, &bottomUp, &height)) return 0;
  const int bpp = info->bmiHeader.biBitCount;
  if (bpp == 1) {
    // The caller's `info` must have room for two colours. They are set to black and white because
    // the rows below store a 1 only for a white pixel.
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&info->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
  }
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Line `start + i` of the DIB counts from its first stored row.
    const LONG dibRow = static_cast<LONG>(start + i);
    const LONG y = bottomUp ? height - 1 - dibRow : dibRow;
    if (y < 0 || y >= p.height || dibRow >= height) break;
    // Output starts with the first requested line, so the buffer needs room for `lines` rows and
    // not for the whole DIB.
    auto* row = static_cast<std::uint8_t*>(out) + static_cast<std::size_t>(i) * rowBytes;
    // Only columns that both sides have are copied. If the DIB is wider, the rest of a 32-bit row
    // keeps what the buffer held, while a 1-bit row has been cleared.
    const int w = std::min<int>(p.width, info->bmiHeader.biWidth);
    if (bpp == 32) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = p.At(x, y) & 0xFFFFFF;
        std::memcpy(row + x * 4, &v, 4);
      }
    } else {
      std::memset(row, 0, static_cast<std::size_t>(rowBytes));
      for (int x = 0; x < w; ++x) {
        if ((p.At(x, y) & 0xFFFFFF) == 0xFFFFFF) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
      }
    }
    ++done;
  }
  // The number of rows actually written, which is lower than `lines` when the loop ran off the DIB
  // or the bitmap.
  return done;
}

namespace {

// A colour row of `count` pixels: the low three bytes of each copied, the surface's top byte
// kept; eight pixels at a time, then four, then one by one.
void PutColourRow(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  const Four keep = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  // Moves four pixels starting at pixel i. It loads and stores through memcpy because neither
  // address need be aligned to 16 bytes.
  const auto four = [&](std::size_t i) {
    Four src, dst;
    std::memcpy(&src, from + i * 4, sizeof src);
    std::memcpy(&dst, to + i * 4, sizeof dst);
    dst = (dst & keep) | (src & ~keep);
    std::memcpy(to + i * 4, &dst, sizeof dst);
  };
  std::size_t i = 0;
  // For 15 pixels: one round takes 0 to 7, the single group of four takes 8 to 11, and the last
  // loop takes 12, 13 and 14.
  for (; i + 8 <= count; i += 8) {
    four(i);
    four(i + 4);
  }
  if (i + 4 <= count) {
    four(i);
    i += 4;
  }
  for (; i < count; ++i) {
    std::uint32_t v, d;
    std::memcpy(&v, from + i * 4, 4);
    std::memcpy(&d, to + i * 4, 4);
    d = (d & 0xFF000000) | (v & 0xFFFFFF);
    std::memcpy(to + i * 4, &d, 4);
  }
}

// Pixels of DIB rows into a surface region at (dx, dy), within the clip when one is given;
// answers the number of rows the DIB has for the region.
int PutDibRows(cairo_surface_t* s, int dx, int dy, int w, int h, int sx, int sy, const void* bits,
               const BITMAPINFO* info, bool mono, const cairo_region_t* clip) {
  int rowBytes;
  bool bottomUp;
  LONG height;
  if (!DibGeometry(info, &rowBytes, &bottomUp, &height)) return 0;
  const int bpp = info->bmiHeader.biBitCount;
  const LONG width = info->bmiHeader.biWidth;
  const Pixels p = PixelsOf(s);
  // The pixels that change: the region's box on the surface, inside the clip, where the DIB
  // has a pixel for it; painted a rectangle of the clip at a time.
  const cairo_rectangle_int_t box{dx, dy, w, h};
  const cairo_rectangle_int_t bounds{0, 0, p.width, p.height};
  // The clip is copied because the intersections below change the region, and the caller's clip
  // must stay as it is.
  cairo_region_t* parts = clip != nullptr ? cairo_region_copy(clip) : cairo_region_create_rectangle(&bounds);
  if (w > 0 && h > 0) {
    cairo_region_intersect_rectangle(parts, &box);
    cairo_region_intersect_rectangle(parts, &bounds);
  } else {
    // An empty region stands in for a width or height of zero or less, so the loop paints nothing
    // and no such box reaches cairo.
    cairo_region_destroy(parts);
    parts = cairo_region_create();
  }
  const int n = cairo_region_num_rectangles(parts);
  for (int k = 0; k < n; ++k) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(parts, k, &r);
    // DIB column 0 falls on surface column dx - sx. With dx = 10, sx = -3 and a DIB 5 wide,
    // columns 13 to 17 have a source pixel; what lies outside them is left alone. The sums use
    // long long so that extreme offsets do not overflow.
    const long long firstX = std::max<long long>(r.x, static_cast<long long>(dx) - sx);
    const long long endX = std::min<long long>(r.x + r.width, static_cast<long long>(dx) - sx + width);
    for (int y = r.y; y < r.y + r.height; ++y) {
      const long long srcY = static_cast<long long>(sy) + (y - dy);  // top-down row index in the DIB
      // Rows the DIB lacks are skipped, leaving the surface unchanged there.
      if (srcY < 0 || srcY >= height) continue;
      const std::size_t stored = static_cast<std::size_t>(bottomUp ? height - 1 - srcY : srcY);
      const auto* row = static_cast<const std::uint8_t*>(bits) + stored * static_cast<std::size_t>(rowBytes);
      if (firstX >= endX) continue;
      // The fast path needs no conversion: colour pixels go to a colour surface. Monochrome
      // targets and 1-bit sources take the loop below.
      if (bpp == 32 && !mono) {
        PutColourRow(row + (sx + (firstX - dx)) * 4,
                     reinterpret_cast<std::uint8_t*>(&p.At(static_cast<int>(firstX), y)),
                     static_cast<std::size_t>(endX - firstX));
        continue;
      }
      for (long long x = firstX; x < endX; ++x) {
        const long long srcX = sx + (x - dx);
        std::uint32_t v;
        if (bpp == 32) {
          std::memcpy(&v, row + srcX * 4, 4);
        } else {
          const int bit = (row[srcX >> 3] >> (7 - (srcX & 7))) & 1;
          const RGBQUAD& q = (&info->bmiColors[0])[bit];
          v = PackRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
        v &= 0xFFFFFF;
        // A monochrome target may hold only black and white, so each colour is reduced to one of
        // them. The pixel has red in its third byte, so 0x112233 is taken apart as red 0x11, green
        // 0x22, blue 0x33.
        if (mono) v = NearestMonochrome(RGB(v >> 16, v >> 8, v)) ? 0xFFFFFF : 0;
        std::uint32_t& d = p.At(static_cast<int>(x), y);
        d = (d & 0xFF000000) | v;
      }
    }
  }
  cairo_region_destroy(parts);
  Done(s);
  // Rows sy … sy + h - 1 that the DIB has.
  const long long firstRow = std::max<long long>(sy, 0), endRow = std::min<long long>(static_cast<long long>(sy) + h, height);
  return static_cast<int>(std::max<long long>(endRow - firstRow, 0));
}

}  // namespace

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto b = FindObject<Bitmap>(bitmap, Kind::Bitmap);
  if (!b || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  // StoreDibBits below repacks the whole surface, so rows this call does not touch must be current
  // as well.
  LoadDibBits(*b);
  const int w = cairo_image_surface_get_width(b->surface);
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  // Lines count from the first stored row; for a bottom-up DIB that is the bottom one.
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  const int top = bottomUp ? static_cast<int>(height - start - lines) : static_cast<int>(start);
  // `top` serves as both target and source row, so each DIB row lands on the bitmap row of the
  // same number. The width is the bitmap's; PutDibRows leaves out columns beyond the DIB.
  const int n = PutDibRows(b->surface, 0, top, w, static_cast<int>(lines), 0, top, bits, info, b->bitsPixel == 1, nullptr);
  StoreDibBits(*b);
  return n;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = FindDC(hdc);
  if (!dc || dc->surface == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  (void)start;
  (void)lines;
  POINT at{x, y};
  // Only the position is mapped; w and h are already device pixels, so the picture is never
  // scaled.
  LPtoDP(hdc, &at, 1);
  // Used to count the source row from the top: in a bottom-up DIB of height 10, sy = 2 and h = 3
  // start at row 5.
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  // The source origin counts from the bottom of a bottom-up DIB.
  const int topRow = info->bmiHeader.biHeight > 0 ? static_cast<int>(height - sy - static_cast<LONG>(h)) : sy;
  // This region belongs to this function and is destroyed after the drawing; PutDibRows works on a
  // copy.
  cairo_region_t* clip = EffectiveClip(*dc);
  auto bm = SelectedBitmap(*dc);
  // The DC may draw into a 1-bit DIB section, so its bits are loaded before and stored after,
  // keeping the pixels around the painted area.
  if (bm) LoadDibBits(*bm);
  // The DC's origin moves device coordinates to their place on the surface. The sizes are capped
  // while unsigned, so a large DWORD does not arrive as a negative int.
  const int n = PutDibRows(dc->surface, at.x + dc->origin.x, at.y + dc->origin.y, static_cast<int>(std::min<DWORD>(w, 0x7FFF)),
                           static_cast<int>(std::min<DWORD>(h, 0x7FFF)), sx, topRow, bits, info, IsMonochrome(*dc), clip);
  cairo_region_destroy(clip);
  if (bm) StoreDibBits(*bm);
  return n;
}
