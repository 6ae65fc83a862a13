#include "model/bitmaps/render_memo.h"

#include <string>
#include <vector>

#include "bytes/input_memo.h"

namespace bitmaps {
namespace {

// Every number the scan converter reads of its input but the strike, each list led by its
// length so that no two inputs give the same bytes.
class InputWords {
 public:
  InputWords(const ScanGlyph& glyph, const ScanFont& font, uint32_t options, ScanPaint paint)
      : key_(bytes_) {
    key_.Add(options, static_cast<int32_t>(paint), font.em, font.ascent, font.descent,
             font.side_margin);
    AddGlyph(glyph);
  }
  const std::string& Key() const { return bytes_; }

 private:
  void AddCount(size_t n) { key_.Add(n); }
  void AddPoint(ScanPoint p) { key_.Add(p.x, p.y); }

  void AddGlyph(const ScanGlyph& g) {
    key_.Add(g.box.left, g.box.bottom, g.box.right, g.box.top, g.width);
    for (const Fixed zone : g.zones) key_.Add(zone);
    for (const std::vector<ScanStem>* stems : {&g.x_stems, &g.y_stems}) {
      AddCount(stems->size());
      for (const ScanStem& s : *stems) key_.Add(s.a, s.b, s.width);
    }
    AddCount(g.contours.size());
    for (const ScanContour& c : g.contours) {
      AddPoint(c.start);
      AddCount(c.segments.size());
      for (const ScanSegment& s : c.segments) {
        if (s.curve) {
          key_.Add(1, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
        } else {
          key_.Add(0, s.to.x, s.to.y);  // a line's control points are never read
        }
      }
    }
    AddCount(g.components.size());
    for (const ScanGlyph& component : g.components) AddGlyph(component);
  }

  // Kept from key to key: its room grows to the largest glyph once.
  static inline std::string bytes_;
  MemoKeyWriter key_;
};

}  // namespace

// The renderings of one input at the strikes it was drawn for (an update's few sizes). The
// strike's ascent and descent are read only when the glyph is fitted into them: otherwise a
// strike whose extents its first update brought up to date still finds its renderings.
struct RenderingsOfInput {
  std::vector<std::pair<ScanStrike, ScanResult>> by_strike;
  const ScanResult* At(const ScanStrike& s, bool fitted) const {
    for (const auto& [strike, result] : by_strike) {
      if (strike.pixels_per_em == s.pixels_per_em && (!fitted || (strike.ascent == s.ascent && strike.descent == s.descent)))
        return &result;
    }
    return nullptr;
  }
};

namespace {

// Keyed by the input without the strike: a glyph drawn at several sizes keeps one key.
RoundMemo<RenderingsOfInput>& TheMemo() {
  static RoundMemo<RenderingsOfInput> memo;
  return memo;
}

}  // namespace

void BeginRenderRound() {
  TheMemo().BeginRound();
}

ScanResult RememberedRenderer::At(const ScanStrike& strike) {
  // The entry lives in the memo's current round, whose other entries may come and go around
  // it without moving it.
  if (entry_ == nullptr)
    entry_ = &TheMemo().Entry(InputWords(glyph_, font_, options_, paint_).Key());
  if (const ScanResult* kept = entry_->At(strike, (options_ & kScanFitToStrike) != 0)) return *kept;
  ScanResult result = RenderOutline(glyph_, font_, strike, options_, paint_);
  entry_->by_strike.emplace_back(strike, result);
  return result;
}

ScanResult RenderOutlineRemembered(const ScanGlyph& glyph, const ScanFont& font, const ScanStrike& strike,
                                   uint32_t options, ScanPaint paint) {
  return RememberedRenderer(glyph, font, options, paint).At(strike);
}

void ForgetRenderings() {
  TheMemo().Forget();
}

}  // namespace bitmaps
