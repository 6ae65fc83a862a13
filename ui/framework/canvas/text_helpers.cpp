/*
 * Draws and measures interface text with GDI on the current canvas, using one process-wide text
 * font kept in State. SetTextFont or SetTextFontByFamily sets that font together with the sizes
 * that line height, centring and width estimates rely on, so one of them should run first. Most
 * drawing passes through WithTextSettings, which sets up the DC and puts it back afterwards. User
 * coordinates are mapped to device points before GDI sees them, and without a canvas the GDI
 * drawing helpers do nothing.
 */
#include "ui/framework/canvas/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bytes/utf.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/canvas.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// Both sizes are 16.16. The nominal size is the one asked for, not a measured height; the average
// width stays 0 if no canvas was current when the font was made.
struct TextState {
  HFONT font = nullptr;
  Fixed nominal = 0;
  Fixed averageWidth = 0;
};
TextState& State() {
  static TextState state;
  return state;
}

// Null when there is no current canvas or it is of another kind; callers must test for it.
HDC TextCanvasDc() {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  return canvas ? canvas->Dc() : nullptr;
}

POINT Device(Fixed x, Fixed y) {
  FixedPoint p{};
  graphics::GTransformPoint(x, y, p);
  return POINT{FixedRound(p.x), FixedRound(p.y)};
}

// Divides by 65536 and truncates, so 0xFFFF gives 254 and 0x8000 gives 127.
uint8_t TextByte(uint16_t c) { return uint8_t(int(c / 65536.0 * 255)); }
COLORREF ColorOf(const graphics::Color& c) { return RGB(TextByte(c[0]), TextByte(c[1]), TextByte(c[2])); }

// Runs `draw` with the text colour, background and drawing font of the family.
template <class Draw>
void WithTextSettings(bool opaqueByMode, UINT align, HFONT font, Draw&& draw) {
  HDC dc = TextCanvasDc();
  if (!dc) return;
  const graphics::GraphicsState& s = graphics::GCurrent();
  const COLORREF color = SetTextColor(dc, ColorOf(s.color));
  // The background is painted only if the caller lets the text mode decide and that mode is not 1.
  const bool transparent = !opaqueByMode || s.textMode == 1;
  const int mode = SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
  const COLORREF back = SetBkColor(dc, ColorOf(s.backColor));
  // An alignment of 0 means the DC's own setting is left alone, and it is then not restored below
  // either.
  const UINT oldAlign = align ? SetTextAlign(dc, align) : 0;
  // The caller's font wins, then the shared text font; with neither, the font already in the DC is
  // used.
  HFONT use = font ? font : State().font;
  HGDIOBJ previous = use ? SelectObject(dc, use) : nullptr;
  draw(dc);
  // The old font goes back in so that the shared font is not left selected, since MakeTextFont and
  // ResetTextHelpers delete it.
  if (previous) SelectObject(dc, previous);
  if (align) SetTextAlign(dc, oldAlign);
  SetBkColor(dc, back);
  SetBkMode(dc, mode);
  SetTextColor(dc, color);
}

// Text out at a point: UTF-8 as Unicode (at most 259 characters), anything else byte for byte.
void Out(HDC dc, POINT at, std::string_view text, const RECT* clip) {
  const UINT options = clip ? ETO_CLIPPED : 0;
  if (bytes::IsValidUtf8(text)) {
    std::u16string wide = bytes::Utf8ToUtf16(text);
    if (wide.size() > 259) wide.resize(259);
    ExtTextOutW(dc, at.x, at.y, options, clip, wide.c_str(), UINT(wide.size()), nullptr);
  } else {
    ExtTextOutA(dc, at.x, at.y, options, clip, text.data(), UINT(text.size()), nullptr);
  }
}

// The length is passed explicitly, so the text needs no terminator and the cut to 259 units needs
// no copy.
void OutWide(HDC dc, POINT at, std::u16string_view text) {
  ExtTextOutW(dc, at.x, at.y, 0, nullptr, text.data(), UINT(std::min<size_t>(text.size(), 259)), nullptr);
}

// Where centred text starts: the rectangle's middle, and the nominal size (not the font's
// measured height) centred between its edges.
FixedPoint CentredStart(const Rect& r) {
  // With top 100, bottom 120 and a nominal size of 12 the slack is 8, so y is 120 − 4 = 116. A
  // size larger than the rectangle makes the slack negative and moves the start beyond the bottom
  // value.
  return FixedPoint{r.left + ((r.right - r.left) >> 1), r.bottom - (((r.bottom - r.top) - State().nominal) >> 1)};
}

// What x means depends on the alignment: the right end of the text for TA_RIGHT, its middle for
// TA_CENTER. The text is cut at the rectangle's edges.
void InRect(const Rect& r, Fixed x, Fixed y, UINT align, std::string_view text, HFONT font = nullptr) {
  const RECT clip = UserRectToDevice(r, false);
  WithTextSettings(true, align, font, [&](HDC dc) { Out(dc, Device(x, y), text, &clip); });
}

// Makes the drawing font and measures its average character width.
Fixed MakeTextFont(const char* face, Fixed size, BYTE pitchAndFamily) {
  TextState& s = State();
  if (s.font) DeleteObject(s.font);
  // A positive height asks GDI for a cell height, not a character height. The fraction of the size
  // is dropped: 12.75 gives 12.
  s.font = CreateFontA(size >> 16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitchAndFamily, face);
  s.nominal = size;
  s.averageWidth = 0;
  // Measuring needs a DC with the font selected. Without a canvas the font is still made, but the
  // average width stays 0.
  if (HDC dc = TextCanvasDc(); dc && s.font) {
    HGDIOBJ previous = SelectObject(dc, s.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    s.averageWidth = Fixed(metrics.tmAveCharWidth) << 16;
  }
  return s.averageWidth;
}

}  // namespace

Fixed SetTextFont(std::string_view face, Fixed size) {
  // CreateFontA needs a terminated string, which a string_view does not promise.
  const std::string name(face);
  return MakeTextFont(name.c_str(), size, 0);
}

// GDI keeps the family in the upper four bits, so 2 becomes 0x20, FF_SWISS. With no face name, GDI
// picks a font by the family and the other attributes.
Fixed SetTextFontByFamily(uint8_t family, Fixed size) { return MakeTextFont(nullptr, size, BYTE(family << 4)); }

int TextLineHeight() { return State().nominal >> 16; }
int TextAverageWidth() { return State().averageWidth >> 16; }

int CharWidthInPixels(char c) {
  HDC dc = TextCanvasDc();
  if (!dc) return 0;
  HGDIOBJ previous = State().font ? SelectObject(dc, State().font) : nullptr;
  INT width = 0;
  // Through unsigned char, since a signed char such as 0xE9 would otherwise extend to a huge code.
  const UINT code = static_cast<unsigned char>(c);
  if (!GetCharWidth32A(dc, code, code, &width)) width = 0;
  if (previous) SelectObject(dc, previous);
  return width;
}

// An estimate from the average width without touching a DC: 10 units at an average of 7 give 70,
// whatever the letters are.
SIZE WideTextSize(std::u16string_view text) {
  return SIZE{static_cast<LONG>(text.size()) * TextAverageWidth(), TextLineHeight()};
}

// Each byte becomes the code unit of the same value, so 0xE9 gives U+00E9. No terminator is
// written, and text beyond the end of the output is dropped.
size_t WidenText(std::string_view text, std::span<char16_t> out) {
  const size_t n = std::min(text.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return n;
}

void ResetTextHelpers() {
  if (State().font) DeleteObject(State().font);
  State() = TextState();
}

// Measures with whatever font the DC holds at the time, not the shared text font.
Fixed MeasureTextInCanvas(std::string_view text) {
  HDC dc = TextCanvasDc();
  if (!dc) return 0;
  std::string copy(text);
  RECT r{0, 0, 0, 0};
  DrawTextExA(dc, copy.data(), int(copy.size()), &r, DT_CALCRECT, nullptr);
  // DT_CALCRECT only sizes the rectangle and draws nothing. One unit per byte is taken off: 8
  // bytes measured at 50 give 42.0.
  return Fixed((r.right - r.left) - int(text.size())) << 16;
}

// Sets the DC's own current position, which the current-point drawing functions read back with
// GetCurrentPositionEx.
void MoveToUserPoint(Fixed x, Fixed y) {
  if (HDC dc = TextCanvasDc()) {
    const POINT p = Device(x, y);
    MoveToEx(dc, p.x, p.y, nullptr);
  }
}

RECT UserRectToDevice(const Rect& r, bool grow) {
  const POINT a = Device(r.left, r.top), b = Device(r.right, r.bottom);
  // Sorted because a matrix that flips an axis swaps the corners. Only two corners are mapped, so
  // the result bounds the rectangle only while its sides stay parallel to the axes.
  RECT out{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (grow) {
    // GDI rectangles leave out their right and bottom edges; growing by one takes them in.
    ++out.right;
    ++out.bottom;
  }
  return out;
}

Fixed CanvasDeviceToUserWidth(Fixed d) {
  FixedPoint u{};
  graphics::GITransformDistance(d, d, u);
  // Only the x part is answered, so under uneven scaling the width follows the horizontal scale.
  // The absolute value removes the sign of a mirrored axis.
  return std::abs(u.x);
}

void DrawTextAtCurrentPoint(std::string_view text) {
  WithTextSettings(true, 0, nullptr, [&](HDC dc) {
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    Out(dc, at, text, nullptr);
  });
}

void DrawCharAtCurrentPoint(char c) { DrawTextAtCurrentPoint(std::string_view(&c, 1)); }

void DrawTextClipped(std::string_view text, const Rect& r) {
  const RECT clip = UserRectToDevice(r, false);
  WithTextSettings(true, 0, nullptr, [&](HDC dc) {
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    Out(dc, at, text, &clip);
  });
}

void DrawWideTextAtCurrentPoint(std::u16string_view text) {
  // Passing false keeps the background transparent whatever the text mode, unlike the byte-text
  // version above.
  WithTextSettings(false, 0, nullptr, [&](HDC dc) {
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    OutWide(dc, at, text);
  });
}

void MoveToAndDrawChar(Fixed x, Fixed y, char c) {
  MoveToUserPoint(x, y);
  DrawCharAtCurrentPoint(c);
}

void DrawTextAtRectBase(const Rect& r, std::string_view text) {
  WithTextSettings(true, 0, nullptr, [&](HDC dc) { Out(dc, Device(r.left, r.bottom), text, nullptr); });
}

void DrawTextLeftInRect(const Rect& r, std::string_view text) { InRect(r, r.left, r.bottom, 0, text); }

void DrawTextRightInRect(const Rect& r, std::string_view text) { InRect(r, r.right, r.bottom, TA_RIGHT, text); }

void DrawTextCentered(const Rect& r, std::string_view text) {
  const FixedPoint at = CentredStart(r);
  InRect(r, at.x, at.y, TA_CENTER, text);
}

void DrawWideTextCentered(const Rect& r, std::u16string_view text) {
  const FixedPoint at = CentredStart(r);
  WithTextSettings(false, TA_CENTER, nullptr, [&](HDC dc) { OutWide(dc, Device(at.x, at.y), text); });
}

void DrawTextWrapped(const Rect& r, std::string_view text) {
  HDC dc = TextCanvasDc();
  Rect mapped{};
  if (!dc || !XformRectBounds(graphics::GCurrent().matrix, r, mapped)) return;
  RECT box{FixedRound(std::min(mapped.left, mapped.right)), FixedRound(std::min(mapped.top, mapped.bottom)),
           FixedRound(std::max(mapped.left, mapped.right)), FixedRound(std::max(mapped.top, mapped.bottom))};
  switch (GetMapMode(dc)) {
    // In these mapping modes y grows upwards, so the top must be the larger value.
    case MM_LOENGLISH: case MM_HIENGLISH: case MM_LOMETRIC: case MM_HIMETRIC: case MM_TWIPS:
      std::swap(box.top, box.bottom);
      break;
    default:
      break;
  }
  // DT_NOPREFIX keeps an ampersand as a plain character, and DT_EDITCONTROL leaves out a last line
  // that is only partly visible.
  constexpr UINT kFlags = DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK;
  WithTextSettings(false, 0, nullptr, [&](HDC dc) {
    if (bytes::IsValidUtf8(text)) {
      const std::u16string wide = bytes::Utf8ToUtf16(text);
      DrawTextW(dc, wide.c_str(), int(wide.size()), &box, kFlags);
    } else {
      std::string copy(text);
      DrawTextA(dc, copy.data(), int(copy.size()), &box, kFlags);
    }
  });
}

void DrawTextInRectAligned(const Rect& r, std::string_view text, bool currentFont, int alignment) {
  TextState& s = State();
  const HFONT drawing = s.font;
  // The stock font is put into the shared state for one call because the functions below take
  // their font from there. The nominal size is not changed, so centring still uses the text font's
  // size.
  if (!currentFont) s.font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
  if (alignment == 2) DrawTextCentered(r, text);
  else if (alignment == 1) DrawTextRightInRect(r, text);
  else DrawTextLeftInRect(r, text);
  // Without this the handle of the text font would be lost and the stock font would stay in use.
  s.font = drawing;
}

void DrawTextCenteredOnClearedGround(const Rect& r, std::string_view text) {
  // Half the estimated text width, counted in bytes. Ten bytes at 7.0 give 35.0 at scale 1, so in
  // a rectangle from 0 to 200 the strips 0–65 and 135–200 are erased and the part behind the text
  // is left.
  const Fixed half = CanvasDeviceToUserWidth(Fixed(text.size()) * State().averageWidth) / 2;
  const Fixed middle = r.left + ((r.right - r.left) >> 1);
  EraseRect(Rect{r.left, r.top, middle - half, r.bottom});
  EraseRect(Rect{middle + half, r.top, r.right, r.bottom});
  DrawTextCentered(r, text);
}

void EraseRect(const Rect& r) {
  HDC dc = TextCanvasDc();
  if (!dc) return;
  const RECT d = UserRectToDevice(r, false);
  // The ground is the system window colour, not the background colour of the graphics state.
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &d, brush);
  DeleteObject(brush);
}

void HighlightRect(const Rect& r) {
  graphics::GForceSync();
  graphics::GMaskFillRect(r, graphics::Color{0xCCCC, 0xDCDC, 0xFFFF, 0xFFFF});
}

void ClipCanvasToRect(const Rect* r) {
  HDC dc = TextCanvasDc();
  if (!dc) return;
  if (!r) {
    SelectClipRgn(dc, nullptr);
    return;
  }
  const RECT d = UserRectToDevice(*r, false);
  HRGN region = CreateRectRgn(d.left, d.top, d.right, d.bottom);
  SelectClipRgn(dc, region);
  // SelectClipRgn works on a copy of the region, so this one can be deleted straight away.
  DeleteObject(region);
}

// With stroke false the segment is only added to the current path, so several can be collected and
// stroked together.
void StrokeSegment(bool stroke, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
  graphics::GMoveTo(x1, y1);
  graphics::GLineTo(x2, y2);
  if (stroke) graphics::GStroke();
}

int DrawTextXor(HDC dc, int x, int y, int width, int height, std::string_view text, HFONT font) {
  if (!dc || text.data() == nullptr || width <= 0 || height <= 0) return 0;
  HDC scratch = CreateCompatibleDC(dc);
  // Made from the target DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldBitmap = SelectObject(scratch, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(scratch, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ oldFont = font ? SelectObject(scratch, font) : nullptr;
  SetTextColor(scratch, RGB(255, 255, 255));
  SetBkMode(scratch, TRANSPARENT);
  const int result = TextOutA(scratch, 0, 0, text.data(), int(text.size()));
  if (oldFont) SelectObject(scratch, oldFont);
  // White text on black with XOR inverts the pixels under the letters and leaves the rest, so
  // drawing the same text again removes it.
  BitBlt(dc, x, y, width, height, scratch, 0, 0, SRCINVERT);
  // The bitmap must be out of the DC before it can be deleted.
  SelectObject(scratch, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(scratch);
  return result;
}

void OffsetPoint(POINT* p, int dx, int dy) {
  if (!p) return;
  p->x += dx;
  p->y += dy;
}

std::string NumberToText(int32_t value, int radix) {
  if (radix < 2 || radix > 36) return {};
  const bool negative = value < 0;
  // Negated as unsigned so that the smallest value works: −2147483648 gives the magnitude
  // 2147483648.
  uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
  std::string digits;
  // The loop runs at least once, so zero gives "0".
  do {
    const uint32_t d = magnitude % uint32_t(radix);
    digits.push_back(char(d < 10 ? '0' + d : 'A' + (d - 10)));
    magnitude /= uint32_t(radix);
  } while (magnitude != 0);
  // The digits are collected last to first, so marks added at the end come out in front: 8 in
  // radix 8 gives "o10", and −255 in radix 16 gives "-$FF".
  if (radix == 8) digits.push_back('o');
  if (radix == 16) digits.push_back('$');
  if (negative) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

}  // namespace ui::framework
