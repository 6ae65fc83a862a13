/*
 * Compares each on-curve point of a glyph with its neighbours on the same contour and records
 * turns and nearly straight sides as flag bits, then removes on-curve points that sit midway
 * between two controls. Marking has to run first, because the marks tell the removal which points
 * to keep. The removal also moves the contour ends, the context's point count and the bounding
 * box, so these stay in step with the point array.
 */
#include "model/truetype/glyph_marks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/truetype/glyph_objects.h"

namespace {

int SignOf(int32_t v) {
  return (v > 0) - (v < 0);
}

// The contours of a glyph as first and last point indices.
struct ContourRange {
  int32_t first, last;
  // The second remainder handles steps before the contour, since -1 % 4 is -1 in C++. On points 4
  // to 7, Wrap(3) gives 4 + (-1 + 4) % 4 = 7.
  int32_t Wrap(int32_t k) const {
    const int32_t length = last - first + 1;
    return first + (((k - first) % length) + length) % length;
  }
};

std::vector<ContourRange> Contours(ObjRef glyph) {
  std::vector<ContourRange> contours;
  const int32_t n = GlyphPointCount(glyph);
  int32_t first = 0;
  for (int32_t c = 0; c < GetGlyphInfo(glyph).contours; ++c) {
    int16_t end = 0;
    // Stopping at the first bad end keeps each range non-empty and inside the point array, so
    // callers index without checks.
    if (!GetNdxEndPt(glyph, c, end) || end < first || end >= n) break;
    contours.push_back({first, end});
    first = end + 1;
  }
  return contours;
}

std::vector<GlyphPointRecord> Points(ObjRef glyph) {
  std::vector<GlyphPointRecord> points(size_t(GlyphPointCount(glyph)));
  for (size_t i = 0; i < points.size(); ++i) GetGlyphPoint(glyph, int32_t(i), points[i]);
  return points;
}

// Marks from one straight neighbour: nearly vertical or nearly horizontal.
uint16_t StraightMarks(const GlyphPointRecord& k, const GlyphPointRecord& p) {
  const int32_t dx = std::abs(k.x - p.x), dy = std::abs(k.y - p.y);
  uint16_t marks = 0;
  // One side must be at least 16 times the other: dx 2 with dy 32 marks, dy 31 does not.
  // Coincident points get both marks.
  if ((dy >> 4) >= dx) marks |= kMarkNearlyVertical;
  if ((dx >> 4) >= dy) marks |= kMarkNearlyHorizontal;
  return marks;
}

}  // namespace

void GlyphMarkPoints(ObjRef glyph, TrueTypeGlyphContext&) {
  std::vector<GlyphPointRecord> points = Points(glyph);
  for (const ContourRange& c : Contours(glyph)) {
    for (int32_t k = c.first; k <= c.last; ++k) {
      GlyphPointRecord& pk = points[size_t(k)];
      if (!(pk.flags & 1)) continue;
      uint16_t marks = 0;
      int32_t p = c.Wrap(k - 1), n = c.Wrap(k + 1);
      // Next to a control, the direction is taken from the point beyond it, on the curve or not.
      if (points[size_t(p)].flags & 1)
        marks |= StraightMarks(pk, points[size_t(p)]);
      else
        p = c.Wrap(k - 2);
      if (points[size_t(n)].flags & 1)
        marks |= StraightMarks(pk, points[size_t(n)]);
      else
        n = c.Wrap(k + 2);
      const GlyphPointRecord &pp = points[size_t(p)], &pn = points[size_t(n)];
      const int sx1 = SignOf(pk.x - pp.x), sx2 = SignOf(pn.x - pk.x);
      const int sy1 = SignOf(pk.y - pp.y), sy2 = SignOf(pn.y - pk.y);
      // A change to or from zero counts too, so a horizontal run that turns straight up is a turn
      // in x.
      if (sx1 != sx2) {
        if (sy1 == 1 || sy2 == 1) marks |= kMarkXTurnRising;
        if (sy1 == -1 || sy2 == -1) marks |= kMarkXTurnFalling;
      }
      if (sy1 != sy2) {
        if (sx1 == 1 || sx2 == 1) marks |= kMarkYTurnRight;
        if (sx1 == -1 || sx2 == -1) marks |= kMarkYTurnLeft;
      }
      pk.flags |= marks;
      PutGlyphPoint(glyph, k, &pk.flags, nullptr, nullptr);
    }
  }
}

void GlyphDropImpliedPoints(ObjRef glyph, TrueTypeGlyphContext& context) {
  std::vector<GlyphPointRecord> points = Points(glyph);
  for (const ContourRange& c : Contours(glyph)) {
    for (int32_t k = c.first; k <= c.last; ++k) {
      GlyphPointRecord& pk = points[size_t(k)];
      if (!(pk.flags & 1) || (pk.flags & kMarksKeepingAPoint)) continue;
      const GlyphPointRecord &a = points[size_t(c.Wrap(k - 1))], &b = points[size_t(c.Wrap(k + 1))];
      if ((a.flags & 1) || (b.flags & 1)) continue;
      // Halving rounds down, hence the slack of one unit: controls at 10 and 15 give 12, and 11 to
      // 13 pass.
      if (std::abs(pk.x - ((a.x + b.x) >> 1)) <= 1 && std::abs(pk.y - ((a.y + b.y) >> 1)) <= 1) {
        pk.flags |= kMarkImplied;
        PutGlyphPoint(glyph, k, &pk.flags, nullptr, nullptr);
      }
    }
  }
  GlyphInfo info = GetGlyphInfo(glyph);
  GlyphInfo box{info.contours, 0x7FFF, 0x7FFF, -0x8000, -0x8000};
  const ObjRef array = GlyphPointsOf(glyph);
  // The index stays put after a removal, because the next point has slid into its place.
  for (int32_t i = 0; i < GlyphPointCount(glyph);) {
    GlyphPointRecord p;
    GetGlyphPoint(glyph, i, p);
    if (p.flags & kMarkImplied) {
      RemoveGlyphPoints(array, i, 1);
      for (int32_t c = 0; c < info.contours; ++c) {
        int16_t end = 0;
        if (GetNdxEndPt(glyph, c, end) && end >= i) SetNdxEndPt(glyph, c, static_cast<int16_t>(end - 1));
      }
      --context.point_count;
      continue;
    }
    box.x_min = std::min(box.x_min, p.x);
    box.y_min = std::min(box.y_min, p.y);
    box.x_max = std::max(box.x_max, p.x);
    box.y_max = std::max(box.y_max, p.y);
    ++i;
  }
  SetGlyphInfo(glyph, box);
}
