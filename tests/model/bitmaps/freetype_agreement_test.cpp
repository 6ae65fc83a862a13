// The scan converter against FreeType's monochrome renderer on every glyph of two real
// fonts, both given the same pixel-space outline (plain scaling, 1/64-pixel coordinates).
//
// Three comparisons are printed per size: the two renderers on the curves as given; how
// many pixels FreeType itself moves when given the converter's chords (curves flattened
// into chords of under 2 pixels) instead of the curves; and the two on that one polygon.
// On the polygon every differing pixel is judged against an exact point-in-polygon test of
// its centre, and must be one of:
// - dropout: a pixel the converter's dropout pass adds (FreeType runs without dropout
//   control; how many of them FreeType's own dropout control would ink is printed);
// - short edge: the converter lets no edge under 1/32 pixel tall cross a scan line;
// - tie: the centre lies exactly on the outline, so an infinitesimal move of the outline
//   changes the answer (the converter takes bottom and right edges, FreeType every edge);
// - overlap: overlapping contours, which the converter fills even-odd and FreeType's
//   monochrome renderer by non-zero winding whatever the outline's flags say;
// - precision: a crossing within 1/1024 pixel of the centre, closer than FreeType's own
//   crossing arithmetic is exact.
// A pixel where the converter departs from the exact rule otherwise is a converter fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "freetype_judge.h"

namespace bitmaps {
namespace {

constexpr Fixed kPixelUnit = 0x10000;

Fixed RoundToPixel(Fixed v) { return (v + kPixelUnit / 2) & ~Fixed{0xFFFF}; }

using PixelSet = std::set<std::pair<int, int>>;

PixelSet InkedPixels(const MonoBitmap& bm) {
  PixelSet out;
  for (int r = 0; r < bm.Rows(); ++r) {
    for (int c = 0; c < bm.Columns(); ++c) {
      if (bm.At(bm.LeftPixel() + c, bm.TopPixel() - r)) out.insert({bm.LeftPixel() + c, bm.TopPixel() - r});
    }
  }
  return out;
}

PixelSet Difference(const PixelSet& a, const PixelSet& b) {
  PixelSet out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

struct Edge {
  int64_t x1, y1, x2, y2;  // 1/64 pixel
};

std::vector<Edge> EdgesOf(const std::vector<ScanContour>& polygon) {
  std::vector<Edge> edges;
  auto units = [](ScanPoint p) { return std::pair<int64_t, int64_t>{p.x >> 10, p.y >> 10}; };
  for (const ScanContour& c : polygon) {
    auto at = units(c.start);
    for (const ScanSegment& s : c.segments) {
      const auto to = units(s.to);
      edges.push_back({at.first, at.second, to.first, to.second});
      at = to;
    }
    const auto start = units(c.start);
    if (at != start) edges.push_back({at.first, at.second, start.first, start.second});
  }
  return edges;
}

// Exact winding number of the polygon around the centre of pixel (x, y), the polygon moved
// by an infinitesimal amount: right or left (`right`), and by a far smaller amount down or
// up (`down`). Moved right and down, a centre on an edge counts as inside on bottom and
// right edges only, which is the converter's rule; the converter fills where the number is
// odd, FreeType's monochrome renderer wherever it is not zero.
int CentreWinding(const std::vector<Edge>& edges, int x, int y, bool right = true, bool down = true) {
  const int64_t cx = 64 * int64_t{x} + 32, cy = 64 * int64_t{y} + 32;
  int winding = 0;
  for (const Edge& e : edges) {
    const int64_t lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    if (lo == hi || (down ? (cy < lo || cy >= hi) : (cy <= lo || cy > hi))) continue;
    // Sign of (crossing x - cx), times the sign of dy.
    const int64_t dy = e.y2 - e.y1;
    const int64_t side = ((e.x1 - cx) * dy + (cy - e.y1) * (e.x2 - e.x1)) * (dy > 0 ? 1 : -1);
    if (right ? side < 0 : side <= 0) winding += dy > 0 ? 1 : -1;
  }
  return winding;
}

bool CentreInside(const std::vector<Edge>& edges, int x, int y, bool right = true, bool down = true) {
  return (CentreWinding(edges, x, y, right, down) & 1) != 0;
}

// Whether an edge crosses the scan line of row y within 1/1024 pixel of the centre of pixel
// (x, y), closer than FreeType's crossings are exact (the largest such difference seen is
// 0.0007 pixel).
bool CentreWithinFreeTypePrecision(const std::vector<Edge>& edges, int x, int y) {
  const int64_t cx = 64 * int64_t{x} + 32, cy = 64 * int64_t{y} + 32;
  for (const Edge& e : edges) {
    const int64_t lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    if (lo == hi || cy < lo || cy > hi) continue;
    const int64_t dy = e.y2 - e.y1;
    const int64_t offset = (e.x1 - cx) * dy + (cy - e.y1) * (e.x2 - e.x1);  // (crossing - cx) * dy, 1/64 px
    if (std::llabs(offset) * 16 < std::llabs(dy)) return true;
  }
  return false;
}

// Whether an edge under 1/32 pixel tall crosses the scan line of row y.
bool ShortEdgeOnRow(const std::vector<Edge>& edges, int y) {
  const int64_t cy = 64 * int64_t{y} + 32;
  for (const Edge& e : edges) {
    const int64_t lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    if (hi - lo < 2 && lo <= cy && cy <= hi) return true;
  }
  return false;
}

// Mismatching pixels per glyph, in buckets 0, 1, 2, 3-5, 6-10 and more.
struct Distribution {
  int glyphs = 0, within_two = 0;
  std::map<int, int> buckets;
  void Add(size_t n) {
    ++glyphs;
    if (n <= 2) ++within_two;
    ++buckets[n <= 2 ? static_cast<int>(n) : n <= 5 ? 5 : n <= 10 ? 10 : 11];
  }
  std::string Text() const {
    std::string s;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f%% within 2 px [", 100.0 * within_two / std::max(glyphs, 1));
    s = line;
    for (auto [bucket, n] : buckets) {
      const char* name = bucket == 5 ? "3-5" : bucket == 10 ? "6-10" : bucket == 11 ? ">10" : nullptr;
      std::snprintf(line, sizeof line, " %s:%d", name ? name : std::to_string(bucket).c_str(), n);
      s += line;
    }
    return s + " ]";
  }
};

// Why a pixel of the same-polygon comparison differs.
enum class Kind { kDropout, kShortEdge, kTie, kOverlap, kPrecision, kConverter, kUnexplained, kCount };
constexpr const char* kKindNames[] = {"dropout",   "short edge",      "tie",        "overlap",
                                      "precision", "converter fault", "unexplained"};

struct Tally {
  Distribution raw, chords_in_freetype, same_polygon, beyond_rules;
  long only_ours = 0, only_freetype = 0;  // raw
  long kinds[static_cast<int>(Kind::kCount)] = {};
  long dropout_also_freetype = 0;  // dropout pixels FreeType's own dropout control inks too
  std::vector<std::string> examples;  // the first pixels no rule explains
};

// Why the converter (`ours_inked`) and FreeType differ at pixel (x, y): the converter must
// follow the exact rule but for its dropout pixels and short edges; FreeType must agree with
// the rule wherever no tie, overlap or last-bit precision is involved.
Kind Classify(const std::vector<Edge>& edges, const PixelSet& dropouts, int x, int y, bool ours_inked) {
  const bool rule = CentreInside(edges, x, y);
  if (ours_inked != rule) {
    if (ours_inked && dropouts.count({x, y})) return Kind::kDropout;
    return ShortEdgeOnRow(edges, y) ? Kind::kShortEdge : Kind::kConverter;
  }
  for (bool right : {false, true}) {
    for (bool down : {false, true}) {
      if (CentreInside(edges, x, y, right, down) != rule) return Kind::kTie;
    }
  }
  if ((CentreWinding(edges, x, y) != 0) != rule) return Kind::kOverlap;
  if (CentreWithinFreeTypePrecision(edges, x, y)) return Kind::kPrecision;
  return Kind::kUnexplained;
}

Tally Compare(const JudgedFont& font, int ppem) {
  Tally t;
  ScanContext& context = CurrentScanContext();
  const Fixed scale = FixedDivide(ppem * kPixelUnit, font.font.em);
  for (const ScanGlyph& g : font.glyphs) {
    PrepareGrid(context, g, font.font, scale, kScanNoGrid);
    const std::vector<ScanContour> curves = QuantizeToFreeType(MapToPixels(context, g.contours));
    const std::vector<ScanContour> polygon = QuantizeToFreeType(FlattenToChords(curves));
    const GlyphRect box{RoundToPixel(context.x_map.Map(g.box.left)), RoundToPixel(context.y_map.Map(g.box.bottom)),
                        RoundToPixel(context.x_map.Map(g.box.right)) + kPixelUnit, RoundToPixel(context.y_map.Map(g.box.top))};

    const PixelSet ours_raw = InkedPixels(FillPixelContours(context, curves, box, ScanPaint::kFill));
    const PixelSet judge_raw = InkedPixels(FreeTypeRender(curves));
    const PixelSet only_ours_raw = Difference(ours_raw, judge_raw), only_judge_raw = Difference(judge_raw, ours_raw);
    t.only_ours += static_cast<long>(only_ours_raw.size());
    t.only_freetype += static_cast<long>(only_judge_raw.size());
    t.raw.Add(only_ours_raw.size() + only_judge_raw.size());

    const PixelSet judge = InkedPixels(FreeTypeRender(polygon));
    t.chords_in_freetype.Add(Difference(judge, judge_raw).size() + Difference(judge_raw, judge).size());

    const PixelSet ours = InkedPixels(FillPixelContours(context, polygon, box, ScanPaint::kFill));
    PixelSet dropouts;
    for (const ScanPoint& p : DropoutPixels(context)) dropouts.insert({p.x, p.y});
    const PixelSet judge_with_dropouts = InkedPixels(FreeTypeRender(polygon, true));
    const std::vector<Edge> edges = EdgesOf(polygon);
    size_t differ = 0, beyond = 0;
    auto judge_pixels = [&](const PixelSet& pixels, bool ours_inked) {
      for (const auto& [x, y] : pixels) {
        const Kind kind = Classify(edges, dropouts, x, y, ours_inked);
        ++differ;
        ++t.kinds[static_cast<int>(kind)];
        if (kind == Kind::kDropout && judge_with_dropouts.count({x, y})) ++t.dropout_also_freetype;
        if (kind == Kind::kConverter || kind == Kind::kUnexplained) {
          ++beyond;
          if (t.examples.size() < 5) {
            char line[160];
            std::snprintf(line, sizeof line, "glyph %td pixel (%d, %d) %s: %s", &g - font.glyphs.data(), x, y,
                          ours_inked ? "only ours" : "only FreeType's", kKindNames[static_cast<int>(kind)]);
            t.examples.push_back(line);
          }
        }
      }
    };
    judge_pixels(Difference(ours, judge), true);
    judge_pixels(Difference(judge, ours), false);
    t.same_polygon.Add(differ);
    t.beyond_rules.Add(beyond);
  }
  return t;
}

TEST(FreeTypeAgreement, DifferencesAreOnlyThoseOfKnownRules) {
  const std::string fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"};
  for (const std::string& path : fonts) {
    const JudgedFont font = LoadJudgedFont(path);
    ASSERT_GT(font.glyphs.size(), 100u) << path;
    const std::string name = path.substr(path.rfind('/') + 1);
    for (int ppem : {12, 16, 24, 72}) {
      const Tally t = Compare(font, ppem);
      std::printf("%s %d px, %d glyphs\n", name.c_str(), ppem, t.raw.glyphs);
      std::printf("  curves as given:   %s; pixels only ours %ld, only FreeType's %ld\n", t.raw.Text().c_str(),
                  t.only_ours, t.only_freetype);
      std::printf("  chords moving FreeType's own pixels: %s\n", t.chords_in_freetype.Text().c_str());
      std::printf("  same polygon:      %s\n   ", t.same_polygon.Text().c_str());
      for (int k = 0; k < static_cast<int>(Kind::kCount); ++k) std::printf(" %s %ld;", kKindNames[k], t.kinds[k]);
      std::printf(" FreeType's dropout control inks %ld of the dropout pixels too\n", t.dropout_also_freetype);
      std::printf("  beyond the rules:  %s\n", t.beyond_rules.Text().c_str());
      for (const std::string& e : t.examples) std::printf("    %s\n", e.c_str());
      EXPECT_EQ(t.kinds[static_cast<int>(Kind::kConverter)], 0) << name << " at " << ppem;
      EXPECT_GE(t.beyond_rules.within_two * 100, t.beyond_rules.glyphs * 99) << name << " at " << ppem;
    }
  }
}

}  // namespace
}  // namespace bitmaps
