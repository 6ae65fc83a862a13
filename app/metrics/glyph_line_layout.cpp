/*
 * Reads characters into LineGlyph records, places them along x and works out the scales for
 * zooming and fitting. WalkLine holds the placement rule once; LineOrigins, LineLength and
 * LineBounds each pass it a visitor, so they agree on where a glyph stands. Only LineGlyphsOfList
 * and FontPairKerning touch the document, and the rest is arithmetic on 16.16 values, widened to
 * 64 bits where sums or products could overflow.
 */
#include "app/metrics/glyph_line_layout.h"

#include <algorithm>

#include "model/document/characters.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"

namespace app::metrics {
namespace {

// What the first glyph moves right so that its ink does not start left of its origin.
Fixed Overhang(const LineGlyph& first) { return first.box.left < 0 ? -first.box.left : 0; }

// Walks the line calling `at(index, origin)` for every glyph until it answers false.
template <typename Visit>
void WalkLine(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning, Fixed start,
              Visit&& at) {
  // The running position is 64 bits wide and only the origin handed to the visitor is clamped, so
  // a very long line saturates instead of wrapping.
  int64_t x = start;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == 0) {
      // Starting from 0, a first glyph with its left edge at -30 and an advance of 500 stands at
      // 30; with a pair kerning of -20 the second stands at 510.
      x += Overhang(line[0]);
    } else if (use_kerning && kerning) {
      // The kerning is added before the visit, so it moves this glyph and all that follow. An
      // empty function is ruled out first, as calling one would throw.
      if (const std::optional<Fixed> pair = kerning(line[i - 1].code, line[i].code)) x += *pair;
    }
    if (!at(i, Fixed(std::clamp<int64_t>(x, kFixedMin, kFixedMax)))) return;
    x += line[i].advance;
  }
}

Fixed Saturate(int64_t v) { return Fixed(std::clamp<int64_t>(v, kFixedMin, kFixedMax)); }

}  // namespace

std::vector<Fixed> LineOrigins(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning,
                               Fixed start) {
  std::vector<Fixed> origins;
  origins.reserve(line.size());
  WalkLine(line, kerning, use_kerning, start, [&](size_t, Fixed x) {
    origins.push_back(x);
    return true;
  });
  return origins;
}

Fixed LineLength(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning, Fixed least) {
  int64_t end = 0;
  WalkLine(line, kerning, use_kerning, 0, [&](size_t i, Fixed x) {
    const LineGlyph& g = line[i];
    // Each visit overwrites the end, so the last glyph decides it. For two glyphs with advances of
    // 500, the second with its right edge at 560, the end is 1060 and the length 1100 with the
    // margin.
    end = int64_t(x) + (i + 1 == line.size() ? std::max(g.advance, g.box.right) : g.advance);
    return true;
  });
  return std::max(least, Saturate(end + kLineMargin));
}

Rect LineBounds(std::span<const LineGlyph> line, const PairKerning& kerning, bool use_kerning, Fixed limit,
                int32_t stop_index) {
  Rect box{0, 0, -1, -1};
  bool any = false;
  int64_t end = 0;
  WalkLine(line, kerning, use_kerning, 0, [&](size_t i, Fixed x) {
    const LineGlyph& g = line[i];
    // Tested before the limit. Clearing `any` keeps the block after the walk from replacing this
    // glyph's left and right with those of the whole line.
    if (int32_t(i) == stop_index) {
      box = {Saturate(int64_t(x) + g.box.left), g.box.top, Saturate(int64_t(x) + g.box.right), g.box.bottom};
      any = false;
      return false;
    }
    box.top = any ? std::min(box.top, g.box.top) : g.box.top;
    box.bottom = any ? std::max(box.bottom, g.box.bottom) : g.box.bottom;
    any = true;
    end = int64_t(x) + g.advance;
    // The glyph that crosses the limit still counts: with a limit of 1000 and advances of 600 the
    // walk stops after the second glyph and the right edge is 1200.
    return end < limit;
  });
  if (any) {
    box.left = 0;
    box.right = Saturate(end);
  }
  return box;
}

std::vector<LineGlyph> LineGlyphsOfList(ObjRef font, ObjRef list, bool vertical) {
  std::vector<LineGlyph> line;
  if (list == kNullObject) return line;
  const Fixed ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  const Fixed descent = font != kNullObject ? TagReal(font, kTagDescent) : 0;
  line.reserve(size_t(MListSize(list)));
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef glyph = MListAt(list, i);
    LineGlyph g;
    if (glyph == kNullObject) {
      // A null entry keeps its place with the default values, so an index into the result is also
      // an index into the list.
      line.push_back(g);
      continue;
    }
    g.code = TagLong(glyph, kTagCharNum);
    g.advance = vertical ? CharVertExtent(glyph) : TagReal(glyph, kTagWidth);
    Rect box;
    CharGetBBox(glyph, &box);
    g.empty = RectNormaliseEmpty(box);
    if (g.empty) {
      g.box = {0, -descent, g.advance, ascent};
    } else if (vertical) {
      // Turned by 90° about the glyph's vertical top: the top of the ink is the left.
      const Fixed top = CharVertTop(glyph);
      // With a vertical top of 800, a box from x 50 to 450 and y 0 to 700 becomes x 100 to 800 and
      // y 50 to 450.
      g.box = {top - box.bottom, box.left, top - box.top, box.right};
    } else {
      g.box = box;
    }
    line.push_back(g);
  }
  return line;
}

PairKerning FontPairKerning(ObjRef font, bool vertical) {
  const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
  const ObjRef table = font != kNullObject && TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
  // Answers an empty function, which WalkLine tests for before it calls.
  if (table == kNullObject) return {};
  // Pairs are looked up in the table on each call, not copied. An unknown pair gives no value, as
  // distinct from a known pair of zero.
  return [table](int32_t left, int32_t right) -> std::optional<Fixed> {
    if (!PairKnown(table, left, right)) return std::nullopt;
    return GetPair(table, left, right);
  };
}

Fixed MagnifyScale(int32_t menu_value, Fixed current) {
  if (menu_value >= 0 && menu_value <= 8) return kMagnifySteps[menu_value];
  // The next larger step is found from any scale, so 1.5 zooms in to 2 and out to 1. Past the last
  // step the scale stays at the limit, and other menu values leave it unchanged.
  if (menu_value == 10) {
    for (const Fixed step : kMagnifySteps) {
      if (step > current) return step;
    }
    return kMaximumScale;
  }
  if (menu_value == 11) {
    for (auto it = std::rbegin(kMagnifySteps); it != std::rend(kMagnifySteps); ++it) {
      if (*it < current) return *it;
    }
    return kMinimumScale;
  }
  return current;
}

int32_t MagnifyIndex(Fixed scale) {
  for (int32_t i = 0; i < 9; ++i) {
    if (kMagnifySteps[i] == scale) return i;
  }
  return -1;
}

Fixed WheelZoomScale(Fixed current, int32_t direction) {
  if (direction == 0) return current;
  // Only the sign of `direction` counts. Division truncates, so turning back may miss the old
  // scale: 65536 goes down to 43690 and up again to 65535, for which MagnifyIndex answers -1.
  const int64_t scaled = direction > 0 ? int64_t(current) * 3 / 2 : int64_t(current) * 2 / 3;
  return Fixed(std::clamp<int64_t>(scaled, kMinimumScale, kMaximumScale));
}

Fixed FitScale(const Rect& box, Fixed frame_width, Fixed frame_height) {
  // An extent of zero or less, as in the inverted box of an empty line, sets no bound and avoids a
  // division by zero. A box 1000 units wide in a frame of 600 gives 600 / 1200, a scale of 0.5.
  const int64_t width = int64_t(box.right) - box.left, height = int64_t(box.bottom) - box.top;
  int64_t scale = kMaximumScale;
  // A tenth on either side: the box grows by a fifth of each extent.
  if (height > 0) scale = std::min<int64_t>(scale, int64_t(frame_height) * 65536 / (height + height / 5));
  if (width > 0) scale = std::min<int64_t>(scale, int64_t(frame_width) * 65536 / (width + width / 5));
  return Fixed(std::clamp<int64_t>(scale, kMinimumScale, kMaximumScale));
}

Fixed ClampDelta(Fixed base, Fixed high, Fixed low, Fixed delta) {
  const int64_t moved = int64_t(base) + delta;
  // Answers the part of the way that is left: base 100, high 150 and delta 80 give 50. A base
  // already outside the range is brought back to its edge.
  if (moved < low) return Fixed(int64_t(low) - base);
  if (moved > high) return Fixed(int64_t(high) - base);
  return delta;
}

}  // namespace app::metrics
