#include "geometry/edit/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

bool IsLineEnd(const char* text, const char** cursor) {
  if (text == nullptr || cursor == nullptr) return false;
  switch (*text) {
    case '\0':
      *cursor = text;
      return true;
    case '\n':
      *cursor = text + 1;
      return true;
    case '\r':
      *cursor = text[1] == '\n' ? text + 2 : text + 1;
      return true;
    default:
      return false;
  }
}

std::string& TextToUpper(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool ReplaceAll(const std::string& source, const std::string& find, const std::string& replacement,
                std::string& out) {
  if (find.empty()) {
    out = source;
    return false;
  }
  std::string result;
  bool replaced = false;
  size_t at = 0;
  for (size_t hit = source.find(find); hit != std::string::npos; hit = source.find(find, at)) {
    result.append(source, at, hit - at);
    result += replacement;
    at = hit + find.size();
    replaced = true;
  }
  result.append(source, at, std::string::npos);
  out = std::move(result);
  return replaced;
}

void TrimTrailingSpaces(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

void TrimLeadingSpaces(std::string& text) {
  size_t n = 0;
  while (n < text.size() && text[n] == ' ') ++n;
  text.erase(0, n);
}

namespace {

int ClassOf(unsigned char c) {
  if (c < 32) return kTextClassControl;
  if (c == ' ') return kTextClassSpace;
  if (c >= '0' && c <= '9') return kTextClassDigit;
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter ? 0 : kTextClassPunctuation;
}

bool InSet(const char* set, char c) {
  return set != nullptr && c != '\0' && std::strchr(set, c);
}

}  // namespace

void FilterTextChars(std::string& text, int classes, const char* also_remove, const char* keep) {
  if (text.empty()) return;
  std::string kept;
  for (char c : text) {
    bool remove = (ClassOf(static_cast<unsigned char>(c)) & classes) != 0;
    if (!remove && InSet(also_remove, c)) remove = true;
    if (remove && InSet(keep, c)) remove = false;
    if (!remove) kept += c;
  }
  text = std::move(kept);
}

void StripControlsAndSpaces(std::string& text) {
  FilterTextChars(text, kTextClassControl | kTextClassSpace, nullptr, nullptr);
}

namespace {

bool RangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
  const int32_t a_lo = std::min(a0, a1), a_hi = std::max(a0, a1);
  const int32_t b_lo = std::min(b0, b1), b_hi = std::max(b0, b1);
  return a_lo <= b_hi && b_lo <= a_hi;
}

bool InRange(int64_t v, int32_t a, int32_t b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

// The value at `at` along the line through `from` with direction (run, rise): from.v + rise *
// (at - from.u) / run, in 64 bits, truncated; none when it leaves the 32-bit range.
std::optional<int64_t> AlongLine(int64_t from_u, int64_t from_v, int64_t run, int64_t rise,
                                 int64_t at) {
  const int64_t v = from_v + rise * (at - from_u) / run;
  if (v > INT32_MAX || v < -INT32_MAX) return std::nullopt;
  return v;
}

}  // namespace

bool SegmentsIntersect(FixedPoint p0, FixedPoint p1, FixedPoint q0, FixedPoint q1,
                       FixedPoint* out) {
  if (!RangesOverlap(p0.x, p1.x, q0.x, q1.x) || !RangesOverlap(p0.y, p1.y, q0.y, q1.y)) {
    return false;
  }
  const int64_t d0x = int64_t{p1.x} - p0.x, d0y = int64_t{p1.y} - p0.y;
  const int64_t d1x = int64_t{q1.x} - q0.x, d1y = int64_t{q1.y} - q0.y;
  const bool h0 = d0y == 0, v0 = d0x == 0, h1 = d1y == 0, v1 = d1x == 0;
  int64_t x = 0;
  int64_t y = 0;
  if (h0 && v1) {
    x = q0.x;
    y = p0.y;
  } else if (v0 && h1) {
    x = p0.x;
    y = q0.y;
  } else if ((h0 && h1) || (v0 && v1)) {
    return false;
  } else if (h0 || h1 || v0 || v1) {
    std::optional<int64_t> v;
    if (h0) {  // y = p0.y on the other line
      y = p0.y;
      v = AlongLine(q0.y, q0.x, d1y, d1x, y);
      if (v) x = *v;
    } else if (h1) {
      y = q0.y;
      v = AlongLine(p0.y, p0.x, d0y, d0x, y);
      if (v) x = *v;
    } else if (v0) {  // x = p0.x on the other line
      x = p0.x;
      v = AlongLine(q0.x, q0.y, d1x, d1y, x);
      if (v) y = *v;
    } else {
      x = q0.x;
      v = AlongLine(p0.x, p0.y, d0x, d0y, x);
      if (v) y = *v;
    }
    if (!v) return false;
  } else {
    const double a0x = static_cast<double>(d0x), a0y = static_cast<double>(d0y);
    const double a1x = static_cast<double>(d1x), a1y = static_cast<double>(d1y);
    const double det = a0y * a1x - a0x * a1y;
    if (det == 0.0) return false;
    const double fx =
        (a1x * a0x * (static_cast<double>(q0.y) - p0.y) + a1x * a0y * p0.x - a0x * a1y * q0.x) /
        det;
    const double fy = p0.y + a0y * (fx - p0.x) / a0x;
    if (!(std::fabs(fx) <= 2147483647.0) || !(std::fabs(fy) <= 2147483647.0)) return false;
    x = DoubleToInt32Trunc(fx);
    y = DoubleToInt32Trunc(fy);
  }
  if (!InRange(x, p0.x, p1.x) || !InRange(x, q0.x, q1.x) || !InRange(y, p0.y, p1.y) ||
      !InRange(y, q0.y, q1.y)) {
    return false;
  }
  if (out != nullptr) *out = {static_cast<Fixed>(x), static_cast<Fixed>(y)};
  return true;
}
