#include "geometry/engine/path_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_winding.h"

namespace {

// About this many segments share a band on average; the count of bands is bounded so that a
// path of very many segments does not make the index larger than the path.
constexpr size_t kSegmentsPerBand = 4;
constexpr size_t kMostBands = 512;

}  // namespace

BezPathIndex::BezPathIndex(const BezPath* path, double reach) : reach_(reach) {
  size_t segments = 0;
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    segments += static_cast<size_t>(std::max(c->segment_count, 0));
  }
  entries_.reserve(segments);
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first == nullptr) continue;
    const int32_t number = static_cast<int32_t>(contours_.size());
    contours_.push_back(c);
    BezPoint previous = c->first->end;
    for (const BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      Entry e{BezSegmentCurveFrom(previous, s), {}, number, false};
      BezCurveStraighten(&e.curve);
      e.box = BezCurveBox(e.curve);
      if (entries_.empty()) {
        low_ = e.box.min_y - reach;
        high_ = e.box.max_y + reach;
      }
      low_ = std::min(low_, e.box.min_y - reach);
      high_ = std::max(high_, e.box.max_y + reach);
      entries_.push_back(e);
    }
  }
  const size_t count = std::clamp<size_t>(entries_.size() / kSegmentsPerBand, 1, kMostBands);
  band_start_.assign(count + 1, 0);
  band_height_ = (high_ - low_) / static_cast<double>(count);
  if (!(band_height_ > 0.0)) band_height_ = 1.0;
  // Counted first, then filled: one array for all bands.
  for (const Entry& e : entries_) {
    for (size_t b = BandNumber(e.box.min_y - reach), last = BandNumber(e.box.max_y + reach);
         b <= last; ++b) {
      ++band_start_[b + 1];
    }
  }
  for (size_t b = 0; b < count; ++b) band_start_[b + 1] += band_start_[b];
  members_.resize(band_start_[count]);
  std::vector<size_t> fill(band_start_.begin(), band_start_.end() - 1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const BezBox& box = entries_[i].box;
    for (size_t b = BandNumber(box.min_y - reach), last = BandNumber(box.max_y + reach); b <= last;
         ++b) {
      members_[fill[b]++] = static_cast<int32_t>(i);
    }
  }
}

// The band of y, clamped to the first and last.
size_t BezPathIndex::BandNumber(double y) const {
  const double f = std::floor((y - low_) / band_height_);
  const size_t last = band_start_.size() - 2;
  if (!(f >= 0.0)) return 0;
  return f >= static_cast<double>(last) ? last : static_cast<size_t>(f);
}

BezPathIndex::Band BezPathIndex::BandOf(double y) const {
  if (!(y >= low_ && y <= high_)) return {nullptr, nullptr};
  const size_t b = BandNumber(y);
  return {members_.data() + band_start_[b], members_.data() + band_start_[b + 1]};
}

// Each contour's half crossings are added up and halved on their own, as the whole-path count
// does; a contour whose bounds do not hold the point counts nothing.
int16_t BezPathIndex::WindingWith(BezPoint p, Crossings count) const {
  const Band band = BandOf(p.y);
  int sum = 0;
  int32_t contour = -1;
  bool counted = false;
  int counter = 0;
  for (const int32_t* i = band.first; i != band.end; ++i) {
    const Entry& e = entries_[static_cast<size_t>(*i)];
    if (e.contour != contour) {
      sum += counter / 2;
      counter = 0;
      contour = e.contour;
      const BezBox& b = contours_[static_cast<size_t>(contour)]->bounds;
      counted = !(p.x < b.min_x || p.x > b.max_x || p.y < b.min_y || p.y > b.max_y);
    }
    if (counted) count(e.curve, p.x, p.y, &counter, 0);
  }
  sum += counter / 2;
  return static_cast<int16_t>(sum);
}

int16_t BezPathIndex::Winding(BezPoint p) const {
  return WindingWith(p, BezCurveCrossings);
}

int16_t BezPathIndex::WindingExact(BezPoint p) const {
  return WindingWith(p, BezCurveCrossingsExact);
}

// Calls `measure(entry)` for each segment of p's band whose box lies within *reach of p, in
// the path's order, until it answers false; `measure` may shrink *reach. A contour is passed
// over when its bounds lie beyond *reach when its first segment in the band is reached, as
// the whole-path search decides when it reaches the contour.
template <class Measure>
void BezPathIndex::ForSegmentsNear(BezPoint p, const double* reach, Measure measure) const {
  const Band band = BandOf(p.y);
  int32_t contour = -1;
  bool near = false;
  for (const int32_t* i = band.first; i != band.end; ++i) {
    const Entry& e = entries_[static_cast<size_t>(*i)];
    if (e.contour != contour) {
      contour = e.contour;
      near = !BezBoxBeyond(p, contours_[static_cast<size_t>(contour)]->bounds, *reach);
    }
    if (near && !BezBoxBeyond(p, e.box, *reach) && !measure(e)) return;
  }
}

double BezPathIndex::Distance(BezPoint p, double reach) const {
  double best = std::min(reach, reach_);
  ForSegmentsNear(p, &best, [&](const Entry& e) {
    best = BezCurveDistance(e.curve, p, best);
    return true;
  });
  return best;
}

bool BezPathIndex::ComesWithin(BezPoint p, double reach) const {
  const double r = std::min(reach, reach_);
  bool within = false;
  ForSegmentsNear(p, &r, [&](const Entry& e) {
    within = BezCurveComesWithin(e.curve, p, r);
    return !within;
  });
  return within;
}

namespace {

using CurveKey = std::array<uint64_t, 8>;

CurveKey KeyOf(const BezCurve& k) {
  return {std::bit_cast<uint64_t>(k.p0.x), std::bit_cast<uint64_t>(k.p0.y),
          std::bit_cast<uint64_t>(k.p1.x), std::bit_cast<uint64_t>(k.p1.y),
          std::bit_cast<uint64_t>(k.p2.x), std::bit_cast<uint64_t>(k.p2.y),
          std::bit_cast<uint64_t>(k.p3.x), std::bit_cast<uint64_t>(k.p3.y)};
}

}  // namespace

void BezPathIndex::MarkCurvesOf(const BezPathIndex& other) {
  std::vector<CurveKey> keys;
  keys.reserve(other.entries_.size());
  for (const Entry& e : other.entries_) keys.push_back(KeyOf(e.curve));
  std::sort(keys.begin(), keys.end());
  for (Entry& e : entries_) e.marked = std::binary_search(keys.begin(), keys.end(), KeyOf(e.curve));
}

bool BezPathIndex::ComesWithinUnmarked(BezPoint p, double reach) const {
  const double r = std::min(reach, reach_);
  bool within = false;
  ForSegmentsNear(p, &r, [&](const Entry& e) {
    within = !e.marked && BezCurveComesWithin(e.curve, p, r);
    return !within;
  });
  return within;
}
