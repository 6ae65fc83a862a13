/*
 * Builds the PostScript fragments that turn a Multiple Master font's design coordinates into
 * master weights and blend values with them. Everything works on the PostScript operand stack: the
 * normalising lines leave one coordinate per axis, in axis order, and the converting lines replace
 * those with one weight per master, master 0 deepest. The blend entries rearrange their operands
 * for $Blend, whose stack order matches the text from MMBlendProcedure. The functions share no
 * state and only return text.
 */
#include "fontlib/formats/t1_mm_procedures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace fontlib {
namespace {

// A number as printf's "%.<precision>g" (or "f" when fixed) gives it in the C locale.
std::string Number(double x, int precision, bool fixed) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x, fixed ? std::chars_format::fixed : std::chars_format::general,
                               precision);
  return std::string(text, r.ptr) + " ";
}

std::string Int(int64_t v) { return std::to_string(v) + " "; }

// The nearest integer, halves rounded down.
int64_t RoundHalfDown(double x) { return static_cast<int64_t>(std::ceil(x - 0.5)); }

// The expression taking a design value of segment s of a map (from point s - 1 to point s) to
// its normalised value, without the closing text. `last` writes the slope with fixed digits.
std::string SegmentExpression(const DesignMapPoint* p, int32_t s, bool last, bool* constant) {
  const DesignMapPoint& a = p[s - 1];
  const DesignMapPoint& b = p[s];
  *constant = b.normalized == a.normalized || b.design == a.design;
  // A flat or zero-width segment would divide by zero, here or in the emitted div, so the input is
  // popped and the end value pushed.
  if (*constant) return "pop " + Number(b.normalized, 5, false);
  const double slope = (b.design - a.design) / (b.normalized - a.normalized);
  // Design 200 to 800 mapped to 0 to 1 has slope 600 and gives "200 sub 600 div ".
  std::string out = Int(RoundHalfDown(a.design)) + "sub " + Number(slope, 5, last) + "div ";
  // The segment starts at its first point's normalised value.
  if (a.normalized != 0) out += Number(a.normalized, 5, false) + "add ";
  return out;
}

}  // namespace

std::vector<std::string> MMNormalizeDesignVectorLines(const MM_DESIGN& design) {
  std::vector<std::string> lines;
  const int32_t axes = design.Axes();
  std::string pending;  // "} ifelse " closings that open the next line
  for (int32_t k = 0; k < axes; ++k) {
    std::string line = pending;
    pending.clear();
    if (axes == 2) {
      line += "exch ";
    } else if (axes > 2) {
      // Rolling by axes - 1 lifts the deepest coordinate to the top, so after one turn per axis
      // the original order is back.
      line += Int(axes) + Int(axes - 1) + "roll ";
    }
    const DesignMapPoint* p = design.designMaps[k];
    const int32_t n = std::clamp(design.mapCounts[k], 0, kMaxDesignMapPoints);
    bool constant = false;
    if (n < 2) {
      lines.push_back(line);  // no map: the coordinate is taken as it is
      continue;
    }
    if (n == 2) {
      const std::string e = SegmentExpression(p, 1, false, &constant);
      lines.push_back(line + e);
      continue;
    }
    // Each test opens an else branch holding the next one. With 4 points there are two tests; the
    // last segment closes one and the other closing goes to pending.
    for (int32_t s = 1; s <= n - 2; ++s) {
      const std::string e = SegmentExpression(p, s, false, &constant);
      lines.push_back(line + "dup " + Int(RoundHalfDown(p[s].design)) + "le { " + e + "} {");
      line.clear();
    }
    lines.push_back(SegmentExpression(p, n - 1, true, &constant) + "} ifelse");
    for (int32_t i = 0; i < n - 3; ++i) pending += "} ifelse ";
  }
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

std::vector<std::string> MMConvertDesignVectorLines(const MM_DESIGN& design) {
  const int32_t masters = design.Masters();
  const int32_t axes = std::max(design.Axes(), 1);
  // Input x becomes 1-x x, or x 1-x when master 0 sits at coordinate 1.
  if (masters == 2) return {design.masters[0].coords.values[0] != 1 ? "dup 1 exch sub exch" : "dup 1 exch sub"};
  std::vector<std::string> lines;
  for (int32_t j = 0; j < masters; ++j) {
    std::string line;
    for (int32_t k = 0; k < axes; ++k) {
      // Each factor pushed buries the coordinates one deeper, so the same index reaches the next
      // axis; the literal 1 adds another level.
      line += design.masters[j].coords.values[k] != 1 ? "1 " + Int(axes) + "index sub " : Int(axes - 1) + "index ";
    }
    for (int32_t k = 1; k < axes; ++k) line += "mul ";
    // Moves the finished weight beneath the coordinates, which the next master still needs.
    lines.push_back(line + Int(axes + 1) + "1 roll");
  }
  std::string pops;
  for (int32_t k = 0; k < axes; ++k) pops += "pop ";
  lines.push_back(pops);
  return lines;
}

std::string MMBlendProcedure(const MM_WEIGHTS& weights, int32_t masters) {
  const auto w = [&](int32_t i) {
    const double v = weights.x[i];
    return v == std::floor(v) ? Int(static_cast<int64_t>(v)) : Number(v, 4, true);
  };
  // Master 0's weight is not written, since the base value counts whole and the deltas are
  // relative to it. The first delta must be on top, the base deepest.
  if (masters <= 2) return w(1) + "mul add";
  std::string out = w(1) + "mul exch ";
  for (int32_t i = 2; i <= masters - 2; ++i) out += w(i) + "mul add exch ";
  return out + w(masters - 1) + "mul add add ";
}

std::vector<std::string> MMBlendOtherSubrs(int32_t masters) {
  const int64_t m = masters;
  std::vector<std::string> lines = {"{ " + Int(m) + "1 roll $Blend } bind"};
  if (m < 16) lines.push_back("{ exch " + Int(2 * m) + Int(1 - m) + "roll $Blend exch " + Int(m + 1) + "2 roll $Blend } bind");
  if (m < 8) {
    lines.push_back("{ 3 -1 roll " + Int(3 * m) + Int(1 - m) + "roll $Blend 3 -1 roll " + Int(2 * m + 1) + Int(1 - m) +
                    "roll $Blend 3 -1 roll " + Int(m + 2) + "3 roll $Blend } bind");
    lines.push_back("{ 4 -1 roll " + Int(4 * m) + Int(1 - m) + "roll $Blend 4 -1 roll " + Int(3 * m + 1) + Int(1 - m) +
                    "roll $Blend 4 -1 roll " + Int(2 * m + 2) + Int(1 - m) + "roll $Blend 4 -1 roll " + Int(m + 3) +
                    Int(1 - m) + "roll $Blend } bind");
  }
  if (m < 4) {
    std::string line = "{ 6 -1 roll ";
    // Each $Blend turns m operands into one, so the roll window shrinks by m - 1: for two masters
    // 12, 11, 10, 9, 8, then 7.
    for (int64_t j = 6; j >= 2; --j) line += Int(j * m + 6 - j) + Int(1 - m) + "roll $Blend 6 -1 roll ";
    lines.push_back(line + Int(m + 5) + Int(1 - m) + "roll $Blend } bind");
  }
  return lines;
}

// For 2, 4, 8 and 16 masters this equals the number of entries from MMBlendOtherSubrs.
int32_t MMBlendSubrCount(int32_t masters) {
  if (masters <= 2) return 5;
  if (masters <= 4) return 4;
  if (masters <= 8) return 2;
  return 1;
}

}  // namespace fontlib
