// Reading GSUB and GPOS into the layout model: the lookup, feature and script lists, the
// common structures (Coverage and ClassDef are in glyph_ref.cpp) and every modelled subtable.
// Offsets count from the start of the structure that holds them; every read is checked by the
// buffer and charged to the table's work budget.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

namespace {

uint32_t ValueSize(uint16_t format) { return 2u * static_cast<uint32_t>(__builtin_popcount(format & 0x0FFF)); }

char LookupLetter(int16_t table, int16_t type) {
  static const char kGpos[] = "spcblmtxUU";
  static const char kGsub[] = "smaltxUUU";
  if (table == kTableGpos) return type >= 1 && type <= 10 ? kGpos[type - 1] : 'U';
  return type >= 1 && type <= 9 ? kGsub[type - 1] : 'U';
}

OT_GLYPHREF RefOf(const OT_BUFFER* buffer, FONT* font, uint16_t id) {
  if (GlyphRefCache* shared = GlyphRefCache::SharedBy(buffer, font)) return shared->Ref(id);
  OT_GLYPHREF g;
  g.SetFromFont(font, id);
  return g;
}

std::unique_ptr<OT_COVERAGE> CoverageAt(OT_BUFFER* buffer, uint32_t offset, FONT* font) {
  auto c = std::make_unique<OT_COVERAGE>();
  c->Read(buffer, offset, font);
  return c;
}

void ReadLookupRecords(OT_BUFFER* buffer, uint32_t count, OT_CONTEXT* rule) {
  for (uint32_t i = 0; i < count; ++i) {
    OT_LOOKUPRECORD r;
    r.sequenceIndex = buffer->ReadUShort();
    r.lookupIndex = buffer->ReadUShort();
    buffer->Spend(1);
    rule->records.push_back(r);
  }
}

// Class members of a class definition, bucketed once per subtable.
class ClassMembers {
 public:
  explicit ClassMembers(const OT_CLASSDEFINITION& def) : def_(def) {
    for (size_t i = 0; i < def.classValues.size(); ++i) buckets_[def.classValues[i]].push_back(i);
  }
  void AppendTo(uint16_t c, OT_COVERAGE* out, OT_BUFFER* buffer) const {
    auto it = buckets_.find(c);
    if (it == buckets_.end()) return;
    buffer->Spend(it->second.size());
    for (size_t i : it->second) out->Add(def_.glyphs[i]);
  }

 private:
  const OT_CLASSDEFINITION& def_;
  std::unordered_map<uint16_t, std::vector<size_t>> buckets_;
};

void ReadAnchorAt(OT_BUFFER* buffer, uint32_t offset, OT_LIST_RECORD* anchor) {
  std::memset(anchor->name, 0, sizeof anchor->name);
  uint16_t format = buffer->ReadUShort(offset);
  if (format < 1 || format > 3) return;
  anchor->x.value = buffer->ReadShort();
  anchor->y.value = buffer->ReadShort();
  if (format == 2) anchor->x.pointIndex = static_cast<int16_t>(buffer->ReadUShort());
  anchor->positions[0] = POINT(anchor->x.value, anchor->y.value);
}

// The anchor name: the prefix, then the number in decimal (what "<prefix>%d" formats), cut
// to the name's room. Marks and bases name thousands of anchors per font.
template <size_t N>
void NameAnchor(char (&name)[N], std::string_view prefix, int32_t number) {
  char text[48];
  const size_t head = std::min(prefix.size(), sizeof text - 16);
  std::memcpy(text, prefix.data(), head);
  const char* end = std::to_chars(text + head, text + sizeof text, number).ptr;
  const size_t length = std::min(static_cast<size_t>(end - text), N - 1);
  std::memcpy(name, text, length);
  name[length] = 0;
}

void ReadNamedAnchor(OT_BUFFER* data, uint32_t offset, OT_LIST_RECORD* anchor, std::string_view prefix,
                     int32_t number) {
  anchor->Init();
  ReadAnchorAt(data, offset, anchor);
  NameAnchor(anchor->name, prefix, number);
}

OT_LIST_RECORD AbsentAnchor() {
  OT_LIST_RECORD a;
  a.Init();
  a.x.pointIndex = kAnchorAbsent;
  return a;
}

}  // namespace

// ---- lists ----

int32_t OT_DATA::ReadLookupList(uint32_t L, FONT* font) {
  // The class table points at coverages of the subtables; a lookup lost to a failure takes
  // the entries its subtables registered with it.
  size_t classesBefore = classTable.size();
  // One set of references for every subtable of the list: no glyph is renamed while it is
  // read but by the references themselves, which the cache follows.
  GlyphRefCache refs(font);
  struct Share {
    OT_BUFFER& buffer;
    ~Share() { buffer.sharedRefs = nullptr; }
  } share{*this};
  sharedRefs = font != nullptr ? &refs : nullptr;
  try {
    uint16_t count = ReadUShort(L);
    for (uint32_t i = 0; i < count; ++i) {
      classesBefore = classTable.size();
      uint32_t T = BufferAt(L, ReadUShort(BufferAt(L, 2 + 2 * i)));
      auto lookup = std::make_unique<OT_LOOKUP>();
      lookup->table = table;
      lookup->lookupType = static_cast<int16_t>(ReadUShort(T));
      lookup->lookupFlag = ReadUShort(BufferAt(T, 2));
      uint16_t subtableCount = ReadUShort(BufferAt(T, 4));
      const bool extension = (table == kTableGpos && lookup->lookupType == 9) ||
                             (table == kTableGsub && lookup->lookupType == 7);
      Spend(1);
      for (uint32_t j = 0; j < subtableCount; ++j) {
        uint32_t S = BufferAt(T, ReadUShort(BufferAt(T, 6 + 2 * j)));
        Spend(1);
        if (extension) {
          ReadUShort(S);
          lookup->lookupType = static_cast<int16_t>(ReadUShort());
          S = BufferAt(S, ReadULong());
        }
        if (auto subtable = NewSubtable(table, lookup->lookupType)) {
          const uint64_t names = font != nullptr ? font->namesStamp : 0;
          subtable->Read(this, S, font);
          if (font != nullptr && font->namesStamp == names) subtable->refsNamesStamp = names;
          lookup->subtables.push_back(std::move(subtable));
          lookup->subtables.back()->RegisterClasses(this);
        }
      }
      char name[16];
      std::snprintf(name, sizeof name, "%c%.3d", LookupLetter(table, lookup->lookupType),
                    static_cast<int>(lookups.size() + 1));
      lookup->tag = MakeTag(name);
      lookups.push_back(std::move(lookup));
    }
  } catch (const OT_EXCEPTION& e) {
    classTable.resize(classesBefore);
    return HandleError(e.code);
  }
  return 0;
}

int32_t OT_DATA::ReadFeatureList(uint32_t F) {
  try {
    std::vector<std::pair<int32_t, int32_t>> pairs;  // (feature position, lookup index)
    for (size_t f = 0; f < features.size(); ++f) {
      if (!features[f]) continue;
      for (int32_t l : features[f]->lookups) pairs.emplace_back(static_cast<int32_t>(f), l);
    }
    uint16_t count = ReadUShort(F);
    const int64_t usable = static_cast<int64_t>(lookups.size()) - lookupBase;
    featureMap.resize(static_cast<size_t>(featureBase), -1);
    featureMap.resize(static_cast<size_t>(featureBase) + count, -1);
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t position = BufferAt(F, 2 + 6 * k);
      uint32_t tag = ReadTagAt(&position);
      uint32_t offset = BufferAt(F, ReadUShort());
      auto feature = std::make_unique<OT_FEATURE>(TagEquals(tag, "    ") ? MakeTag("REQD") : tag);
      ReadUShort(offset);  // FeatureParams
      uint16_t lookupCount = ReadUShort();
      const auto at = static_cast<int32_t>(features.size());
      for (uint32_t i = 0; i < lookupCount; ++i) {
        uint16_t m = ReadUShort();
        Spend(1);
        if (m >= usable) continue;
        int32_t index = m + lookupBase;
        feature->lookups.push_back(index);
        pairs.emplace_back(at, index);
        lookups[static_cast<size_t>(index)]->referenced = 1;
      }
      features.push_back(std::move(feature));
    }
    // Features ordered by the smallest lookup index they use; ties keep their order, so the
    // features of an earlier table stay where they were.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return CompareByLookupIndex(a, b) < 0; });
    std::vector<std::unique_ptr<OT_FEATURE>> ordered;
    std::vector<int32_t> newPosition(features.size(), -1);
    for (const auto& [f, l] : pairs) {
      if (newPosition[static_cast<size_t>(f)] >= 0) continue;
      newPosition[static_cast<size_t>(f)] = static_cast<int32_t>(ordered.size());
      ordered.push_back(std::move(features[static_cast<size_t>(f)]));
    }
    for (uint32_t k = 0; k < count; ++k) {
      featureMap[static_cast<size_t>(featureBase) + k] = newPosition[static_cast<size_t>(featureBase) + k];
    }
    features = std::move(ordered);
  } catch (const OT_EXCEPTION& e) {
    return HandleError(e.code);
  }
  return 0;
}

int32_t OT_DATA::ReadScriptList(uint32_t C) {
  try {
    uint16_t count = ReadUShort(C);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t position = BufferAt(C, 2 + 6 * i);
      uint32_t tag = ReadTagAt(&position);
      uint32_t G = BufferAt(C, ReadUShort());
      Spend(1);
      int32_t scriptIndex = -1;
      OT_SCRIPT* script = FindScript(tag, &scriptIndex);
      if (script == nullptr) {
        scripts.push_back(std::make_unique<OT_SCRIPT>(tag));
        script = scripts.back().get();
        scriptIndex = static_cast<int32_t>(scripts.size()) - 1;
      }
      uint16_t defaultOffset = ReadUShort(G);
      if (defaultOffset != 0) {
        if (!script->defaultLanguage) script->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("dflt"));
        ReadLangSys(script->defaultLanguage.get(), BufferAt(G, defaultOffset));
        script->defaultLanguage->tag = MakeTag("dflt");
        script->defaultLanguage->script = scriptIndex;
      }
      uint16_t languageCount = ReadUShort(BufferAt(G, 2));
      for (uint32_t k = 0; k < languageCount; ++k) {
        uint32_t at = BufferAt(G, 4 + 6 * k);
        uint32_t languageTag = ReadTagAt(&at);
        uint32_t offset = BufferAt(G, ReadUShort());
        Spend(1);
        OT_LANGUAGE* language = script->FindLanguage(languageTag);
        if (language == nullptr) {
          script->languages.push_back(std::make_unique<OT_LANGUAGE>(languageTag));
          language = script->languages.back().get();
          language->script = scriptIndex;
        }
        ReadLangSys(language, offset);
      }
    }
  } catch (const OT_EXCEPTION& e) {
    return HandleError(e.code);
  }
  return 0;
}

void OT_DATA::ReadLangSys(OT_LANGUAGE* language, uint32_t offset) {
  // An index is looked up in the feature map of the table being read. Features deleted for
  // having no usable lookup map to -1 and are skipped; indices past the table's features are
  // skipped, and an index that the features held claim but the map lacks is refused (-5).
  const int64_t read = static_cast<int64_t>(featureMap.size()) - featureBase;
  const int64_t held = static_cast<int64_t>(features.size()) - featureBase;
  auto translate = [&](uint16_t index) -> int32_t {
    if (index >= read) {
      if (index < held) throw OT_EXCEPTION{kOtBadFeatureIndex};
      return -1;
    }
    int32_t f = featureMap[static_cast<size_t>(featureBase + index)];
    return FeatureAt(f) != nullptr ? f : -1;
  };
  ReadUShort(offset);  // LookupOrder
  uint16_t required = ReadUShort();
  language->requiredFeature = -1;
  if (required != 0xFFFF) {
    int32_t f = translate(required);
    if (f >= 0) {
      language->requiredFeature = f;
      features[static_cast<size_t>(f)]->languages.push_back(language);
    }
  }
  uint16_t count = ReadUShort();
  for (uint32_t c = 0; c < count; ++c) {
    int32_t f = translate(ReadUShort());
    Spend(1);
    if (f < 0) continue;
    language->features.push_back(f);
    features[static_cast<size_t>(f)]->languages.push_back(language);
  }
  std::sort(language->features.begin(), language->features.end());
}

void OT_DATA::ReadAnchor(uint32_t offset, OT_LIST_RECORD* anchor) { ReadAnchorAt(this, offset, anchor); }

int32_t OT_DATA::ReadTable(int16_t which, std::span<const uint8_t> bytes, FONT* font) {
  Init(bytes);
  table = which;
  if (font != nullptr) textFont = font;
  featureBase = static_cast<int32_t>(features.size());
  lookupBase = static_cast<int32_t>(lookups.size());
  uint16_t scriptList = 0, featureList = 0, lookupList = 0;
  try {
    scriptList = ReadUShort(4);
    featureList = ReadUShort(6);
    lookupList = ReadUShort(8);
  } catch (const OT_EXCEPTION& e) {
    return HandleError(e.code);
  }
  // A list offset of 0 means the table has no such list.
  int32_t result = lookupList != 0 ? ReadLookupList(lookupList, font) : 0;
  int32_t r = featureList != 0 ? ReadFeatureList(featureList) : 0;
  if (result == 0) result = r;
  r = scriptList != 0 ? ReadScriptList(scriptList) : 0;
  if (result == 0) result = r;
  return result;
}

// ---- substitution subtables ----

void OT_LSS_SINGLE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  uint16_t fmt = b->ReadUShort(S);
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  // One substitute at most per coverage glyph, which the coverage's bytes gave.
  substitutes.glyphs.reserve(substitutes.glyphs.size() + coverage.glyphs.size());
  if (fmt == 1) {
    uint16_t delta = b->ReadUShort(BufferAt(S, 4));
    for (const OT_GLYPHREF& g : coverage.glyphs) {
      b->Spend(1);
      substitutes.Add(RefOf(b, font, static_cast<uint16_t>(g.glyphId + delta)));
    }
  } else if (fmt == 2) {
    uint16_t count = b->ReadUShort(BufferAt(S, 4));
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(coverage.Count()));
    for (uint32_t i = 0; i < n; ++i) {
      b->Spend(1);
      substitutes.Add(RefOf(b, font, b->ReadUShort()));
    }
  } else {
    throw OT_EXCEPTION{kOtUnknownFormat};
  }
}

void OT_LSS_MULTIPLE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  if (b->ReadUShort(S) != 1) throw OT_EXCEPTION{kOtUnknownFormat};
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  uint16_t count = b->ReadUShort(BufferAt(S, 4));
  if (count > coverage.Count()) throw OT_EXCEPTION{kOtInconsistentCounts};
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = BufferAt(S, b->ReadUShort(BufferAt(S, 6 + 2 * i)));
    uint16_t glyphCount = b->ReadUShort(at);
    auto sequence = std::make_unique<OT_COVERAGE>();
    for (uint32_t k = 0; k < glyphCount; ++k) {
      b->Spend(1);
      sequence->Add(RefOf(b, font, b->ReadUShort()));
    }
    sequences.push_back(std::move(sequence));
  }
}

void OT_LSS_LIGATURE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  if (b->ReadUShort(S) != 1) throw OT_EXCEPTION{kOtUnknownFormat};
  OT_COVERAGE coverage;
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  uint16_t setCount = b->ReadUShort(BufferAt(S, 4));
  uint32_t sets = std::min<uint32_t>(setCount, static_cast<uint32_t>(coverage.Count()));
  for (uint32_t i = 0; i < sets; ++i) {
    uint32_t set = BufferAt(S, b->ReadUShort(BufferAt(S, 6 + 2 * i)));
    uint16_t ligatureCount = b->ReadUShort(set);
    for (uint32_t k = 0; k < ligatureCount; ++k) {
      uint32_t at = BufferAt(set, b->ReadUShort(BufferAt(set, 2 + 2 * k)));
      uint16_t glyph = b->ReadUShort(at);
      uint16_t componentCount = b->ReadUShort();
      auto list = std::make_unique<OT_COVERAGE>();
      list->Add(coverage.At(static_cast<int32_t>(i)));
      for (uint32_t c = 1; c < componentCount; ++c) {
        b->Spend(1);
        list->Add(RefOf(b, font, b->ReadUShort()));
      }
      b->Spend(2);
      ligatures.Add(RefOf(b, font, glyph));
      components.push_back(std::move(list));
    }
  }
}

namespace {

// The rule sets of contextual format 1 (one set per coverage glyph) or 2 (one per class):
// set i at the offset in the array at `offsets`, 0 meaning none; each rule's input position 0
// is filled by first(i, coverage), every later one by later(value, coverage) from the rule's
// glyph ids or class values.
template <typename First, typename Later>
void ReadRuleSets(OT_BUFFER* b, uint32_t S, uint32_t offsets, uint32_t sets, First&& first, Later&& later,
                  std::vector<std::unique_ptr<OT_CONTEXT>>* rules) {
  for (uint32_t i = 0; i < sets; ++i) {
    uint16_t setOffset = b->ReadUShort(BufferAt(S, offsets + 2 * uint64_t{i}));
    if (setOffset == 0) continue;
    uint32_t set = BufferAt(S, setOffset);
    uint16_t ruleCount = b->ReadUShort(set);
    for (uint32_t k = 0; k < ruleCount; ++k) {
      uint32_t at = BufferAt(set, b->ReadUShort(BufferAt(set, 2 + 2 * k)));
      uint16_t glyphCount = b->ReadUShort(at);
      uint16_t substCount = b->ReadUShort();
      auto rule = std::make_unique<OT_CONTEXT>();
      rule->input.push_back(std::make_unique<OT_COVERAGE>());
      first(i, rule->input.back().get());
      for (uint32_t g = 1; g < glyphCount; ++g) {
        b->Spend(1);
        rule->input.push_back(std::make_unique<OT_COVERAGE>());
        later(b->ReadUShort(), rule->input.back().get());
      }
      ReadLookupRecords(b, substCount, rule.get());
      rules->push_back(std::move(rule));
    }
  }
}

}  // namespace

void OT_LSS_CONTEXT::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  uint16_t fmt = b->ReadUShort(S);
  if (fmt == 1) {
    OT_COVERAGE coverage;
    coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
    uint16_t setCount = b->ReadUShort(BufferAt(S, 4));
    ReadRuleSets(
        b, S, 6, std::min<uint32_t>(setCount, static_cast<uint32_t>(coverage.Count())),
        [&](uint32_t i, OT_COVERAGE* c) { c->Add(coverage.At(static_cast<int32_t>(i))); },
        [&](uint16_t id, OT_COVERAGE* c) { c->Add(RefOf(b, font, id)); }, &rules);
  } else if (fmt == 2) {
    OT_CLASSDEFINITION classes;
    classes.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 4))), font);
    ClassMembers members(classes);
    uint16_t setCount = b->ReadUShort(BufferAt(S, 6));
    ReadRuleSets(
        b, S, 8, setCount, [&](uint32_t i, OT_COVERAGE* c) { members.AppendTo(static_cast<uint16_t>(i), c, b); },
        [&](uint16_t value, OT_COVERAGE* c) { members.AppendTo(value, c, b); }, &rules);
  } else if (fmt == 3) {
    uint16_t glyphCount = b->ReadUShort(BufferAt(S, 2));
    uint16_t substCount = b->ReadUShort(BufferAt(S, 4));
    auto rule = std::make_unique<OT_CONTEXT>();
    for (uint32_t g = 0; g < glyphCount; ++g) {
      rule->input.push_back(CoverageAt(b, BufferAt(S, b->ReadUShort(BufferAt(S, 6 + 2 * g))), font));
    }
    b->Seek(BufferAt(S, 6 + 2 * uint64_t{glyphCount}));
    ReadLookupRecords(b, substCount, rule.get());
    rules.push_back(std::move(rule));
  }
}

void OT_LSS_CHAINED_CONTEXT::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  if (b->ReadUShort(S) != 3) return;
  auto rule = std::make_unique<OT_CONTEXT>();
  uint32_t at = BufferAt(S, 2);
  auto readCoverages = [&](std::vector<std::unique_ptr<OT_COVERAGE>>* into, bool reverse) {
    uint16_t count = b->ReadUShort(at);
    std::vector<uint16_t> offsets(count);
    for (uint32_t j = 0; j < count; ++j) offsets[j] = b->ReadUShort();
    at = b->Tell();
    into->resize(count);
    for (uint32_t j = 0; j < count; ++j) {
      (*into)[reverse ? count - 1 - j : j] = CoverageAt(b, BufferAt(S, offsets[j]), font);
    }
  };
  readCoverages(&rule->backtrack, (b->flags & 1) != 0);
  readCoverages(&rule->input, false);
  readCoverages(&rule->lookahead, false);
  uint16_t substCount = b->ReadUShort(at);
  ReadLookupRecords(b, substCount, rule.get());
  rules.push_back(std::move(rule));
}

// ---- positioning subtables ----

void OT_LSP_SINGLE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  format = static_cast<int16_t>(b->ReadUShort(S));
  if (format != 1 && format != 2) return;
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  valueFormat = b->ReadUShort(BufferAt(S, 4));
  if (format == 1) {
    values.emplace_back().Read(b, BufferAt(S, 6), valueFormat);
    return;
  }
  uint16_t count = b->ReadUShort(BufferAt(S, 6));
  uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(coverage.Count()));
  for (uint32_t i = 0; i < n; ++i) {
    b->Spend(1);
    values.emplace_back().Read(b, BufferAt(S, 8 + uint64_t{i} * ValueSize(valueFormat)), valueFormat);
  }
}

namespace {

// Room for the pair records that reading the n pair sets of a format 1 subtable at S keeps,
// read from the bytes without moving the cursor, so that the records are reserved once: the
// sets in turn up to the first that does not lie wholly inside the table (where the reading
// fails). Sets may share their records; when their counts pass what the table's bytes hold
// once, the records kept (the non-empty ones) are counted one by one, within the work budget
// the reading has left, never on a claim.
size_t PairRoom(std::span<const uint8_t> bytes, uint32_t S, uint32_t n, uint16_t f1, uint16_t f2, uint64_t workLeft) {
  const uint32_t size1 = ValueSize(f1), recordSize = 2 + size1 + ValueSize(f2);
  bytes::Reader reader(bytes);
  auto at = [&](uint64_t position) -> std::optional<uint32_t> {
    if (!reader.Seek(position) || !reader.CanRead(1, 2)) return std::nullopt;
    return reader.U16();
  };
  // (first record, count) of each set read.
  std::vector<std::pair<const uint8_t*, uint32_t>> sets;
  uint64_t claimed = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const std::optional<uint32_t> offset = at(uint64_t{S} + 10 + 2 * uint64_t{i});
    const std::optional<uint32_t> count = offset ? at(uint64_t{S} + *offset) : std::nullopt;
    if (!count || !reader.CanRead(*count, recordSize)) break;
    sets.emplace_back(reader.Here(), *count);
    claimed += *count;
  }
  if (claimed <= bytes.size() / recordSize) return static_cast<size_t>(claimed);
  // True when a placement or advance value of the record is not 0.
  auto counts = [](const uint8_t* p, uint16_t format) {
    for (uint32_t bits = format & 0x0FFFu; bits != 0; bits &= bits - 1, p += 2) {
      if ((bits & -bits) <= 0x8u && bytes::LoadU16(p) != 0) return true;
    }
    return false;
  };
  uint64_t kept = 0, visited = 0;
  for (const auto& [first, count] : sets) {
    for (uint32_t k = 0; k < count && visited < workLeft; ++k, ++visited) {
      const uint8_t* p = first + uint64_t{k} * recordSize;
      if (counts(p + 2, f1) || counts(p + 2 + size1, f2)) ++kept;
    }
  }
  return static_cast<size_t>(kept);
}

// The second glyph of a glyph pair is referred to through the font as every read reference
// is: a glyph without a usable name is named now, in the order the pairs are read.
void KeepPartner(GlyphRefCache& refs, uint16_t second) {
  refs.Ref(second);
}

}  // namespace

void OT_LSP_PAIR::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  format = static_cast<int16_t>(b->ReadUShort(S));
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  const uint16_t f1 = b->ReadUShort(BufferAt(S, 4)), f2 = b->ReadUShort(BufferAt(S, 6));
  valueFormat1 = static_cast<int16_t>(f1);
  valueFormat2 = static_cast<int16_t>(f2);
  const uint32_t size1 = ValueSize(f1), size2 = ValueSize(f2);
  // Glyph pairs are kept sorted by first glyph, then second. Format 1 pairs mostly come in
  // that order; those this read adds to no earlier records are checked as they come.
  bool knownInOrder = false;
  if (format == 1) {
    uint16_t setCount = b->ReadUShort(BufferAt(S, 8));
    uint32_t n = std::min<uint32_t>(setCount, static_cast<uint32_t>(coverage.Count()));
    glyphPairs.reserve(glyphPairs.size() + PairRoom(b->Data(), S, n, f1, f2, b->WorkLeft()));
    GlyphRefCache own(font);
    GlyphRefCache* shared = GlyphRefCache::SharedBy(b, font);
    GlyphRefCache& refs = shared != nullptr ? *shared : own;
    const uint32_t recordSize = 2 + size1 + size2;
    knownInOrder = glyphPairs.empty() && records.empty();
    std::pair<uint16_t, uint16_t> lastPair{0, 0};
    auto noteOrder = [&](uint16_t first, uint16_t second) {
      const std::pair<uint16_t, uint16_t> pair{first, second};
      if (pair < lastPair) knownInOrder = false;
      lastPair = pair;
    };
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t set = BufferAt(S, b->ReadUShort(BufferAt(S, 10 + 2 * i)));
      uint16_t count = b->ReadUShort(set);
      uint32_t at = BufferAt(set, 2);
      // A set whose records all lie inside the table, and whose work the budget holds, is
      // decoded straight from the bytes: the records, the work charged and the cursor left
      // behind are those of the record-by-record reading below, which takes every other set
      // (and fails where it did).
      const uint64_t end = uint64_t{at} + uint64_t{count} * recordSize;
      if (end <= b->Size() && end < kAtCursor && b->TrySpend(count)) {
        const uint8_t* p = b->Data().data() + at;
        const uint16_t first = coverage.At(static_cast<int32_t>(i)).glyphId;
        for (uint32_t k = 0; k < count; ++k, p += recordSize) {
          OT_GLYPHPAIR& pair = glyphPairs.emplace_back();
          pair.value1.Decode(p + 2, f1);
          pair.value2.Decode(p + 2 + size1, f2);
          if (pair.value1.IsEmpty() && pair.value2.IsEmpty()) {
            glyphPairs.pop_back();
            continue;
          }
          pair.first = first;
          pair.second = bytes::LoadU16(p);
          KeepPartner(refs, pair.second);
          noteOrder(first, pair.second);
        }
        b->Seek(static_cast<uint32_t>(end));
        continue;
      }
      for (uint32_t k = 0; k < count; ++k) {
        b->Spend(1);
        uint16_t second = b->ReadUShort(at);
        OT_VALUE value1, value2;
        value1.Read(b, BufferAt(at, 2), f1);
        value2.Read(b, BufferAt(at, 2 + uint64_t{size1}), f2);
        at = BufferAt(at, 2 + uint64_t{size1} + size2);
        if (value1.IsEmpty() && value2.IsEmpty()) continue;
        const uint16_t first = coverage.At(static_cast<int32_t>(i)).glyphId;
        KeepPartner(refs, second);
        glyphPairs.push_back({first, second, value1, value2});
        noteOrder(first, second);
      }
    }
  } else if (format == 2) {
    OT_CLASSDEFINITION def1, def2;
    def1.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 8))), font);
    def2.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 10))), font);
    const uint16_t class1Count = b->ReadUShort(BufferAt(S, 12)), class2Count = b->ReadUShort(BufferAt(S, 14));
    ClassMembers members1(def1), members2(def2);
    // Class 0 of the first glyph: the coverage glyphs that ClassDef1 does not list.
    OT_COVERAGE class0;
    std::unordered_set<std::string> listed;
    for (const OT_GLYPHREF& g : def1.glyphs) listed.insert(g.name);
    for (const OT_GLYPHREF& g : coverage.glyphs) {
      if (listed.count(g.name) == 0) class0.Add(g);
    }
    uint32_t at = BufferAt(S, 16);
    for (uint32_t c1 = 0; c1 < class1Count; ++c1) {
      for (uint32_t c2 = 0; c2 < class2Count; ++c2) {
        b->Spend(1);
        OT_VALUE v1, v2;
        v1.Read(b, at, f1);
        v2.Read(b, BufferAt(at, size1), f2);
        at = BufferAt(at, uint64_t{size1} + size2);
        if (c2 == 0 || (v1.IsEmpty() && v2.IsEmpty())) continue;
        OT_PAIRRECORD& record = records.emplace_back();
        if (c1 == 0) {
          b->Spend(class0.glyphs.size());
          record.first = class0;
        } else {
          members1.AppendTo(static_cast<uint16_t>(c1), &record.first, b);
        }
        members2.AppendTo(static_cast<uint16_t>(c2), &record.second, b);
        if (record.first.Count() == 0 || record.second.Count() == 0) {
          records.pop_back();
          continue;
        }
        record.value1.CopyFrom(v1);
        record.value2.CopyFrom(v2);
      }
    }
  }
  if (knownInOrder) return;
  // Records of one glyph on either side join the glyph pairs, in their order.
  if (std::any_of(records.begin(), records.end(),
                  [](const OT_PAIRRECORD& r) { return r.IsGlyphPair(); })) {
    std::vector<OT_PAIRRECORD> classPairs;
    for (OT_PAIRRECORD& r : records) {
      if (r.IsGlyphPair()) {
        glyphPairs.push_back({r.first.At(0).glyphId, r.second.At(0).glyphId, r.value1, r.value2});
      } else {
        classPairs.push_back(std::move(r));
      }
    }
    records = std::move(classPairs);
  }
  // Each kind by first glyph, then second; glyph pairs usually arrive in this order already.
  const auto pairBefore = [](const OT_GLYPHPAIR& a, const OT_GLYPHPAIR& b) {
    return a.Key() < b.Key();
  };
  if (!std::is_sorted(glyphPairs.begin(), glyphPairs.end(), pairBefore)) {
    std::stable_sort(glyphPairs.begin(), glyphPairs.end(), pairBefore);
  }
  const auto recordBefore = [](const OT_PAIRRECORD& a, const OT_PAIRRECORD& b) {
    return std::pair{a.first.At(0).glyphId, a.second.At(0).glyphId} <
           std::pair{b.first.At(0).glyphId, b.second.At(0).glyphId};
  };
  if (!std::is_sorted(records.begin(), records.end(), recordBefore)) {
    std::stable_sort(records.begin(), records.end(), recordBefore);
  }
}

void OT_LSP_CURSIVE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  OT_BUFFER* data = b;
  format = static_cast<int16_t>(b->ReadUShort(S));
  coverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  uint16_t count = b->ReadUShort(BufferAt(S, 4));
  for (uint32_t i = 0; i < count; ++i) {
    b->Spend(1);
    uint16_t entryOffset = b->ReadUShort(BufferAt(S, 6 + 4 * i));
    uint16_t exitOffset = b->ReadUShort();
    OT_ENTRYEXIT record{AbsentAnchor(), AbsentAnchor()};
    const bool covered = i < static_cast<uint32_t>(coverage.Count());
    if (entryOffset != 0) {
      ReadNamedAnchor(data, BufferAt(S, entryOffset), &record.entry, "cursive", static_cast<int32_t>(i));
      if (covered) CopyAnchorToGlyph(font, coverage.At(static_cast<int32_t>(i)).glyphId, record.entry);
    }
    if (exitOffset != 0) {
      ReadNamedAnchor(data, BufferAt(S, exitOffset), &record.exit, "_cursive", static_cast<int32_t>(i));
      if (covered) CopyAnchorToGlyph(font, coverage.At(static_cast<int32_t>(i)).glyphId, record.exit);
    }
    records.push_back(record);
  }
}

void OT_LSP_MARKTOBASE::Read(OT_BUFFER* b, uint32_t S, FONT* font) {
  OT_BUFFER* data = b;
  format = static_cast<int16_t>(b->ReadUShort(S));
  markCoverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 2))), font);
  baseCoverage.Read(b, BufferAt(S, b->ReadUShort(BufferAt(S, 4))), font);
  classCount = b->ReadUShort(BufferAt(S, 6));
  const uint32_t M = BufferAt(S, b->ReadUShort(BufferAt(S, 8)));
  const uint32_t B = BufferAt(S, b->ReadUShort(BufferAt(S, 10)));
  // Room for the records that the bytes can hold (4 bytes a mark, 2 an anchor offset), never
  // for what the counts merely claim.
  auto room = [&](uint64_t claimed, uint32_t from, uint32_t size) {
    const uint64_t held = b->Size() > from ? (uint64_t{b->Size()} - from) / size : 0;
    return static_cast<size_t>(std::min(claimed, held));
  };
  uint16_t markCount = b->ReadUShort(M);
  markRecords.reserve(markRecords.size() + room(markCount, M, 4));
  for (uint32_t i = 0; i < markCount; ++i) {
    b->Spend(1);
    OT_MARKRECORD record;
    record.markClass = b->ReadUShort(BufferAt(M, 2 + 4 * i));
    uint16_t anchorOffset = b->ReadUShort();
    ReadNamedAnchor(data, BufferAt(M, anchorOffset), &record.anchor, "_mark", record.markClass);
    if (i < static_cast<uint32_t>(markCoverage.Count())) {
      CopyAnchorToGlyph(font, markCoverage.At(static_cast<int32_t>(i)).glyphId, record.anchor);
    }
    markRecords.push_back(record);
  }
  uint16_t baseCount = b->ReadUShort(B);
  baseAnchors.reserve(baseAnchors.size() + room(uint64_t{baseCount} * classCount, B, 2));
  for (uint32_t i = 0; i < baseCount; ++i) {
    for (uint32_t k = 0; k < classCount; ++k) {
      b->Spend(1);
      uint16_t offset = b->ReadUShort(BufferAt(B, 2 + 2 * (uint64_t{i} * classCount + k)));
      // A base without an anchor for a class keeps its place with an absent anchor.
      OT_LIST_RECORD anchor = AbsentAnchor();
      if (offset != 0) {
        ReadNamedAnchor(data, BufferAt(B, offset), &anchor, "mark", static_cast<int32_t>(k));
        if (i < static_cast<uint32_t>(baseCoverage.Count())) {
          CopyAnchorToGlyph(font, baseCoverage.At(static_cast<int32_t>(i)).glyphId, anchor);
        }
      } else {
        NameAnchor(anchor.name, "mark", static_cast<int32_t>(k));
      }
      baseAnchors.push_back(anchor);
    }
  }
}

}  // namespace fontlib::layout
