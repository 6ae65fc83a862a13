// The walk that places the glyphs of the metrics window's line: each origin is the one before
// plus that glyph's advance and, when kerning is applied, the kerning of the pair it forms with
// the glyph before; the first glyph moves right by the part of its ink left of its origin. The
// same walk serves drawing, the view's length, the tool's hit tests, magnification and fit.
// Also the magnification steps of the line and the clamp of the tool's drag distances.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::metrics {

inline constexpr Fixed kLineStart = 20 * 65536;   // x of the first glyph's origin
inline constexpr Fixed kLineMargin = 40 * 65536;  // added to the line's length for the view

// One glyph of the line as the walk sees it. The box is in line coordinates before the origin
// is added (in vertical mode already turned by 90°): left and right in x, `top` the lowest y
// and `bottom` the highest (the runtime's rectangles are y-up). An empty glyph carries the box
// (0, -descent, advance, ascent) and `empty` set.
struct LineGlyph {
  int32_t code = -1;
  Fixed advance = 0;
  Rect box{};
  bool empty = false;
};

// The kerning of a pair when the dictionary knows it.
using PairKerning = std::function<std::optional<Fixed>(int32_t left, int32_t right)>;

// The origin x of every glyph, the first at `start`.
std::vector<Fixed> LineOrigins(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning,
                               Fixed start = kLineStart);

// The view's width for the line: the margin, the first glyph's overhang, every advance (the last
// glyph's at least its box's right edge), every applied pair's kerning; at least `least`.
Fixed LineLength(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning, Fixed least);

// The box of the line walked from x = 0 up to `limit`, or of the glyph at `stop_index` placed at
// its origin when the walk reaches it; bottom and top span the boxes met. Empty line: the
// inverted empty box.
Rect LineBounds(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning, Fixed limit,
                int32_t stop_index);

// The glyphs of an MList of characters as the walk sees them (advance: `width`, or the vertical
// extent in vertical mode, empty boxes as the struct says).
std::vector<LineGlyph> LineGlyphsOfList(ObjRef font, ObjRef list, bool vertical);
// The pair kerning of the font's dictionary for the mode (`vertKernPairs` or `kernPairs`); a
// font without one knows no pair.
PairKerning FontPairKerning(ObjRef font, bool vertical);

// The nine magnification steps of the line (16.16 scales 0.5 to 128) and the menu's values:
// 0-8 a step, 10 zoom in, 11 zoom out.
inline constexpr Fixed kMagnifySteps[9] = {32768, 65536, 2 * 65536, 4 * 65536, 8 * 65536,
                                           16 * 65536, 32 * 65536, 64 * 65536, 128 * 65536};
inline constexpr Fixed kMinimumScale = 32768, kMaximumScale = 128 * 65536;
Fixed MagnifyScale(int32_t menu_value, Fixed current);
// The menu value of a scale: 0 to 8 for a step, -1 for any other scale.
int32_t MagnifyIndex(Fixed scale);
// The scale after a wheel turn of `direction` notches (current × or ÷ 1.5, clamped).
Fixed WheelZoomScale(Fixed current, int32_t direction);
// The scale that fits the box into a frame (each side grown by a tenth), at least 0.5.
Fixed FitScale(const Rect& box, Fixed frame_width, Fixed frame_height);

// The tool's drag distance kept so that base + delta stays within [low, high].
Fixed ClampDelta(Fixed base, Fixed high, Fixed low, Fixed delta);

}  // namespace app::metrics
