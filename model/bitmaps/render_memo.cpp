#include "model/bitmaps/render_memo.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bitmaps {
namespace {

// Every number the scan converter reads of its input but the strike, each list led by its
// length so that no two inputs give the same words; gathered into one scratch list, then
// taken as the key's bytes.
class InputWords {
 public:
  InputWords(const ScanGlyph& glyph, const ScanFont& font, uint32_t options, ScanPaint paint) {
    words_.clear();
    Add(options, static_cast<int32_t>(paint), font.em, font.ascent, font.descent, font.side_margin);
    AddGlyph(glyph);
  }
  std::string Key() const {
    return std::string(reinterpret_cast<const char*>(words_.data()), words_.size() * sizeof(int32_t));
  }

 private:
  template <class... Values>
  void Add(Values... values) {
    (words_.push_back(static_cast<int32_t>(values)), ...);
  }
  void AddCount(size_t n) { Add(n); }
  void AddPoint(ScanPoint p) { Add(p.x, p.y); }

  void AddGlyph(const ScanGlyph& g) {
    Add(g.box.left, g.box.bottom, g.box.right, g.box.top, g.width);
    words_.insert(words_.end(), g.zones.begin(), g.zones.end());
    for (const std::vector<ScanStem>* stems : {&g.x_stems, &g.y_stems}) {
      AddCount(stems->size());
      for (const ScanStem& s : *stems) Add(s.a, s.b, s.width);
    }
    AddCount(g.contours.size());
    for (const ScanContour& c : g.contours) {
      AddPoint(c.start);
      AddCount(c.segments.size());
      for (const ScanSegment& s : c.segments) {
        if (s.curve) {
          Add(1, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.to.x, s.to.y);
        } else {
          Add(0, s.to.x, s.to.y);  // a line's control points are never read
        }
      }
    }
    AddCount(g.components.size());
    for (const ScanGlyph& component : g.components) AddGlyph(component);
  }

  // Kept from key to key: its room grows to the largest glyph once.
  static inline std::vector<int32_t> words_;
};

// The renderings of one input at the strikes it was drawn for (an update's few sizes). The
// strike's ascent and descent are read only when the glyph is fitted into them: otherwise a
// strike whose extents its first update brought up to date still finds its renderings.
struct Renderings {
  std::vector<std::pair<ScanStrike, ScanResult>> by_strike;
  const ScanResult* At(const ScanStrike& s, bool fitted) const {
    for (const auto& [strike, result] : by_strike) {
      if (strike.pixels_per_em == s.pixels_per_em && (!fitted || (strike.ascent == s.ascent && strike.descent == s.descent)))
        return &result;
    }
    return nullptr;
  }
};

// Keyed by the input without the strike: a glyph drawn at several sizes keeps one key.
struct Memo {
  std::unordered_map<std::string, Renderings> current, previous;

  // The entry of the key in this round, brought over from the last round or new.
  Renderings& Entry(std::string&& key) {
    if (const auto found = current.find(key); found != current.end()) return found->second;
    if (auto node = previous.extract(key)) return current.insert(std::move(node)).position->second;
    return current.emplace(std::move(key), Renderings{}).first->second;
  }
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

}  // namespace

void BeginRenderRound() {
  Memo& memo = TheMemo();
  memo.previous = std::move(memo.current);
  memo.current.clear();
}

ScanResult RenderOutlineRemembered(const ScanGlyph& glyph, const ScanFont& font, const ScanStrike& strike,
                                   uint32_t options, ScanPaint paint) {
  Renderings& entry = TheMemo().Entry(InputWords(glyph, font, options, paint).Key());
  if (const ScanResult* kept = entry.At(strike, (options & kScanFitToStrike) != 0)) return *kept;
  ScanResult result = RenderOutline(glyph, font, strike, options, paint);
  entry.by_strike.emplace_back(strike, result);
  return result;
}

void ForgetRenderings() {
  Memo& memo = TheMemo();
  memo.current.clear();
  memo.previous.clear();
}

}  // namespace bitmaps
