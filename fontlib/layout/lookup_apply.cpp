// Applying lookups to a glyph run: substitution left to right with nested contextual
// lookups, and pair and single positioning adjustments.
#include <algorithm>
#include <utility>

#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

namespace {

void Adjust(OT_POSITIONED* p, const OT_VALUE& v) {
  p->xPlacement += v.values[OT_VALUE::XPlacement];
  p->yPlacement += v.values[OT_VALUE::YPlacement];
  p->xAdvance += v.values[OT_VALUE::XAdvance];
  p->yAdvance += v.values[OT_VALUE::YAdvance];
}

bool Covers(const OT_COVERAGE& c, const OT_COVERAGE& run, int32_t i) {
  return i >= 0 && i < run.Count() && c.Find(run.At(i)) >= 0;
}

}  // namespace

// ---- lookups ----

bool OT_LOOKUP::Skips(const OT_COVERAGE& run, int32_t i, uint16_t mask, int32_t separator) const {
  const uint16_t c = run.At(i).glyphClass;
  if ((c == 1 && (lookupFlag & 0x0002)) || (c == 2 && (lookupFlag & 0x0004)) || (c == 3 && (lookupFlag & 0x0008))) {
    return true;
  }
  return mask != 0 && (mask & run.PositionKind(i, separator)) == 0;
}

void OT_LOOKUP::ApplySubstitution(const OT_COVERAGE& input, OT_COVERAGE* output, OT_DATA* data, uint16_t mask) {
  const int32_t separator = data != nullptr ? data->separatorGlyph : -1;
  OT_COVERAGE work;
  work.glyphs = input.glyphs;
  OT_COVERAGE result;
  int32_t i = 0;
  while (i < work.Count()) {
    if (Skips(work, i, mask, separator)) {
      result.Add(work.At(i++));
      continue;
    }
    bool applied = false;
    for (auto& subtable : subtables) {
      const int32_t s = i;
      int32_t p = i;
      int32_t d = subtable->Substitute(work, &result, data, &p);
      if (d <= 0) continue;
      for (int32_t k = std::max(p, 0); k < work.Count(); ++k) result.Add(work.At(k));
      work.glyphs = result.glyphs;
      i = s + d;
      result.glyphs.resize(static_cast<size_t>(std::min(i, result.Count())));
      applied = true;
      break;
    }
    if (!applied) result.Add(work.At(i++));
  }
  output->glyphs = std::move(work.glyphs);
  output->classIndex = -1;
}

int32_t OT_LOOKUP::ApplyPositioning(const OT_COVERAGE& run, std::span<OT_POSITIONED> positioned, OT_DATA* data,
                                    uint16_t mask) {
  const int32_t separator = data != nullptr ? data->separatorGlyph : -1;
  const int32_t n = std::min<int32_t>(run.Count(), static_cast<int32_t>(positioned.size()));
  for (int32_t i = 0; i < n; ++i) {
    if (Skips(run, i, mask, separator)) continue;
    for (auto& subtable : subtables) {
      int32_t s = i;
      subtable->Position(run, positioned.first(static_cast<size_t>(n)), i + 2, data, &s);
      if (s != i) break;
    }
  }
  return run.Count();
}

// ---- substitution subtables ----

int32_t OT_LSS_SINGLE::Substitute(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA*, int32_t* p) {
  int32_t k = *p < run.Count() ? coverage.Find(run.At(*p)) : -1;
  if (k < 0 || k >= substitutes.Count()) return 0;
  out->Add(substitutes.At(k));
  *p += 1;
  return 1;
}

int32_t OT_LSS_MULTIPLE::Substitute(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA*, int32_t* p) {
  int32_t k = *p < run.Count() ? coverage.Find(run.At(*p)) : -1;
  if (k < 0 || k >= static_cast<int32_t>(sequences.size())) return 0;
  for (const OT_GLYPHREF& g : sequences[static_cast<size_t>(k)]->glyphs) out->Add(g);
  *p += 1;
  return sequences[static_cast<size_t>(k)]->Count();
}

int32_t OT_LSS_ALTERNATE::Substitute(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA*, int32_t* p) {
  int32_t k = *p < run.Count() ? coverage.Find(run.At(*p)) : -1;
  if (k < 0 || k >= static_cast<int32_t>(sequences.size()) || sequences[static_cast<size_t>(k)]->Count() == 0) return 0;
  out->Add(sequences[static_cast<size_t>(k)]->At(0));
  *p += 1;
  return 1;
}

int32_t OT_LSS_LIGATURE::Substitute(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA*, int32_t* p) {
  for (size_t i = 0; i < components.size() && i < static_cast<size_t>(ligatures.Count()); ++i) {
    const OT_COVERAGE& list = *components[i];
    if (list.Count() == 0 || !list.MatchesAt(run, *p, list.Count())) continue;
    out->Add(ligatures.At(static_cast<int32_t>(i)));
    *p += list.Count();
    return 1;
  }
  return 0;
}

int32_t OT_LSS_CHAINED_CONTEXT::Substitute(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA* data, int32_t* p) {
  for (auto& rule : rules) {
    if (rule->Matches(run, *p)) return rule->Apply(run, out, data, p);
  }
  return 0;
}

// ---- context rules ----

bool OT_CONTEXT::Matches(const OT_COVERAGE& run, int32_t p) const {
  const auto back = static_cast<int64_t>(backtrack.size()), ahead = static_cast<int64_t>(lookahead.size());
  const auto in = static_cast<int64_t>(input.size());
  if (p < back || p >= run.Count() - ahead) return false;
  for (int64_t j = 0; j < back; ++j) {
    if (!Covers(*backtrack[static_cast<size_t>(j)], run, static_cast<int32_t>(p - 1 - j))) return false;
  }
  for (int64_t k = 0; k < in; ++k) {
    if (p + k >= run.Count() || !Covers(*input[static_cast<size_t>(k)], run, static_cast<int32_t>(p + k))) return false;
  }
  for (int64_t m = 0; m < ahead; ++m) {
    if (p + in + m >= run.Count() || !Covers(*lookahead[static_cast<size_t>(m)], run, static_cast<int32_t>(p + in + m))) {
      return false;
    }
  }
  return true;
}

int32_t OT_CONTEXT::FindLookupForInput(int32_t a, const OT_DATA* data) const {
  const auto length = static_cast<int32_t>(input.size());
  const int32_t base = data != nullptr ? data->lookupBase : 0;
  int32_t q = 0, r = 0;
  while (q < length) {
    int32_t record = FindRecord(static_cast<uint16_t>(std::min(r, 0xFFFF)));
    const OT_LOOKUP* nested = record >= 0 && data != nullptr
                                  ? data->LookupAt(int64_t{records[static_cast<size_t>(record)].lookupIndex} + base)
                                  : nullptr;
    if (nested == nullptr) {
      ++q;
      ++r;
      continue;
    }
    int32_t consumed = 1, produced = 1;
    if (nested->lookupType == 4) {
      consumed = length - q;
    } else if (!nested->subtables.empty()) {
      nested->subtables[0]->GetLengths(&consumed, &produced);
    }
    consumed = std::max(consumed, 1);  // a step always moves on
    const int32_t index = records[static_cast<size_t>(record)].lookupIndex + base;
    if (a >= q && a < q + consumed) return index;
    q += consumed;
    r += produced;
  }
  return -1;
}

int32_t OT_CONTEXT::Apply(const OT_COVERAGE& run, OT_COVERAGE* out, OT_DATA* data, int32_t* p) const {
  const auto length = static_cast<int32_t>(input.size());
  int32_t count = 0;
  for (int32_t k = 0; k < length;) {
    const int32_t lookupIndex = data != nullptr && data->nestingDepth < OT_DATA::kMaxNesting ? FindLookupForInput(k, data) : -1;
    OT_LOOKUP* nested = data != nullptr ? data->LookupAt(lookupIndex) : nullptr;
    if (nested == nullptr) {
      out->Add(run.At(*p + k));
      ++count;
      ++k;
      continue;
    }
    int32_t n = 1;
    for (int32_t m = k + 1; m < length; ++m) {
      if (FindLookupForInput(m, data) == lookupIndex) ++n;
    }
    n = std::min(n, run.Count() - (*p + k));
    OT_COVERAGE part, result;
    part.glyphs.assign(run.glyphs.begin() + (*p + k), run.glyphs.begin() + (*p + k + n));
    ++data->nestingDepth;
    nested->ApplySubstitution(part, &result, data, 0);
    --data->nestingDepth;
    for (const OT_GLYPHREF& g : result.glyphs) out->Add(g);
    count += result.Count();
    k += n;
  }
  *p += length;
  return count;
}

// ---- positioning subtables ----

void OT_LSP_SINGLE::Position(const OT_COVERAGE& run, std::span<OT_POSITIONED> positioned, int32_t, OT_DATA*,
                             int32_t* p) {
  if (*p < 0 || *p >= run.Count() || *p >= static_cast<int32_t>(positioned.size()) || values.empty()) return;
  int32_t k = coverage.Find(run.At(*p));
  if (k < 0) return;
  if (values.size() < 2) {
    Adjust(&positioned[static_cast<size_t>(*p)], values[0]);
  } else if (k < static_cast<int32_t>(values.size())) {
    Adjust(&positioned[static_cast<size_t>(*p)], values[static_cast<size_t>(k)]);
  }
}

void OT_LSP_PAIR::Position(const OT_COVERAGE& run, std::span<OT_POSITIONED> positioned, int32_t count, OT_DATA*,
                           int32_t* p) {
  const int32_t end = std::min({count, run.Count(), static_cast<int32_t>(positioned.size())});
  for (int32_t i = *p + 1; i < end; ++i) {
    const uint16_t a = run.At(i - 1).glyphId, b = run.At(i).glyphId;
    // The first pair that matches, the glyph pairs before the records. The glyph pairs are
    // sorted by first glyph, then second, so the first of a run of equal pairs is the one a
    // pass in list order would meet first.
    const OT_VALUE* value1 = nullptr;
    const OT_VALUE* value2 = nullptr;
    const auto g = std::lower_bound(glyphPairs.begin(), glyphPairs.end(), std::pair{a, b},
                                    [](const OT_GLYPHPAIR& p, const auto& wanted) { return p.Key() < wanted; });
    if (g != glyphPairs.end() && g->first == a && g->second == b) {
      value1 = &g->value1;
      value2 = &g->value2;
    }
    for (size_t k = 0; value1 == nullptr && k < records.size(); ++k) {
      const OT_PAIRRECORD& r = records[k];
      if (r.first.FindGlyphId(a) < 0 || r.second.FindGlyphId(b) < 0) continue;
      value1 = &r.value1;
      value2 = &r.value2;
    }
    const bool applied = value1 != nullptr;
    if (applied) {
      if (valueFormat1 != 0) Adjust(&positioned[static_cast<size_t>(i - 1)], *value1);
      if (valueFormat2 != 0) Adjust(&positioned[static_cast<size_t>(i)], *value2);
    }
    if (applied || (format == 2 && coverage.FindGlyphId(a) >= 0)) *p = i;
  }
}

}  // namespace fontlib::layout
