#include "model/bitmaps/mono_bitmap.h"

#include <algorithm>
#include <cstdlib>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace bitmaps {
namespace {

// FixedRound of a difference that may not fit 32 bits: halves away from zero.
int64_t RoundWide(int64_t v) {
  return v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16);
}

// `edge` moved by whole pixels, kept within the coordinate range: stored bounds can lie at its
// ends, where the sum would not fit.
Fixed PixelEdge(Fixed edge, int64_t pixels) {
  return static_cast<Fixed>(std::clamp<int64_t>(int64_t{edge} + pixels * kWhole, INT32_MIN, kFixedMax));
}

Fixed Min(Fixed a, Fixed b) { return a < b ? a : b; }
Fixed Max(Fixed a, Fixed b) { return a > b ? a : b; }

void ApplyMask(uint8_t& byte, uint8_t mask, int mode) {
  switch (mode) {
    case 0:
    case kModeSet: byte |= mask; break;
    case kModeInvert: byte ^= mask; break;
    case kModeClear: byte &= static_cast<uint8_t>(~mask); break;
    default: break;
  }
}

}  // namespace

int RowBytesForSpan(int32_t span) { return 2 * ((span + 16) / 16); }

void CopyColumns(const uint8_t* from, int from_bytes, uint8_t* to, int dx, int first, int end) {
  const int shift = ((-dx) % 8 + 8) % 8;
  const auto byte = [&](int i) -> unsigned { return i >= 0 && i < from_bytes ? from[i] : 0u; };
  const int b_first = first / 8, b_last = (end - 1) / 8;
  const int q_first = (8 * b_first - dx - shift) / 8;  // exact: the numerator is a multiple of 8
  // Byte b of `to` takes bytes q and q + 1 of `from`, q = b - b_first + q_first.
  const auto copy = [&](int b) {
    const int q = b - b_first + q_first;
    unsigned v = (byte(q) << 8 | byte(q + 1)) >> (8 - shift);
    if (b == b_first || b == b_last) {
      const int lo = std::max(first - 8 * b, 0), hi = std::min(end - 8 * b, 8);
      v &= (0xFFu >> lo) & (0xFFu << (8 - hi));
    }
    to[b] |= static_cast<uint8_t>(v);
  };
  // Between the end bytes, where both source bytes lie inside `from`, no test is needed: a
  // whole row is copied mostly so.
  const int inner_first = std::max(b_first + 1, b_first - q_first);
  const int inner_last = std::min(b_last - 1, b_first - q_first + from_bytes - 2);
  int b = b_first;
  for (; b <= b_last && b < inner_first; ++b) copy(b);
  // Eight bytes at a time while the byte after their last source byte lies inside `from` too.
  for (; b + 7 <= inner_last; b += 8) {
    const int q = b - b_first + q_first;
    const uint64_t shifted = bytes::LoadU64(from + q) << shift | unsigned{from[q + 8]} >> (8 - shift);
    bytes::StoreU64(to + b, bytes::LoadU64(to + b) | shifted);
  }
  for (; b <= inner_last; ++b) {
    const int q = b - b_first + q_first;
    to[b] |= static_cast<uint8_t>((unsigned{from[q]} << 8 | from[q + 1]) >> (8 - shift));
  }
  for (; b <= b_last; ++b) copy(b);
}


int MonoBitmap::Columns() const { return rows_ == 0 ? 0 : static_cast<int>(RoundWide(int64_t{bounds_.right} - bounds_.left)) + 1; }

void MonoBitmap::SetBounds(const GlyphRect* bounds) {
  if (bounds == nullptr || bounds->IsEmpty()) {
    bounds_ = kEmptyBounds;
    row_bytes_ = rows_ = 0;
    bits_.clear();
    return;
  }
  const int64_t span = RoundWide(int64_t{bounds->right} - bounds->left);
  const int64_t rows = RoundWide(int64_t{bounds->top} - bounds->bottom) + 1;
  bounds_ = *bounds;
  row_bytes_ = RowBytesForSpan(static_cast<int32_t>(span));
  rows_ = static_cast<int>(rows);
  bits_.assign(static_cast<size_t>(row_bytes_) * rows_, 0);
}

GlyphRect MonoBitmap::BBoxOf(const GlyphRect& bounds, bool inclusive) {
  GlyphRect r = bounds;
  if (!inclusive) {
    // The edge past the last pixel.
    r.right = PixelEdge(r.right, 1);
    r.top = PixelEdge(r.top, 1);
  }
  return r;
}

bool MonoBitmap::At(int32_t x, int32_t y) const {
  if (rows_ == 0) return false;
  const int64_t c = int64_t{x} - LeftPixel(), r = int64_t{TopPixel()} - y;
  if (c < 0 || r < 0 || c >= Columns() || r >= rows_) return false;
  return (Row(static_cast<int>(r))[c / 8] & (0x80 >> (c % 8))) != 0;
}

void MonoBitmap::Resize(const GlyphRect& bounds) {
  MonoBitmap old = std::move(*this);
  SetBounds(&bounds);
  if (old.rows_ == 0 || rows_ == 0) return;
  // The overlap copied row by row a byte at a time: new column c holds old column c - dx, and
  // the columns that come from the old bitmap are [first, end).
  const int dx = old.LeftPixel() - LeftPixel();
  const int dy = TopPixel() - old.TopPixel();
  const int first = std::max(0, dx), end = std::min(Columns(), old.Columns() + dx);
  if (first >= end) return;
  for (int r = 0; r < old.rows_; ++r) {
    const int nr = r + dy;
    if (nr < 0 || nr >= rows_) continue;
    CopyColumns(old.Row(r), old.row_bytes_, Row(nr), dx, first, end);
  }
}

void MonoBitmap::ExtendToInclude(Fixed ax, Fixed ay, Fixed bx, Fixed by) {
  GlyphRect r;
  if (bounds_.IsEmpty()) {
    r = {Min(ax, bx), Min(ay, by), Max(ax, bx), Max(ay, by)};
  } else {
    r = bounds_;
    r.left = Min(r.left, Min(ax, bx));
    r.bottom = Min(r.bottom, Min(ay, by));
    r.right = Max(r.right, Max(ax, bx));
    r.top = Max(r.top, Max(ay, by));
  }
  if (!(r == bounds_)) Resize(r);
}

bool MonoBitmap::IsAllClear() const {
  return std::all_of(bits_.begin(), bits_.end(), [](uint8_t b) { return b == 0; });
}

void MonoBitmap::Invert() {
  for (uint8_t& b : bits_) b = static_cast<uint8_t>(~b);
}

void MonoBitmap::ApplyBit(uint64_t bit, int mode) {
  ApplyMask(bits_[bit / 8], static_cast<uint8_t>(0x80 >> (bit % 8)), mode);
}

void MonoBitmap::ApplyRun(int r, int c0, int c1, int mode) {
  if (mode < 0 || mode > 3) return;
  uint8_t* row = Row(r);
  const int b0 = c0 / 8, b1 = c1 / 8;
  const uint8_t first = static_cast<uint8_t>(0xFF >> (c0 % 8));
  const uint8_t last = static_cast<uint8_t>(0xFF << (7 - c1 % 8));
  if (b0 == b1) {
    ApplyMask(row[b0], first & last, mode);
    return;
  }
  ApplyMask(row[b0], first, mode);
  for (int b = b0 + 1; b < b1; ++b) ApplyMask(row[b], 0xFF, mode);
  ApplyMask(row[b1], last, mode);
}

void MonoBitmap::Pixel(Fixed x, Fixed y, int mode) {
  ExtendToInclude(x, y, x, y);
  const int c = FixedRound(x - bounds_.left), r = FixedRound(bounds_.top - y);
  ApplyRun(r, c, c, mode);
}

void MonoBitmap::HLine(Fixed x, Fixed y, Fixed length, int mode) {
  if (length == 0) return;
  const Fixed s = length > 0 ? kWhole : -kWhole;
  const Fixed end = x + length - s;
  ExtendToInclude(x, y, end, y);
  const int c0 = FixedRound(x - bounds_.left), c1 = FixedRound(end - bounds_.left);
  ApplyRun(FixedRound(bounds_.top - y), std::min(c0, c1), std::max(c0, c1), mode);
}

void MonoBitmap::VLine(Fixed x, Fixed y, Fixed length, int mode) {
  if (length == 0) return;
  const Fixed s = length > 0 ? kWhole : -kWhole;
  const Fixed end = y + length - s;
  ExtendToInclude(x, y, x, end);
  const int c = FixedRound(x - bounds_.left);
  const int r0 = FixedRound(bounds_.top - y), r1 = FixedRound(bounds_.top - end);
  for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) ApplyRun(r, c, c, mode);
}

void MonoBitmap::Line(Fixed x1, Fixed y1, Fixed x2, Fixed y2, int mode) {
  ExtendToInclude(x1, y1, x2, y2);
  const int32_t dx = std::abs(x1 - x2) >> 16, dy = std::abs(y1 - y2) >> 16;
  if (dx == 0 && dy == 0) return Pixel(x1, y1, mode);
  if (dx == 0) return VLine(x1, y1, y2 - y1 + (y2 >= y1 ? kWhole : -kWhole), mode);
  if (dy == 0) return HLine(x1, y1, x2 - x1 + (x2 >= x1 ? kWhole : -kWhole), mode);
  // Bresenham along the major axis from the end with the smaller major coordinate; the
  // minor coordinate steps by sigma, which follows the sign of the slope.
  const bool rising = (y2 - y1 > 0) == (x2 - x1 > 0);
  const Fixed sigma = rising ? kWhole : -kWhole;
  const bool steep = dy >= dx;
  const int32_t major_d = steep ? dy : dx, minor_d = steep ? dx : dy;
  const bool first_is_low = steep ? y1 <= y2 : x1 <= x2;
  Fixed x = first_is_low ? x1 : x2, y = first_is_low ? y1 : y2;
  Fixed& major = steep ? y : x;
  Fixed& minor = steep ? x : y;
  const Fixed major_end = steep ? std::max(y1, y2) : std::max(x1, x2);
  int32_t d = 2 * minor_d - major_d;
  for (;;) {
    Pixel(x, y, mode);
    if (major >= major_end) break;
    if (d >= 0) {
      minor += sigma;
      d += 2 * minor_d - 2 * major_d;
    } else {
      d += 2 * minor_d;
    }
    major += kWhole;
  }
}

void MonoBitmap::FillRect(const GlyphRect& rect, int mode) {
  if (rect.IsEmpty()) return;
  ExtendToInclude(rect.left, rect.bottom, rect.right, rect.top);
  for (Fixed y = rect.bottom; y <= rect.top; y += kWhole) {
    HLine(rect.left, y, rect.right - rect.left + kWhole, mode);
  }
}

bool MonoBitmap::TestPixel(Fixed x, Fixed y, bool centred) const {
  if (rows_ == 0) return false;
  const GlyphRect box = BBox(centred);
  if (x < box.left || x > box.right || y < box.bottom || y > box.top) return false;
  if (!centred) {
    x -= kWhole / 2;
    y -= kWhole / 2;
  }
  // Clamped: a point on the outer edge of the box moved by half a pixel stays inside.
  const int c = std::clamp<int>(FixedRound(x - bounds_.left), 0, Columns() - 1);
  const int r = std::clamp<int>(FixedRound(bounds_.top - y), 0, rows_ - 1);
  return (Row(r)[c / 8] & (0x80 >> (c % 8))) != 0;
}

void MonoBitmap::Minimize() {
  if (rows_ == 0) return;
  // The inked rows and, from every row's bytes gathered into one, the inked columns; the
  // padding past the last column does not count.
  const int cols = Columns(), used = (cols + 7) / 8;
  const uint8_t last_mask = static_cast<uint8_t>(0xFFu << (8 * used - cols));
  std::vector<uint8_t> any(static_cast<size_t>(used), 0);
  int top = -1, bottom = -1;
  for (int r = 0; r < rows_; ++r) {
    const uint8_t* row = Row(r);
    uint8_t inked = 0;
    for (int b = 0; b < used; ++b) {
      const uint8_t v = static_cast<uint8_t>(b + 1 == used ? row[b] & last_mask : row[b]);
      any[static_cast<size_t>(b)] |= v;
      inked |= v;
    }
    if (inked == 0) continue;
    if (top < 0) top = r;
    bottom = r;
  }
  if (top < 0) {  // no pixel set
    SetBounds(nullptr);
    return;
  }
  int left = 0, right = used * 8 - 1;
  while (any[static_cast<size_t>(left / 8)] == 0) left += 8;
  while ((any[static_cast<size_t>(left / 8)] & (0x80 >> (left % 8))) == 0) ++left;
  while (any[static_cast<size_t>(right / 8)] == 0) right -= 8;
  right = right / 8 * 8 + 7;
  while ((any[static_cast<size_t>(right / 8)] & (0x80 >> (right % 8))) == 0) --right;
  const GlyphRect r{PixelEdge(bounds_.left, left), PixelEdge(bounds_.top, -bottom), PixelEdge(bounds_.left, right),
                    PixelEdge(bounds_.top, -top)};
  if (r == bounds_) return;
  Resize(r);
}

}  // namespace bitmaps
