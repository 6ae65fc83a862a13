// The bitmap window's picture: the band with the preview and the information bar, the pixel
// view and the lock box.
#include <algorithm>
#include <string>
#include <vector>

#include "app/bitmaps/bitmap_gdi.h"
#include "app/bitmaps/bitmap_ruler.h"
#include "app/bitmaps/bitmap_view_painting.h"
#include "app/bitmaps/bitmap_window.h"
#include "app/bitmaps/bitmap_window_layout.h"
#include "app/tools/view_tools.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/char_bitmap.h"
#include "model/bitmaps/scan_converter.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/io/number_text.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace bitmaps {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr COLORREF kGuideGray = RGB(128, 128, 128), kFrameGray = RGB(191, 191, 191);
constexpr COLORREF kOutlineColour = RGB(64, 96, 192);
constexpr int kTextPoints = 13;

// Maps glyph units (16.16, y up) to client pixels (y down). With area.left 0, origin.x at -4 and
// scale 8, x = 2 lands at (2 + 4) * 8 = 48.
struct View {
  RECT area;       // client pixels
  FixedPoint origin;  // glyph point at the area's bottom-left corner
  int scale;       // device pixels per unit
  // The 64-bit step is needed: 2047 units at 64 pixels each, still in 16.16, come to about 8.6
  // billion, too much for 32 bits. The division drops the fraction toward zero.
  int X(Fixed x) const { return area.left + static_cast<int>((int64_t{x} - origin.x) * scale / 65536); }
  int Y(Fixed y) const { return area.bottom - static_cast<int>((int64_t{y} - origin.y) * scale / 65536); }
};

// Each byte becomes one UTF-16 unit with no decoding, so the text has to be ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

// LineTo leaves out the end point, so a line down to y2 stops one pixel above it. The old pen goes
// back before the delete because a pen must not be deleted while it is selected into a DC.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Text(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour) {
  // A negative height asks for the character height without internal leading, here 13 logical
  // units. If no font can be made, the text is drawn in the one the DC already has.
  HFONT font = CreateFontW(-kTextPoints, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  const std::u16string wide = Wide(text);
  // DT_VCENTER works only together with DT_SINGLELINE, so the flag is added here for all callers.
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &r, format | DT_SINGLELINE);
  if (font != nullptr) {
    SelectObject(dc, old);
    DeleteObject(font);
  }
}

// The inked pixels of the bitmap (through its bounds) inside the view, as device squares;
// answers the drawn box (inclusive pixel bounds, empty when nothing).
GlyphRect DrawPixels(HDC dc, const View& v, ObjRef bitmap, COLORREF colour) {
  if (bitmap == kNullObject) return kEmptyBounds;
  const MonoBitmap pixels = LoadPixels(bitmap);
  if (pixels.HasNoPixels()) return kEmptyBounds;
  const GlyphRect b = pixels.Bounds();
  HBRUSH brush = CreateSolidBrush(colour);
  const int left = b.left >> 16, top = b.top >> 16;
  for (int r = 0; r < pixels.Rows(); ++r) {
    const uint8_t* row = pixels.Row(r);
    const int y = top - r;
    // Row 0 is the top row and a pixel's y names its lower edge, so the square starts at the edge
    // above, y + 1. With origin 0, scale 8 and area.bottom 200, y = 3 gives 200 - 32 = 168.
    const int dy = v.Y((y + 1) << 16);
    // Rows wholly above or below the area are skipped. Columns are not tested, so squares can fall
    // outside at the sides; the caller has to cut them off, with a clip region or by copying just
    // the area.
    if (dy >= v.area.bottom || dy + v.scale <= v.area.top) continue;
    for (int c = 0; c < pixels.Columns(); ++c) {
      // Columns run from the high bit of each byte down: column 10 is in byte 1 under the mask
      // 0x80 >> 2 = 0x20.
      if (!(row[c / 8] & (0x80 >> (c % 8)))) continue;
      const int dx = v.X((left + c) << 16);
      const RECT square{dx, dy, dx + v.scale, dy + v.scale};
      FillRect(dc, &square, brush);
    }
  }
  DeleteObject(brush);
  // The whole box is answered even when part or all of it is scrolled out of view.
  return b;
}

// Lines between the pixels of the box (inclusive pixel bounds).
void DrawGrid(HDC dc, const View& v, const GlyphRect& box, COLORREF colour) {
  if (box.IsEmpty()) return;
  // The bounds name the last pixel, not its far edge, so one unit is added: pixels 2 to 4 get
  // lines at 2, 3, 4 and 5.
  const int left = v.X(box.left), right = v.X(box.right + kWhole);
  const int top = v.Y(box.top + kWhole), bottom = v.Y(box.bottom);
  for (Fixed x = box.left; x <= box.right + kWhole; x += kWhole) Line(dc, v.X(x), top, v.X(x), bottom, colour);
  for (Fixed y = box.bottom; y <= box.top + kWhole; y += kWhole) Line(dc, left, v.Y(y), right, v.Y(y), colour);
}

// Draws the glyph's origin and rounded width as verticals over the full area, then the strike's
// metric lines across it. The tags are read without a null check, so the caller must rule out a
// null strike first.
void DrawGuides(HDC dc, const View& v, ObjRef strike, ObjRef character) {
  const RECT& a = v.area;
  const auto horizontal = [&](Fixed y) { Line(dc, a.left, v.Y(y), a.right, v.Y(y), kGuideGray); };
  const auto vertical = [&](Fixed x, int top, int bottom) { Line(dc, v.X(x), top, v.X(x), bottom, kGuideGray); };
  vertical(0, a.top, a.bottom);
  vertical(FixedRoundFixed(TagReal(character, kTagWidth)), a.top, a.bottom);
  // Descents are held as depths below the baseline, so they are negated to give a y.
  for (const uint16_t tag : {kTagMaxDescent, kTagDescent}) horizontal(-TagReal(strike, tag));
  for (const uint16_t tag : {kTagAscent, kTagMaxAscent}) horizontal(TagReal(strike, tag));
  horizontal(0);
  // Two more verticals stand 8 ems to either side, drawn just between the maximum ascent and
  // descent: an em of 12 puts them at -96 and 96.
  const Fixed reach = 8 * FixedRoundFixed(TagReal(strike, kTagEm));
  const int top = v.Y(TagReal(strike, kTagMaxAscent)), bottom = v.Y(-TagReal(strike, kTagMaxDescent));
  vertical(-reach, top, bottom);
  vertical(reach, top, bottom);
}

// The glyph's outline scaled from the outline font's em to the strike's point size.
void DrawOutline(HDC dc, const View& v, ObjRef outline, ObjRef strike) {
  const ObjRef font = outline != kNullObject ? TagObject(outline, kTagFont) : kNullObject;
  if (font == kNullObject) return;
  const Fixed font_em = TagReal(font, kTagEm);
  if (font_em <= 0) return;
  // A strike em of 12 over a font em of 1000 gives 0.012, so an outline x of 500 lands at 6 units.
  // The check above keeps a zero em out of the division.
  const double ratio = static_cast<double>(TagReal(strike, kTagEm)) / font_em;
  const ScanGlyph glyph = ScanGlyphOfCharacter(outline, font);
  HPEN pen = CreatePen(PS_SOLID, 1, kOutlineColour);
  HGDIOBJ old = SelectObject(dc, pen);
  for (const ScanContour& contour : FlattenToChords(glyph.contours)) {
    std::vector<POINT> points;
    const auto add = [&](ScanPoint p) {
      points.push_back({v.X(static_cast<Fixed>(p.x * ratio)), v.Y(static_cast<Fixed>(p.y * ratio))});
    };
    add(contour.start);
    for (const ScanSegment& s : contour.segments) add(s.to);
    // Polyline does not join its last point to the first, so the start is added again to close the
    // contour.
    add(contour.start);
    Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The Ruler's line between its corners and its length in a white box beyond the pointer,
// kept inside the visible area.
void DrawRuler(HDC dc, const View& v, const Rect& visible) {
  const BitmapRulerDrag& d = CurrentBitmapRuler();
  if (!d.active) return;
  FixedPoint start{}, end{};
  BitmapRulerEnds(d.pressed, d.pointer, d.modifiers, start, end);
  Line(dc, v.X(start.x), v.Y(start.y), v.X(end.x), v.Y(end.y), RGB(64, 64, 64));
  const std::string text = BitmapRulerLabel(FixedLength(end.x - start.x, end.y - start.y));
  // One device pixel in glyph units, 0.125 at scale 8. The label's sizes are pixel counts
  // multiplied by it because the centre is worked out among glyph points; the offset of 30 pixels
  // becomes 3.75 units.
  const Fixed pixel = FixedDivide(kWhole, v.scale << 16);
  app::tools::RulerLabelSizes sizes;
  sizes.half_width = pixel * static_cast<Fixed>(text.size() * 7 / 2 + 1);
  sizes.half_height = pixel * kTextPoints / 2;
  sizes.offset = pixel * 30;
  sizes.sideways = pixel * 15;
  sizes.pixel = pixel;
  const FixedPoint c = app::tools::RulerLabelCentre(start, end, visible, sizes);
  // The text's width is estimated at 7 pixels a character, not measured: four characters give 4 *
  // 7 / 2 + 1 = 15 pixels on each side of the centre.
  const int half_w = static_cast<int>(text.size() * 7 / 2 + 1), half_h = kTextPoints / 2 + 1;
  const RECT box{v.X(c.x) - half_w - 2, v.Y(c.y) - half_h - 2, v.X(c.x) + half_w + 11, v.Y(c.y) + half_h};
  Fill(dc, box, kWhite);
  Frame(dc, box, kBlack);
  Text(dc, text, {box.left + 2, box.top, box.right - 9, box.bottom}, DT_CENTER | DT_VCENTER, kBlack);
}

std::string Label(const char* name, Fixed value) { return std::string(name) + " " + FixedToText3(value); }

}  // namespace

// Builds the picture off screen on two surfaces, one for guides and outline, one for pixels, grid
// and selection, then joins them and copies the area to the DC in one step, so no half-drawn state
// shows. Both surfaces have the full client size, which lets the same client coordinates serve on
// either. Without a strike, or when a surface has no DC, the area is just filled white.
void PaintPixelView(HDC dc, int width, int height, const PixelViewPicture& p) {
  // Drawing uses a whole number of device pixels per unit, and at least 1, since DrawRuler divides
  // by it.
  const View v{p.area, p.origin, std::max(FixedRound(p.scale), int16_t{1})};
  const int w = std::max<int>(v.area.right - v.area.left, 1), h = std::max<int>(v.area.bottom - v.area.top, 1);
  ColourSurface pixels = NewColourSurface(width, height);
  ColourSurface guides = NewColourSurface(width, height);
  if (pixels.dc != nullptr && guides.dc != nullptr && p.strike != kNullObject) {
    Fill(guides.dc, v.area, kWhite);
    if (p.guides) DrawGuides(guides.dc, v, p.strike, p.character);
    if (p.outline != kNullObject) DrawOutline(guides.dc, v, p.outline, p.strike);
    Fill(pixels.dc, v.area, kWhite);
    GlyphRect selection = kEmptyBounds;
    if (p.bits != kNullObject) {
      const GlyphRect drawn = DrawPixels(pixels.dc, v, p.bits, kBlack);
      // White lines part neighbouring black pixels. At scale 2, one-pixel lines would cover 3 of
      // every 4 device pixels and hide the glyph, so the grid starts at 3.
      if (v.scale > 2) DrawGrid(pixels.dc, v, drawn, kWhite);
      selection = SelectedRect(p.bits);
    }
    if (p.paste != kNullObject) {
      const GlyphRect drawn = DrawPixels(pixels.dc, v, p.paste, kBlack);
      // A paste that has pixels takes the selection over from the bits; an empty one leaves it as
      // it was.
      if (!drawn.IsEmpty()) selection = drawn;
    }
    if (!selection.IsEmpty()) {
      if (v.scale > 2) {
        DrawGrid(pixels.dc, v, selection, kBlack);
      } else {
        // FrameRect stays inside its rectangle, so the extra 1 puts the right and bottom edges
        // where the last grid lines would run.
        Frame(pixels.dc, {v.X(selection.left), v.Y(selection.top + kWhole), v.X(selection.right + kWhole) + 1,
                          v.Y(selection.bottom) + 1},
              kGuideGray);
      }
    }
    // ANDing lets the guides show through white, which has all bits set, while black pixels stay
    // black. The ruler must come after this step, or guides would run through its white label box.
    BitBlt(pixels.dc, v.area.left, v.area.top, w, h, guides.dc, v.area.left, v.area.top, SRCAND);
    const Rect visible{p.origin.x, p.origin.y, p.origin.x + FixedDivide(w << 16, p.scale),
                       p.origin.y + FixedDivide(h << 16, p.scale)};
    DrawRuler(pixels.dc, v, visible);
    BitBlt(dc, v.area.left, v.area.top, w, h, pixels.dc, v.area.left, v.area.top, SRCCOPY);
  } else {
    Fill(dc, v.area, kWhite);
  }
  FreeColourSurface(pixels);
  FreeColourSurface(guides);
}

// Paints the band, then the pixel view, then the lock box. Temporary bitmaps replace the
// character's own in the pixel view alone; the preview and the offset label keep to the
// character's own bits.
void BitmapWindow::Paint(HDC dc) const {
  const RECT all{0, 0, width_, height_};
  const ObjRef strike = Strike();
  const ObjRef bits = temporary_bits_ != kNullObject ? temporary_bits_ : TagObjectIfKnown(bitmap_, kTagBits);
  const ObjRef paste = temporary_paste_ != kNullObject ? temporary_paste_ : TagObjectIfKnown(bitmap_, kTagPasteBits);
  Fill(dc, all, GetSysColor(COLOR_BTNFACE));
  Line(dc, 0, kBitmapBandHeight - 1, width_, kBitmapBandHeight - 1, GetSysColor(COLOR_BTNSHADOW));

  // The preview at actual size, centred in its box.
  const RECT box = PreviewBox(kBitmapBandHeight);
  Fill(dc, box, kWhite);
  Frame(dc, box, kFrameGray);
  const ObjRef own_bits = TagObjectIfKnown(bitmap_, kTagBits);
  if (own_bits != kNullObject) {
    const GlyphRect b = BitmapBBox(own_bits, true, true);
    if (!b.IsEmpty()) {
      const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      // The bounds are inclusive, hence the + 1: columns 1 to 9 make a width of 9.
      const int w = (b.right - b.left) / kWhole + 1, h = (b.top - b.bottom) / kWhole + 1;
      const RECT inner{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
      // The origin is worked back from where the glyph should land. The box is {12, 10, 44, 44}
      // with its centre at (28, 27), so a glyph 9 wide and 13 high gets its left edge at 28 - 4 =
      // 24 and its top at 27 - 6 = 21.
      const View actual{inner,
                        {b.left - ((cx - w / 2 - inner.left) << 16), b.top + kWhole - ((inner.bottom - (cy - h / 2)) << 16)},
                        1};
      // Keeps a glyph larger than the box inside the frame. SelectClipRgn takes a copy, so the
      // region can be deleted afterwards; selecting null lifts the clip, without which the labels
      // and the pixel view would be cut away too.
      HRGN clip = CreateRectRgn(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
      SelectClipRgn(dc, clip);
      DrawPixels(dc, actual, own_bits, kBlack);
      SelectClipRgn(dc, nullptr);
      DeleteObject(clip);
    }
  }

  // The information bar's labels, dividing line and pointer position.
  if (strike != kNullObject) {
    const GlyphRect b = own_bits != kNullObject ? BitmapBBox(own_bits, true, false) : kEmptyBounds;
    const Fixed offset = b.IsEmpty() ? 0 : FixedRoundFixed(b.left);
    const std::string labels[] = {Label("Ascent:", TagReal(strike, kTagAscent)), Label("Descent:", TagReal(strike, kTagDescent)),
                                  Label("Offset:", offset), Label("Width:", FixedRoundFixed(TagReal(bitmap_, kTagWidth)))};
    // The label boxes start at x = 64, 139, 219 and 289, and the last ends at 359, right on the
    // dividing line. The loop indexes kInfoLabelSteps by label, so a further label needs a further
    // step.
    int x = kBitmapPreviewWidth + kInfoLabelLeft;
    for (size_t i = 0; i < std::size(labels); ++i) {
      Text(dc, labels[i], {x, 20, x + kInfoLabelWidth, kBitmapBandHeight - 21}, DT_LEFT | DT_VCENTER,
           GetSysColor(COLOR_WINDOWTEXT));
      x += kInfoLabelSteps[i];
    }
  }
  Line(dc, kBitmapPreviewWidth + kInfoDividerX, 4, kBitmapPreviewWidth + kInfoDividerX, kBitmapBandHeight - 5, kGuideGray);
  Text(dc, position_,
       {kBitmapPreviewWidth + kPositionFieldLeft, kBitmapBandHeight / 2, kBitmapPreviewWidth + kPositionFieldRight,
        kBitmapBandHeight / 2 + 20},
       DT_CENTER | DT_VCENTER, GetSysColor(COLOR_WINDOWTEXT));

  // The pixel view.
  PixelViewPicture picture;
  picture.area = PixelArea();
  picture.origin = origin_;
  picture.scale = scale_;
  picture.strike = strike;
  picture.character = bitmap_;
  // Hiding the outline is done by passing null, which PaintPixelView takes as nothing to draw.
  picture.outline = show_outline_ ? outline_ : kNullObject;
  picture.bits = bits;
  picture.paste = paste;
  picture.guides = show_guides_;
  PaintPixelView(dc, width_, height_, picture);

  // The lock box.
  const RECT lock = LockBox();
  const RECT wide{lock.left, lock.top, lock.right + 1, lock.bottom};
  Fill(dc, wide, kWhite);
  Frame(dc, wide, kFrameGray);
  Text(dc, locked_ ? "L" : "U", {lock.left + 1, lock.top, lock.right, lock.bottom}, DT_LEFT | DT_TOP, kBlack);
}

}  // namespace bitmaps
