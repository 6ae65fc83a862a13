// The engine of auto kern and auto space: two glyph lists (first letters, second letters),
// each pair measured zone against zone and its distance turned into a kerning value, stored
// in the job's kerning dictionary (or collected, and only the largest values moved into it).
// All values are 16.16 in the font's stored units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

// How a side's glyphs are chosen: every glyph of the font, the built-in ranges (letters,
// digits, punctuation), the glyphs of a typed text, the glyphs selected in the font window.
enum class GlyphListKind : int16_t { kAll = 0, kRanges = 1, kText = 2, kSelection = 3 };

struct AutoKernJob {
  ObjRef font = kNullObject, document = kNullObject;
  ObjRef pairs = kNullObject;       // the dictionary values go into (the caller's copy of the font's pairs)
  ObjRef collected = kNullObject;   // with select_largest, where values wait to be chosen
  ObjRef file_pairs = kNullObject;  // pairs read from a metrics file, measured instead of the lists
  Fixed em = 0, target = 0, threshold = 0, weight = 0;
  int32_t pair_limit = 1000;
  bool create_by_equivalence = false;  // the document's "Create new kerning pairs"
  bool cache_zones = true, keep_existing = false, common_first = false, may_tighten = true, may_loosen = true,
       limit_on = false, select_largest = false, skip_numeral_pairs = true, spacing = false,
       skip_lower_upper = false;
  // Per pair and per pass.
  bool pair_known = false, keep_going = true;
  // Advances the progress one step; may raise the user's cancel.
  std::function<void()> progress;
  // The glyphs selected in the font window (an MList), for lists of that kind.
  std::function<ObjRef()> selection;
};

// Fills the job from the font (pairs: the font's `kernPairs`), with the defaults.
void AutoKernJobInit(AutoKernJob& job, ObjRef font);

// The 13 code ranges of the built-in list, in the order walked.
struct CodeRange {
  uint16_t first, last;
};
extern const CodeRange kAutoKernRanges[13];

// The codes of a side's list in the order walked; glyphs that do not exist are left out.
std::vector<int32_t> GlyphListCodes(const AutoKernJob& job, GlyphListKind kind, const std::string& text);

// The common pairs measured first (the "PKPr" 1000 resource): 213 (first, second) codes.
std::vector<std::pair<uint16_t, uint16_t>> CommonKerningPairs();

// Measures the pair and records its value (the steps of one pair; nothing for a pair that is
// skipped).
void EvaluateKernPair(AutoKernJob& job, int32_t first, int32_t second);

// The pair pass over the two lists: the common pairs first (when asked), then every pair of
// the lists (or of the file's pairs); then, unless spacing, the kerning classes pass the
// values on. Zones built for the pass are released however it ends.
void KernGlyphLists(AutoKernJob& job, GlyphListKind first_kind, const std::string& first_text,
                    GlyphListKind second_kind, const std::string& second_text);

// Moves the largest collected values (by absolute value) into the job's pairs, within the
// limit; empties the collection.
void TransferLargestPairs(AutoKernJob& job);

}  // namespace app::metrics
