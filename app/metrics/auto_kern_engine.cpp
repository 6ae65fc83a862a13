/*
 * Turns pairs of glyphs into kerning values: the distance between the zones of two glyphs is
 * compared with a target, and the difference is stored under the pair. KernGlyphLists drives a
 * pass: it builds both code lists, has EvaluateKernPair measure the common pairs if asked, then
 * the pairs of the lists or the file, and lastly applies the kerning classes. The job carries the
 * state between these calls, above all keep_going, which ends a walk once nothing more can be
 * written. With select_largest, values wait in a separate collection until TransferLargestPairs
 * moves them.
 */
#include "app/metrics/auto_kern_engine.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "app/fontwindow/font_names.h"
#include "app/metrics/equivalence_propagation.h"
#include "bytes/utf.h"
#include "generate/default_kern_pairs.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/rect_ops.h"

namespace app::metrics {
namespace {

constexpr uint16_t kTagKernEqu1 = 33, kTagKernEqu2 = 34;

bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }
bool IsLower(int32_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(int32_t c) { return c >= 'A' && c <= 'Z'; }

ObjRef GlyphOf(const AutoKernJob& job, int32_t code) {
  return code > 0 && code <= 0xFFFF ? FontGetChar(job.font, code, nullptr, false) : kNullObject;
}

// The zones of one pass: built once per glyph (kept for the pass when caching), released at
// the end of the pass however it ends.
class PassZones {
 public:
  explicit PassZones(bool cache) : cache_(cache) {}
  ~PassZones() { Clear(); }
  // The glyph's zone; without caching only the zone of `other` (the pair's other glyph) is
  // kept beside it.
  ObjRef Of(ObjRef glyph, ObjRef other) {
    if (const auto found = zones_.find(glyph); found != zones_.end()) return found->second;
    if (!cache_) {
      // Everything but the partner's zone goes. The partner's has to stay, because
      // EvaluateKernPair fetches the zone of a, then that of b, and hands both to KZDistance.
      for (auto it = zones_.begin(); it != zones_.end();) {
        if (it->first == other) {
          ++it;
          continue;
        }
        Release(it->second);
        it = zones_.erase(it);
      }
    }
    // The map holds the one reference taken here, and an eviction or Clear gives it back; callers
    // only borrow the zone.
    const ObjRef zone = Retain(CharMakeKernZone(glyph));
    zones_.emplace(glyph, zone);
    return zone;
  }
  void Clear() {
    for (auto& [glyph, zone] : zones_) Release(zone);
    zones_.clear();
  }

 private:
  bool cache_;
  std::unordered_map<ObjRef, ObjRef> zones_;
};

// Set while KernGlyphLists runs, so that EvaluateKernPair finds the pass's zones; when it is null,
// the pair gets zones of its own.
PassZones* g_zones = nullptr;

void RecordPairValue(AutoKernJob& job, int32_t first, int32_t second, Fixed value) {
  // A zero is dropped when the pair has no value yet. For a known pair it goes on to PutPair,
  // because otherwise the old amount would stay; spacing passes zeros on too.
  if (value == 0 && !job.spacing && !job.pair_known) return;
  const ObjRef into = job.collected != kNullObject ? job.collected : job.pairs;
  PutPair(into, first, second, value);
}

// A typed side: the glyphs the parser finds; a space that only ends a "/name" token is
// dropped unless another "/" or "\" token follows it.
std::vector<int32_t> TextCodes(const AutoKernJob& job, const std::string& text) {
  std::vector<int32_t> codes;
  const std::u16string wide = bytes::Utf8ToUtf16(text);
  bool after_name = false;
  fontwindow::ParseGlyphTextOfFont(text, job.font, [&](int32_t glyph, size_t start, size_t length) {
    const bool named = start < wide.size() && (wide[start] == u'/' || wide[start] == u'\\');
    // In "/A B" the space after the name is followed by B, so it counts as a mere separator and is
    // dropped. In "/A /B" another token follows, so the space is kept as a glyph of its own.
    if (glyph == ' ' && after_name && !named) {
      const size_t next = start + length;
      const bool token_follows = next < wide.size() && (wide[next] == u'/' || wide[next] == u'\\');
      if (!token_follows) {
        after_name = false;
        return;
      }
    }
    after_name = named;
    if (GlyphOf(job, glyph) != kNullObject) codes.push_back(glyph);
  });
  return codes;
}

}  // namespace

const CodeRange kAutoKernRanges[13] = {{65, 90}, {97, 122}, {48, 57}, {34, 34}, {39, 39}, {44, 46}, {58, 59},
                                       {145, 148}, {33, 33}, {40, 41}, {63, 63}, {92, 92}, {47, 47}};

void AutoKernJobInit(AutoKernJob& job, ObjRef font) {
  // The reset also clears progress and selection, so callers set those after this call. The pairs
  // and the document are stored without being retained.
  job = AutoKernJob{};
  job.font = font;
  job.em = TagReal(font, kTagEm);
  job.pairs = TagObjectIfKnown(font, kTagKernPairs);
  job.document = TagObjectIfKnown(font, kTagDocument);
  if (job.document != kNullObject) job.create_by_equivalence = (TagLong(job.document, kTagFlags) & 1) != 0;
}

std::vector<int32_t> GlyphListCodes(const AutoKernJob& job, GlyphListKind kind, const std::string& text) {
  std::vector<int32_t> codes;
  switch (kind) {
    case GlyphListKind::kAll: {
      const ObjRef chars = TagObjectIfKnown(job.font, kTagChars);
      for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
        uint32_t code = 0, glyph = 0;
        DictElement(chars, i, &code, &glyph);
        if (glyph != kNullObject && code > 0) codes.push_back(static_cast<int32_t>(code));
      }
      std::sort(codes.begin(), codes.end());
      break;
    }
    case GlyphListKind::kRanges:
      // The ranges do not overlap, so a code comes up once; they hold 79 codes in all.
      for (const CodeRange& range : kAutoKernRanges) {
        for (int32_t c = range.first; c <= range.last; ++c) {
          if (GlyphOf(job, c) != kNullObject) codes.push_back(c);
        }
      }
      break;
    case GlyphListKind::kText: codes = TextCodes(job, text); break;
    case GlyphListKind::kSelection: {
      const ObjRef selected = job.selection ? job.selection() : kNullObject;
      for (int32_t i = 0; selected != kNullObject && i < MListSize(selected); ++i) {
        const ObjRef glyph = MListAt(selected, i);
        if (glyph != kNullObject) codes.push_back(TagLong(glyph, kTagCharNum));
      }
      break;
    }
  }
  return codes;
}

std::vector<std::pair<uint16_t, uint16_t>> CommonKerningPairs() {
  if (generate::DefaultKernPairs().empty()) generate::LoadKernPairList();
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (const generate::KernPairCodes& p : generate::DefaultKernPairs()) pairs.emplace_back(p.left, p.right);
  return pairs;
}

void EvaluateKernPair(AutoKernJob& job, int32_t first, int32_t second) {
  const ObjRef a = GlyphOf(job, first), b = GlyphOf(job, second);
  if (a == kNullObject || b == kNullObject || job.pairs == kNullObject) return;
  if (job.skip_numeral_pairs && IsDigit(first) && IsDigit(second)) return;
  if (job.skip_lower_upper && IsLower(first) && IsUpper(second)) return;
  Rect box_a{}, box_b{};
  CharGetBBox(a, &box_a);
  CharGetBBox(b, &box_b);
  if (RectCheckEmpty(box_a) || RectCheckEmpty(box_b)) return;
  job.pair_known = PairKnown(job.pairs, first, second);
  // With select_largest the limit is not tested here: values go to the collection, and
  // TransferLargestPairs counts the room.
  const bool limit_reached = job.limit_on && !job.select_largest && DictGetCount(job.pairs) >= job.pair_limit;
  if (job.pair_known && job.keep_existing) {
    // With existing pairs kept and the dictionary full, no later pair could be written either, so
    // the walk may stop.
    job.keep_going = !limit_reached;
    return;
  }
  if (!job.pair_known && limit_reached) {
    // A full dictionary takes no new pair, but without keep_existing a later pair that is already
    // in it can still be measured again, so the walk goes on.
    job.keep_going = !job.keep_existing;
    return;
  }
  PassZones own(false);
  PassZones& zones = g_zones != nullptr ? *g_zones : own;
  const ObjRef zone_a = zones.Of(a, b);
  const ObjRef zone_b = zones.Of(b, a);
  KernDistance distance{};
  const Fixed minimum = KZDistance(zone_a, zone_b, &distance);
  // The weight slides the distance from the smallest gap towards the mean gap. With a minimum of
  // 60, a mean of 140 and a weight of 0.25 it is 60 + 80 × 0.25 = 80; a target of 100 then gives a
  // value of 20, which loosens the pair.
  const Fixed d = job.weight != 0 ? minimum + FixedMultiply(distance.mean_gap - minimum, job.weight) : minimum;
  Fixed value = distance.flag != 0 ? -d : job.target - d;
  if ((value > 0 && !job.may_loosen) || (value < 0 && !job.may_tighten)) return;
  // A value equal to the threshold becomes zero too: with a threshold of 20, 20 turns into 0 and
  // 21 stays. Widening to 64 bits keeps the absolute value of the lowest Fixed from overflowing.
  if (std::abs(int64_t{value}) - job.threshold <= 0) value = 0;
  RecordPairValue(job, first, second, value);
}

void TransferLargestPairs(AutoKernJob& job) {
  if (job.collected == kNullObject) return;
  std::vector<KerningEntry> entries;
  PairForAll(
      job.collected,
      [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) {
        static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(l, r), v});
      },
      &entries, false);
  std::stable_sort(entries.begin(), entries.end(), [](const KerningEntry& x, const KerningEntry& y) {
    return std::abs(int64_t{x.amount}) > std::abs(int64_t{y.amount});
  });
  int64_t n = static_cast<int64_t>(entries.size());
  // The room left under the limit: with a limit of 500 and 480 pairs present, n is at most 20. It
  // is negative when the dictionary already holds more than the limit.
  if (job.limit_on) n = std::min<int64_t>(n, int64_t{job.pair_limit} - DictGetCount(job.pairs));
  if (n > 0 || !job.keep_existing) {
    for (const KerningEntry& e : entries) {
      if (n <= 0 && job.keep_existing) break;
      const int32_t l = PairKeyLeft(e.key), r = PairKeyRight(e.key);
      // Once the room is used up, the walk continues only without keep_existing, and then just to
      // replace the amounts of pairs already present.
      if (n > 0 || (PairKnown(job.pairs, l, r) && !job.keep_existing)) {
        PutPair(job.pairs, l, r, e.amount);
        --n;
      }
    }
  }
  ReleaseAndClear(&job.collected);
}

void KernGlyphLists(AutoKernJob& job, GlyphListKind first_kind, const std::string& first_text,
                    GlyphListKind second_kind, const std::string& second_text) {
  PassZones zones(job.cache_zones);
  PassZones* const outer = g_zones;
  g_zones = &zones;
  // Declared after zones and so destroyed before it: g_zones stops pointing at the pass's zones
  // before they are released, also when progress raises a cancel.
  struct Restore {
    PassZones* outer;
    AutoKernJob& job;
    ~Restore() {
      g_zones = outer;
      ReleaseAndClear(&job.collected);
    }
  } restore{outer, job};
  const auto advance = [&] {
    if (job.progress) job.progress();
  };
  const auto fresh_collection = [&] {
    ReleaseAndClear(&job.collected);
    if (job.select_largest) job.collected = Retain(NewKerning());
  };
  job.keep_going = true;
  fresh_collection();
  const std::vector<int32_t> firsts = GlyphListCodes(job, first_kind, first_text);
  const std::vector<int32_t> seconds = GlyphListCodes(job, second_kind, second_text);
  const std::unordered_set<int32_t> first_set(firsts.begin(), firsts.end()), second_set(seconds.begin(), seconds.end());
  const bool work = job.file_pairs != kNullObject ? DictGetCount(job.file_pairs) > 1 : !firsts.empty() && !seconds.empty();
  if (job.common_first && work) {
    for (const auto& [first, second] : CommonKerningPairs()) {
      advance();
      if (GlyphOf(job, first) == kNullObject || GlyphOf(job, second) == kNullObject) continue;
      const bool qualifies = job.file_pairs != kNullObject ? PairKnown(job.file_pairs, first, second)
                                                           : first_set.count(first) != 0 && second_set.count(second) != 0;
      if (!qualifies) continue;
      EvaluateKernPair(job, first, second);
      if (!job.keep_going) break;
    }
  }
  // The common pairs are moved in first, so they take their room before the rest compete by size.
  // The transfer releases the collection, hence the new one for the second walk.
  if (job.select_largest) {
    TransferLargestPairs(job);
    fresh_collection();
  }
  // True when the second walk can still write something: there is no limit, existing pairs may be
  // replaced, or room remains.
  const bool full = !(job.limit_on && job.keep_existing && job.pairs != kNullObject &&
                      DictGetCount(job.pairs) >= job.pair_limit);
  job.keep_going = true;
  if (full && job.file_pairs != kNullObject) {
    std::vector<KerningEntry> listed;
    PairForAll(
        job.file_pairs,
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) {
          static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(l, r), v});
        },
        &listed, false);
    for (const KerningEntry& e : listed) {
      advance();
      EvaluateKernPair(job, PairKeyLeft(e.key), PairKeyRight(e.key));
      if (!job.keep_going) break;
    }
  } else if (full) {
    for (size_t i = 0; i < firsts.size() && job.keep_going; ++i) {
      for (size_t j = 0; j < seconds.size() && job.keep_going; ++j) {
        advance();
        EvaluateKernPair(job, firsts[i], seconds[j]);
      }
    }
  }
  if (job.select_largest) TransferLargestPairs(job);
  // Comes last so that the classes pass on the final values, those moved out of the collection
  // included.
  if (!job.spacing && job.document != kNullObject && job.pairs != kNullObject) {
    ApplyKerningEquivalences(TagObjectIfKnown(job.document, kTagKernEqu1), TagObjectIfKnown(job.document, kTagKernEqu2),
                             job.pairs, job.create_by_equivalence);
  }
}

}  // namespace app::metrics
