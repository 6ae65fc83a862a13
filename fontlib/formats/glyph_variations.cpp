#include "fontlib/formats/glyph_variations.h"

#include <algorithm>
#include <cmath>

#include "bytes/reader.h"

namespace fontlib {

namespace {

constexpr uint32_t kHeaderSize = 20;
constexpr uint16_t kLongOffsets = 0x0001;
constexpr uint16_t kSharedPointNumbers = 0x8000;
constexpr uint16_t kTupleCountMask = 0x0FFF;
constexpr uint16_t kEmbeddedPeak = 0x8000;
constexpr uint16_t kIntermediateRegion = 0x4000;
constexpr uint16_t kPrivatePointNumbers = 0x2000;
constexpr uint16_t kTupleIndexMask = 0x0FFF;
constexpr uint8_t kPointsAreWords = 0x80;
constexpr uint8_t kPointRunMask = 0x7F;
constexpr uint8_t kDeltasAreZero = 0x80;
constexpr uint8_t kDeltasAreWords = 0x40;
constexpr uint8_t kDeltaRunMask = 0x3F;
constexpr int32_t kPhantomPoints = 4;

double F2Dot14(int16_t value) { return value / 16384.0; }

}  // namespace

bool ReadPackedPointNumbers(bytes::Reader& r, size_t pointCount, std::vector<uint32_t>* points, bool* all) {
  points->clear();
  // One byte, or with its high bit set, a 15-bit big-endian count over two bytes.
  const size_t start = r.pos();
  uint32_t count = r.U8();
  if ((count & 0x80) && r.Seek(start)) count = r.U16() & 0x7FFFu;
  *all = count == 0;
  uint32_t number = 0;
  while (points->size() < count && r.ok()) {
    const uint8_t control = r.U8();
    const uint32_t run = (control & kPointRunMask) + 1u;
    for (uint32_t k = 0; k < run && points->size() < count && r.ok(); ++k) {
      number += (control & kPointsAreWords) ? r.U16() : r.U8();
      points->push_back(number);
    }
  }
  // Numbers past the glyph's points name nothing.
  std::erase_if(*points, [&](uint32_t p) { return p >= pointCount; });
  return r.ok();
}

bool ReadPackedDeltas(bytes::Reader& r, size_t count, std::vector<double>* out) {
  out->clear();
  while (out->size() < count && r.ok()) {
    const uint8_t control = r.U8();
    const uint32_t run = (control & kDeltaRunMask) + 1u;
    const bool zero = (control & kDeltasAreZero) && !(control & kDeltasAreWords);
    const bool longs = (control & kDeltasAreZero) && (control & kDeltasAreWords);
    for (uint32_t k = 0; k < run && out->size() < count && r.ok(); ++k) {
      int32_t value = 0;
      if (longs) {
        value = r.I32();
      } else if (!zero) {
        value = (control & kDeltasAreWords) ? r.I16() : r.I8();
      }
      out->push_back(value);
    }
  }
  return r.ok() && out->size() == count;
}

namespace {

// How much of a variation applies at the location: the product over the axes of the distance
// towards the peak, 0 outside the region.
double Scalar(std::span<const double> location, std::span<const double> peak, std::span<const double> start,
              std::span<const double> end, bool intermediate) {
  double scalar = 1.0;
  for (size_t a = 0; a < peak.size(); ++a) {
    const double p = peak[a], v = a < location.size() ? location[a] : 0.0;
    if (p == 0.0 || v == p) continue;
    if (intermediate) {
      const double s = start[a], e = end[a];
      // A malformed region does not restrict the axis.
      if (s > p || p > e || (s < 0.0 && e > 0.0)) continue;
      if (v < s || v > e) return 0.0;
      scalar *= v < p ? (v - s) / (p - s) : (e - v) / (e - p);
    } else {
      if (v == 0.0 || v < std::min(0.0, p) || v > std::max(0.0, p)) return 0.0;
      scalar *= v / p;
    }
  }
  return scalar;
}

// Offsets of the points a variation leaves out, in one coordinate of one contour: a point
// between two named points (in contour order) gets the offset of its position between
// theirs, one outside their range the offset of the nearer one.
void InferContour(std::span<const int32_t> coords, std::vector<double>& deltas, const std::vector<bool>& named,
                  uint32_t first, uint32_t last) {
  std::vector<uint32_t> given;
  for (uint32_t p = first; p <= last; ++p) {
    if (named[p]) given.push_back(p);
  }
  if (given.empty()) return;  // the whole contour stays
  if (given.size() == 1) {
    for (uint32_t p = first; p <= last; ++p) deltas[p] = deltas[given[0]];
    return;
  }
  for (size_t k = 0; k < given.size(); ++k) {
    const uint32_t a = given[k], b = given[(k + 1) % given.size()];
    const double ca = coords[a], cb = coords[b], da = deltas[a], db = deltas[b];
    for (uint32_t p = a == last ? first : a + 1; p != b; p = p == last ? first : p + 1) {
      const double c = coords[p];
      if (ca == cb) {
        deltas[p] = da == db ? da : 0.0;
      } else {
        const double low = std::min(ca, cb), high = std::max(ca, cb);
        const double dLow = ca < cb ? da : db, dHigh = ca < cb ? db : da;
        if (c <= low) {
          deltas[p] = dLow;
        } else if (c >= high) {
          deltas[p] = dHigh;
        } else {
          deltas[p] = dLow + (c - low) * (dHigh - dLow) / (high - low);
        }
      }
    }
  }
}

}  // namespace

bool GlyphVariations::Init(std::span<const uint8_t> gvar, int32_t axisCount) {
  table_ = {};
  bytes::Reader r(gvar);
  r.U16();  // major version
  r.U16();
  const uint16_t axes = r.U16();
  sharedTupleCount_ = r.U16();
  sharedTuples_ = r.U32();
  glyphCount_ = r.U16();
  longOffsets_ = (r.U16() & kLongOffsets) != 0;
  dataStart_ = r.U32();
  if (!r.ok() || axes != axisCount || axes == 0) return false;
  if (!r.Contains(sharedTuples_, uint64_t{sharedTupleCount_} * axes * 2)) return false;
  if (!r.Contains(kHeaderSize, (uint64_t{glyphCount_} + 1) * (longOffsets_ ? 4 : 2))) return false;
  axes_ = axes;
  table_ = gvar;
  // Every glyph's data may be visited once per master; beyond that, work proportional to the
  // table's bytes.
  budget_ = int64_t{64} * static_cast<int64_t>(gvar.size()) + (int64_t{1} << 22);
  return true;
}

std::span<const uint8_t> GlyphVariations::DataOf(uint32_t glyph) const {
  if (glyph >= glyphCount_) return {};
  bytes::Reader r(table_);
  const unsigned width = longOffsets_ ? 4 : 2;
  r.Seek(kHeaderSize + uint64_t{glyph} * width);
  const uint64_t scale = longOffsets_ ? 1 : 2;
  const uint64_t from = r.UBig(width) * scale, to = r.UBig(width) * scale;
  if (!r.ok() || to <= from || !r.Contains(uint64_t{dataStart_} + from, to - from)) return {};
  return table_.subspan(static_cast<size_t>(dataStart_ + from), static_cast<size_t>(to - from));
}

bool GlyphVariations::Compute(uint32_t glyph, std::span<const double> location, std::span<const int32_t> x,
                              std::span<const int32_t> y, std::span<const uint16_t> endPoints, Offsets* out) const {
  const size_t n = x.size();
  out->x.assign(n, 0.0);
  out->y.assign(n, 0.0);
  const std::span<const uint8_t> data = DataOf(glyph);
  if (data.empty() || y.size() != n) return false;
  bytes::Reader header(data);
  const uint16_t tupleWord = header.U16();
  const uint16_t dataOffset = header.U16();
  bytes::Reader serialized(data);
  if (!serialized.Seek(dataOffset)) return false;
  std::vector<uint32_t> shared, privatePoints;
  bool sharedAll = true, privateAll = true;
  if ((tupleWord & kSharedPointNumbers) && !ReadPackedPointNumbers(serialized, n, &shared, &sharedAll)) return false;

  std::vector<double> peak(static_cast<size_t>(axes_)), start(peak.size()), end(peak.size());
  std::vector<double> dx, dy, tx(n), ty(n);
  std::vector<bool> named(n);
  bool varied = false;
  for (uint32_t t = 0; t < (tupleWord & kTupleCountMask); ++t) {
    const uint16_t size = header.U16();
    const uint16_t index = header.U16();
    if (index & kEmbeddedPeak) {
      for (double& v : peak) v = F2Dot14(header.I16());
    } else {
      bytes::Reader tuples(table_);
      if (static_cast<uint32_t>(index & kTupleIndexMask) >= sharedTupleCount_) return false;
      tuples.Seek(sharedTuples_ + static_cast<uint64_t>(index & kTupleIndexMask) * static_cast<uint64_t>(axes_) * 2);
      for (double& v : peak) v = F2Dot14(tuples.I16());
    }
    const bool intermediate = (index & kIntermediateRegion) != 0;
    if (intermediate) {
      for (double& v : start) v = F2Dot14(header.I16());
      for (double& v : end) v = F2Dot14(header.I16());
    }
    if (!header.ok()) return false;
    const size_t here = serialized.pos();
    if (!serialized.Skip(size)) return false;
    const double scalar = Scalar(location, peak, start, end, intermediate);
    if (scalar == 0.0) continue;
    // The work of one variation grows with the glyph's points; the budget bounds the sum.
    budget_ -= static_cast<int64_t>(n) + size;
    if (budget_ < 0) return false;
    bytes::Reader body(data.subspan(here, size));
    const std::vector<uint32_t>* points = &shared;
    bool all = sharedAll;
    if (index & kPrivatePointNumbers) {
      if (!ReadPackedPointNumbers(body, n, &privatePoints, &privateAll)) return false;
      points = &privatePoints;
      all = privateAll;
    }
    const size_t count = all ? n : points->size();
    if (!ReadPackedDeltas(body, count, &dx) || !ReadPackedDeltas(body, count, &dy)) return false;
    if (all) {
      for (size_t p = 0; p < n; ++p) {
        out->x[p] += scalar * dx[p];
        out->y[p] += scalar * dy[p];
      }
      varied = true;
      continue;
    }
    std::fill(tx.begin(), tx.end(), 0.0);
    std::fill(ty.begin(), ty.end(), 0.0);
    std::fill(named.begin(), named.end(), false);
    for (size_t k = 0; k < count; ++k) {
      const uint32_t p = (*points)[k];
      tx[p] = dx[k];
      ty[p] = dy[k];
      named[p] = true;
    }
    uint32_t first = 0;
    for (uint16_t last : endPoints) {
      if (last < first || size_t{last} + kPhantomPoints >= n) break;
      InferContour(x, tx, named, first, last);
      InferContour(y, ty, named, first, last);
      first = last + 1u;
    }
    for (size_t p = 0; p < n; ++p) {
      out->x[p] += scalar * tx[p];
      out->y[p] += scalar * ty[p];
    }
    varied = true;
  }
  return varied;
}

}  // namespace fontlib
