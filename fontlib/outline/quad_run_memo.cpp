/*
 * Looks runs up by hash and then by their points. A miss in Find opens an entry at the ends of the
 * point and curve pools; the curves recorded next fall to it, and Commit counts them and makes the
 * entry findable. A returned span points into the curve pool, so use it before recording more.
 */
#include "fontlib/outline/quad_run_memo.h"

#include <algorithm>

namespace fontlib {

namespace {

constexpr size_t kFirstSlots = 1024;

uint64_t HashOf(std::span<const POINT> points) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ points.size();
  for (const POINT& p : points) {
    // The cast to unsigned keeps a negative y from spreading its sign over x's half.
    const uint64_t word = (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

bool QUAD_RUN_MEMO::Holds(const Entry& e, uint64_t hash, std::span<const POINT> points) const {
  // Equal hashes do not prove equal runs, so the points are compared too.
  if (e.hash != hash || e.pointCount != points.size()) return false;
  const POINT* kept = points_.data() + e.pointsAt;
  return std::equal(points.begin(), points.end(), kept,
                    [](const POINT& a, const POINT& b) { return a.IsEqual(b); });
}

std::span<const CURVE> QUAD_RUN_MEMO::Find(std::span<const POINT> points) {
  if (pending_) {
    // The run begun last was never committed: what it recorded goes.
    const Entry& begun = entries_.back();
    // begun refers into entries_, so both pools are cut back before the entry is popped.
    points_.resize(begun.pointsAt);
    curves_.resize(begun.curvesAt);
    entries_.pop_back();
    pending_ = false;
  }
  const uint64_t hash = HashOf(points);
  if (!slots_.empty()) {
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask; slots_[s] >= 0; s = (s + 1) & mask) {
      const Entry& e = entries_[static_cast<size_t>(slots_[s])];
      if (Holds(e, hash, points)) return {curves_.data() + e.curvesAt, e.curveCount};
    }
  }
  entries_.push_back({hash, static_cast<uint32_t>(points_.size()),
                      static_cast<uint32_t>(points.size()), static_cast<uint32_t>(curves_.size()),
                      0});
  points_.insert(points_.end(), points.begin(), points.end());
  pending_ = true;
  return {};
}

void QUAD_RUN_MEMO::Commit() {
  if (!pending_) return;
  Entry& e = entries_.back();
  e.curveCount = static_cast<uint32_t>(curves_.size() - e.curvesAt);
  pending_ = false;
  // At least half the slots stay empty, which is what ends the probing in Find and Place. The
  // 513th entry takes 1024 slots to 2048, and all entries are placed anew because the mask
  // changes.
  if (2 * entries_.size() > slots_.size()) {
    slots_.assign(std::max(kFirstSlots, 2 * slots_.size()), -1);
    for (size_t i = 0; i < entries_.size(); ++i) Place(static_cast<int32_t>(i));
  } else {
    Place(static_cast<int32_t>(entries_.size() - 1));
  }
}

void QUAD_RUN_MEMO::Place(int32_t entry) {
  const size_t mask = slots_.size() - 1;
  size_t s = entries_[static_cast<size_t>(entry)].hash & mask;
  while (slots_[s] >= 0) s = (s + 1) & mask;
  slots_[s] = entry;
}

}  // namespace fontlib
