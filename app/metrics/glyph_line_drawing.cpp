#include "app/metrics/glyph_line_drawing.h"

#include <cmath>

#include "app/bitmaps/glyph_preview_drawing.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"

namespace app::metrics {
namespace {

double Units(Fixed value) { return value / 65536.0; }

void VerticalLine(HDC dc, int x, int top, int bottom) {
  MoveToEx(dc, x, top, nullptr);
  LineTo(dc, x, bottom);
}

}  // namespace

LinePicture PictureOfList(ObjRef font, ObjRef list) {
  LinePicture picture;
  picture.line = LineGlyphsOfList(font, list, false);
  picture.ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  picture.descent = font != kNullObject ? std::abs(TagReal(font, kTagDescent)) : 0;
  const int32_t count = list != kNullObject ? MListSize(list) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const ObjRef glyph = MListAt(list, i);
    picture.glyphs.push_back(glyph != kNullObject ? bitmaps::PreviewGlyphOfCharacter(glyph) : bitmaps::PreviewGlyph{});
    picture.styles.push_back(glyph != kNullObject ? bitmaps::PreviewStyleOfCharacter(glyph) : bitmaps::PreviewStyle{});
  }
  return picture;
}

int DrawGlyphLine(HDC dc, const LinePicture& picture, std::span<const Fixed> origins, const LineView& view) {
  if (view.scale <= 0) return 0;
  const double s = view.scale;
  const int top = static_cast<int>(std::lround(view.baseline - s * Units(picture.ascent)));
  const int bottom = static_cast<int>(std::lround(view.baseline + s * Units(picture.descent)));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, RGB(160, 160, 160));
  MoveToEx(dc, 0, static_cast<int>(std::lround(view.baseline)), nullptr);
  LineTo(dc, view.width, static_cast<int>(std::lround(view.baseline)));
  int drawn = 0;
  const size_t count = std::min(picture.glyphs.size(), origins.size());
  for (size_t i = 0; i < count; ++i) {
    const LineGlyph& g = picture.line[i];
    const double x = view.left + s * Units(origins[i]);
    // Only glyphs whose ink or cell reaches into the view are drawn.
    const double ink_left = x + s * std::min(0.0, Units(g.box.left));
    const double ink_right = x + s * std::max(Units(g.advance), Units(g.box.right));
    if (ink_right < 0 || ink_left > view.width || g.empty) continue;
    bitmaps::DrawInRect rect{};
    const double shift = static_cast<int32_t>(i) == view.selected ? s * Units(view.selected_shift) : 0;
    rect.left = static_cast<int>(std::lround(x + shift));
    rect.top = top;
    rect.right = rect.left + std::max(2, static_cast<int>(std::lround(s * Units(g.advance))) + 1);
    rect.bottom = bottom + 1;
    bitmaps::DrawCharInRect(dc, picture.glyphs[i], picture.styles[i], rect);
    ++drawn;
  }
  if (view.selected >= 0 && static_cast<size_t>(view.selected) < count) {
    const size_t i = static_cast<size_t>(view.selected);
    const double x = view.left + s * Units(origins[i]);
    SetDCPenColor(dc, RGB(0, 0, 255));
    VerticalLine(dc, static_cast<int>(std::lround(x)), 0, view.height);
    const Fixed advance = view.selected_advance.value_or(picture.line[i].advance);
    VerticalLine(dc, static_cast<int>(std::lround(x + s * Units(advance))), 0, view.height);
  }
  SelectObject(dc, old_pen);
  return drawn;
}

}  // namespace app::metrics
