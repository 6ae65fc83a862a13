#include "truetype/tt_export_iterator.h"

#include <algorithm>

namespace truetype {

namespace {
constexpr std::size_t kInitialRoom = 1000;
}  // namespace

TT_EXPORT_ITERATOR::TT_EXPORT_ITERATOR(TTGLYPH* target) : target_(target) { points_.reserve(kInitialRoom); }

void TT_EXPORT_ITERATOR::MoveTo(const fontlib::POINT& p, int) { Add(p.x, p.y, true); }

void TT_EXPORT_ITERATOR::QuadTo(const fontlib::SHORTSPLINE& q, int endsAtNode) {
  Add(q.p1.x / 2, q.p1.y / 2, false);
  if (endsAtNode) Add(q.p2.x / 2, q.p2.y / 2, true);
}

void TT_EXPORT_ITERATOR::CurveTo(const fontlib::CURVE& c) { Add(c.p3.x, c.p3.y, true); }

void TT_EXPORT_ITERATOR::LineTo(const fontlib::POINT& p) { Add(p.x, p.y, true); }

int TT_EXPORT_ITERATOR::Close() {
  // A path that comes back to its start by a line ends on its first point: the point is
  // written once.
  if (points_.size() > 1 && (points_.back().flags & kOnCurve) && points_.back().x == points_.front().x &&
      points_.back().y == points_.front().y)
    points_.pop_back();
  if (points_.size() >= 2) target_->AddContour(points_.data(), static_cast<int32_t>(points_.size()));
  points_.clear();
  return 0;
}

void TT_EXPORT_ITERATOR::Add(int32_t x, int32_t y, bool onCurve) {
  TTPoint p;
  TTNodeSet(p, static_cast<int16_t>(std::clamp(x, -32768, 32767)), static_cast<int16_t>(std::clamp(y, -32768, 32767)),
            onCurve);
  points_.push_back(p);
}

}  // namespace truetype
