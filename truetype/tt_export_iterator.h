// The contour visitor that fills a TrueType glyph from the walk of a library glyph's contours:
// the points reported between two closes become one contour of the glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/outline/contour_iterator.h"
#include "truetype/tt_glyph.h"

namespace truetype {

// Quadratic runs arrive with doubled coordinates and are halved (toward zero); cubic curves
// were converted before, so only their end points remain. A contour of fewer than two points
// is left out.
class TT_EXPORT_ITERATOR : public fontlib::CONTOUR_ITERATOR {
 public:
  explicit TT_EXPORT_ITERATOR(TTGLYPH* target);
  void Begin() override {}
  void MoveTo(const fontlib::POINT& p, int) override;
  void QuadTo(const fontlib::SHORTSPLINE& q, int endsAtNode) override;
  void CurveTo(const fontlib::CURVE& c) override;
  void LineSegment(const fontlib::VECTOR&) override {}
  void LineTo(const fontlib::POINT& p) override;
  int Close() override;
  int End() override { return 0; }

 private:
  void Add(int32_t x, int32_t y, bool onCurve);
  TTGLYPH* target_;
  std::vector<TTPoint> points_;
};

}  // namespace truetype
