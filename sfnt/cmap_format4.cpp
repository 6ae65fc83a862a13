// The format 4 segment optimiser. A run is a stretch of consecutive codes whose glyphs rise by
// exactly one: a delta segment carries it with an idDelta alone, without a glyph array. The
// optimiser splits the mapped codes at gaps and then peels off runs where they pay for a
// segment of their own (8 bytes of segment arrays against 2 bytes per glyph in an array).

#include <algorithm>
#include <cstddef>

#include "sfnt/cmap_format4.h"

namespace sfnt {
namespace {

constexpr uint32_t kLastCode = 0xFFFF;  // reserved for the closing segment
constexpr uint32_t kInnerRunMinimum = 8;
constexpr uint32_t kEdgeRunMinimum = 4;

bool Follows(const std::vector<uint16_t>& map, uint32_t code) {
  return static_cast<uint16_t>(map[code - 1] + 1) == map[code];
}

// Length of the run starting at `from`, inside [from, end).
uint32_t RunFrom(const std::vector<uint16_t>& map, uint32_t from, uint32_t end) {
  uint32_t k = 1;
  while (from + k < end && Follows(map, from + k)) ++k;
  return k;
}

// Length of the run ending at `end` − 1, at most `limit`.
uint32_t RunTo(const std::vector<uint16_t>& map, uint32_t start, uint32_t end, uint32_t limit) {
  uint32_t t = 1;
  while (t < limit && end - t > start && Follows(map, end - t)) ++t;
  return t;
}

CmapSegment Segment(uint32_t start, uint32_t length, bool delta) {
  CmapSegment s;
  s.start = start;
  s.length = length;
  s.delta = delta ? 1 : 0;
  return s;
}

}  // namespace

std::vector<CmapSegment> OptimiseFormat4Segments(const std::vector<uint16_t>& map) {
  std::vector<CmapSegment> gaps;
  const uint32_t size = std::min<uint32_t>(static_cast<uint32_t>(map.size()), kLastCode);
  // 1. Every maximal run of mapped codes becomes a segment.
  for (uint32_t c = 0; c < size;) {
    if (map[c] == 0) {
      ++c;
      continue;
    }
    uint32_t e = c;
    while (e < size && map[e] != 0) ++e;
    gaps.push_back(Segment(c, e - c, false));
    c = e;
  }
  // 2. Leading runs.
  std::vector<CmapSegment> leading;
  for (CmapSegment s : gaps) {
    for (;;) {
      if (s.length == 1) {
        s.delta = 1;
        leading.push_back(s);
        break;
      }
      const uint32_t k = RunFrom(map, s.start, s.start + s.length);
      if (k == s.length) {
        s.delta = 1;
        leading.push_back(s);
        break;
      }
      if (k < kEdgeRunMinimum) {
        s.leadingRun = k == 1 ? 0 : k;
        leading.push_back(s);
        break;
      }
      leading.push_back(Segment(s.start, k, true));
      s = Segment(s.start + k, s.length - k, false);
    }
  }
  // 3. Trailing runs, from the last segment to the first.
  std::vector<CmapSegment> trailing;
  for (auto it = leading.rbegin(); it != leading.rend(); ++it) {
    CmapSegment s = *it;
    if (s.delta || s.length < 2) {
      trailing.push_back(s);
      continue;
    }
    const uint32_t end = s.start + s.length;
    const uint32_t t = RunTo(map, s.start, end, s.length - s.leadingRun);
    if (t == s.length) {
      s.delta = 1;
      trailing.push_back(s);
    } else if (t + s.leadingRun == s.length && s.length > 3) {
      trailing.push_back(Segment(end - t, t, true));
      trailing.push_back(Segment(s.start, s.leadingRun, true));
    } else if (t >= kEdgeRunMinimum) {
      trailing.push_back(Segment(end - t, t, true));
      trailing.push_back(Segment(s.start, s.length - t, false));
    } else {
      trailing.push_back(s);
    }
  }
  // 4. Inner runs of eight codes or more that start before the segment's last eight codes.
  std::vector<CmapSegment> inner;
  for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) {
    CmapSegment s = *it;
    if (s.delta) {
      inner.push_back(s);
      continue;
    }
    s.leadingRun = 0;
    uint32_t end = s.start + s.length;
    uint32_t from = s.start;
    for (uint32_t p = s.start; p < end;) {
      const uint32_t r = RunFrom(map, p, end);
      if (r >= kInnerRunMinimum && end - p > kInnerRunMinimum) {
        if (p > from) inner.push_back(Segment(from, p - from, false));
        inner.push_back(Segment(p, r, true));
        from = p + r;
      }
      p += r;
    }
    if (end > from) inner.push_back(Segment(from, end - from, false));
  }
  // 5. Unmapped codes at the ends of a segment are trimmed; empty segments are dropped.
  std::vector<CmapSegment> result;
  for (CmapSegment s : inner) {
    while (s.length > 0 && map[s.start] == 0) ++s.start, --s.length;
    while (s.length > 0 && map[s.start + s.length - 1] == 0) --s.length;
    if (s.length > 0) result.push_back(s);
  }
  return result;
}

void WriteFormat4Body(bytes::Writer& w, const std::vector<uint16_t>& map) {
  const std::vector<CmapSegment> segments = OptimiseFormat4Segments(map);
  const auto n = static_cast<uint32_t>(segments.size());
  const uint32_t segCountX2 = 2 * (n + 1);
  uint32_t searchRange = 2, entrySelector = 0;
  for (uint32_t m = n + 1; m > 1; m /= 2) searchRange *= 2, ++entrySelector;
  // Values are written modulo 65,536: the caller refuses a body whose counts do not fit.
  w.U16(segCountX2 & 0xFFFF);
  w.U16(searchRange & 0xFFFF);
  w.U16(entrySelector);
  w.U16((segCountX2 - searchRange) & 0xFFFF);
  for (const CmapSegment& s : segments) w.U16(s.start + s.length - 1);
  w.U16(kLastCode);
  w.U16(0);
  for (const CmapSegment& s : segments) w.U16(s.start);
  w.U16(kLastCode);
  for (const CmapSegment& s : segments)
    w.U16(s.delta ? static_cast<uint16_t>(map[s.start] - s.start) : 0);
  w.U16(1);
  uint32_t arrayGlyphs = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const CmapSegment& s = segments[i];
    if (s.delta) {
      w.U16(0);
    } else {
      w.U16((2 * (n - i) + 2 + 2 * arrayGlyphs) & 0xFFFF);
      arrayGlyphs += s.length;
    }
  }
  w.U16(0);
  for (const CmapSegment& s : segments) {
    if (s.delta) continue;
    for (uint32_t c = s.start; c < s.start + s.length; ++c) w.U16(map[c]);
  }
}

}  // namespace sfnt
