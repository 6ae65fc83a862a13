// The subtable factory and the small operations every other part relies on: input
// collection, lengths, class registration, class-to-feature marking and refreshing glyph
// references from the font.
#include "fontlib/layout/lookup_subtables.h"

#include <bit>

#include "bytes/reader.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

// ---- records ----

void OT_VALUE::Clear() {
  for (int16_t& v : values) v = 0;
}

void OT_VALUE::CopyFrom(const OT_VALUE& other) {
  tag = other.tag;
  for (int i = 0; i < kFieldCount; ++i) values[i] = other.values[i];
}

void OT_VALUE::Read(OT_BUFFER* buffer, uint32_t position, uint16_t valueFormat) {
  Clear();
  buffer->Seek(position);
  // Only the set bits are visited: most pair values hold one field.
  for (uint32_t bits = valueFormat & ((1u << kFieldCount) - 1); bits != 0; bits &= bits - 1) {
    values[std::countr_zero(bits)] = buffer->ReadShort();
  }
}

void OT_VALUE::Decode(const uint8_t* bytes, uint16_t valueFormat) {
  Clear();
  for (uint32_t bits = valueFormat & ((1u << kFieldCount) - 1); bits != 0; bits &= bits - 1) {
    values[std::countr_zero(bits)] = static_cast<int16_t>(bytes::LoadU16(bytes));
    bytes += 2;
  }
}

int32_t OT_CONTEXT::FindRecord(uint16_t sequenceIndex) const {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].sequenceIndex == sequenceIndex) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---- factory ----

std::unique_ptr<OT_LOOKUP_SUBTABLE> NewSubtable(int16_t table, int16_t lookupType) {
  if (table == kTableGpos) {
    switch (lookupType) {
      case 1: return std::make_unique<OT_LSP_SINGLE>();
      case 2: return std::make_unique<OT_LSP_PAIR>();
      case 3: return std::make_unique<OT_LSP_CURSIVE>();
      case 4: return std::make_unique<OT_LSP_MARKTOBASE>();
      default: return nullptr;
    }
  }
  switch (lookupType) {
    case 1: return std::make_unique<OT_LSS_SINGLE>();
    case 2: return std::make_unique<OT_LSS_MULTIPLE>();
    case 3: return std::make_unique<OT_LSS_ALTERNATE>();
    case 4: return std::make_unique<OT_LSS_LIGATURE>();
    case 5: return std::make_unique<OT_LSS_CONTEXT>();
    case 6: return std::make_unique<OT_LSS_CHAINED_CONTEXT>();
    default: return nullptr;
  }
}

namespace {

void AppendAll(const OT_COVERAGE& from, OT_COVERAGE* out) {
  for (const OT_GLYPHREF& g : from.glyphs) out->Add(g);
}

void MarkClassFeature(OT_DATA* data, const OT_COVERAGE& c, int32_t feature) {
  if (c.classIndex >= 0 && c.classIndex < static_cast<int32_t>(data->classTable.size())) {
    data->classTable[static_cast<size_t>(c.classIndex)].feature = feature;
  }
}

}  // namespace

// ---- single substitution ----
void OT_LSS_SINGLE::CollectInput(OT_COVERAGE* out) const { AppendAll(coverage, out); }
void OT_LSS_SINGLE::RegisterClasses(OT_DATA* data) {
  data->RegisterClass(&coverage, false);
  data->RegisterClass(&substitutes, false);
}
void OT_LSS_SINGLE::SetClassFeature(OT_DATA* data, int32_t f) {
  MarkClassFeature(data, coverage, f);
  MarkClassFeature(data, substitutes, f);
}
void OT_LSS_SINGLE::RefreshFrom(GlyphRefCache& refs) {
  coverage.Refresh(refs);
  substitutes.Refresh(refs);
}

// ---- multiple and alternate substitution ----
void OT_LSS_MULTIPLE::CollectInput(OT_COVERAGE* out) const { AppendAll(coverage, out); }
void OT_LSS_MULTIPLE::GetLengths(int32_t* in, int32_t* out) const {
  *in = 1;
  *out = sequences.empty() || !sequences[0] ? 0 : sequences[0]->Count();
}
void OT_LSS_MULTIPLE::RegisterClasses(OT_DATA* data) {
  data->RegisterClass(&coverage, false);
  for (auto& s : sequences) data->RegisterClass(s.get(), false);
}
void OT_LSS_MULTIPLE::SetClassFeature(OT_DATA* data, int32_t f) {
  MarkClassFeature(data, coverage, f);
  for (auto& s : sequences) MarkClassFeature(data, *s, f);
}
void OT_LSS_MULTIPLE::RefreshFrom(GlyphRefCache& refs) {
  coverage.Refresh(refs);
  for (auto& s : sequences) s->Refresh(refs);
}

// ---- ligature substitution ----
void OT_LSS_LIGATURE::CollectInput(OT_COVERAGE* out) const {
  for (const auto& c : components) AppendAll(*c, out);
}
void OT_LSS_LIGATURE::GetLengths(int32_t* in, int32_t* out) const {
  *in = components.empty() || !components[0] ? 0 : components[0]->Count();
  *out = 1;
}
void OT_LSS_LIGATURE::RefreshFrom(GlyphRefCache& refs) {
  ligatures.Refresh(refs);
  for (auto& c : components) c->Refresh(refs);
}

// ---- contextual substitution ----
template <typename F>
void OT_LSS_CHAINED_CONTEXT::ForEachCoverage(F&& f) {
  for (auto& rule : rules) {
    for (auto& c : rule->backtrack) f(*c);
    for (auto& c : rule->input) f(*c);
    for (auto& c : rule->lookahead) f(*c);
  }
}
void OT_LSS_CHAINED_CONTEXT::RegisterClasses(OT_DATA* data) {
  ForEachCoverage([&](OT_COVERAGE& c) { data->RegisterClass(&c, false); });
}
void OT_LSS_CHAINED_CONTEXT::SetClassFeature(OT_DATA* data, int32_t f) {
  ForEachCoverage([&](OT_COVERAGE& c) { MarkClassFeature(data, c, f); });
}
void OT_LSS_CHAINED_CONTEXT::RefreshFrom(GlyphRefCache& refs) {
  ForEachCoverage([&](OT_COVERAGE& c) { c.Refresh(refs); });
}

// ---- positioning ----
void OT_LSP_SINGLE::RegisterClasses(OT_DATA* data) { data->RegisterClass(&coverage, false); }
void OT_LSP_SINGLE::SetClassFeature(OT_DATA* data, int32_t f) { MarkClassFeature(data, coverage, f); }
void OT_LSP_SINGLE::RefreshFrom(GlyphRefCache& refs) { coverage.Refresh(refs); }

void OT_LSP_PAIR::RegisterClasses(OT_DATA* data) {
  for (auto& r : records) {
    if (r.first.Count() > 1) data->RegisterClass(&r.first, true);
    if (r.second.Count() > 1) data->RegisterClass(&r.second, true);
  }
}
void OT_LSP_PAIR::RefreshFrom(GlyphRefCache& refs) {
  // Glyph pairs keep ids alone; their glyphs are still referred to, in order, as the glyphs of
  // every other refreshed coverage are (a glyph without a usable name is named).
  for (const OT_GLYPHPAIR& p : glyphPairs) {
    refs.Ref(p.first);
    refs.Ref(p.second);
  }
  for (auto& r : records) {
    r.first.Refresh(refs);
    r.second.Refresh(refs);
  }
}

void OT_LSP_CURSIVE::RegisterClasses(OT_DATA* data) { data->RegisterClass(&coverage, false); }
void OT_LSP_CURSIVE::RefreshFrom(GlyphRefCache& refs) { coverage.Refresh(refs); }

void OT_LSP_MARKTOBASE::RegisterClasses(OT_DATA* data) {
  data->RegisterClass(&markCoverage, false);
  data->RegisterClass(&baseCoverage, false);
}
void OT_LSP_MARKTOBASE::RefreshFrom(GlyphRefCache& refs) {
  markCoverage.Refresh(refs);
  baseCoverage.Refresh(refs);
}

}  // namespace fontlib::layout
