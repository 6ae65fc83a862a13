#include "fontlib/outline/quad_run_memo.h"

#include <algorithm>

namespace fontlib {

namespace {

uint64_t HashOf(std::span<const POINT> points) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ points.size();
  for (const POINT& p : points) {
    const uint64_t word = (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

bool QUAD_RUN_MEMO::Holds(const Entry& e, std::span<const POINT> points) const {
  if (e.pointCount != points.size()) return false;
  const POINT* kept = points_.data() + e.pointsAt;
  return std::equal(points.begin(), points.end(), kept,
                    [](const POINT& a, const POINT& b) { return a.IsEqual(b); });
}

std::span<const CURVE> QUAD_RUN_MEMO::Find(std::span<const POINT> points) {
  if (pending_) {
    // The run begun last was never committed: what it recorded goes.
    const Entry& begun = entries_.back();
    points_.resize(begun.pointsAt);
    curves_.resize(begun.curvesAt);
    entries_.pop_back();
    pending_ = false;
  }
  const uint64_t hash = HashOf(points);
  if (const auto found = first_.find(hash); found != first_.end()) {
    for (int32_t i = found->second; i >= 0; i = entries_[static_cast<size_t>(i)].next) {
      const Entry& e = entries_[static_cast<size_t>(i)];
      if (Holds(e, points)) return {curves_.data() + e.curvesAt, e.curveCount};
    }
  }
  entries_.push_back({static_cast<uint32_t>(points_.size()), static_cast<uint32_t>(points.size()),
                      static_cast<uint32_t>(curves_.size()), 0, -1});
  points_.insert(points_.end(), points.begin(), points.end());
  pendingHash_ = hash;
  pending_ = true;
  return {};
}

void QUAD_RUN_MEMO::Commit() {
  if (!pending_) return;
  Entry& e = entries_.back();
  e.curveCount = static_cast<uint32_t>(curves_.size() - e.curvesAt);
  const auto index = static_cast<int32_t>(entries_.size() - 1);
  const auto [slot, added] = first_.try_emplace(pendingHash_, index);
  if (!added) {
    e.next = slot->second;
    slot->second = index;
  }
  pending_ = false;
}

}  // namespace fontlib
