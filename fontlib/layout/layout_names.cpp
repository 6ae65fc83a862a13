// Names for the layout read from a binary font: class registration, merging and naming of
// the class table, and descriptive names for glyphs the font leaves unnamed, derived from the
// substitutions that produce them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

namespace {

void SetEntryName(OT_CLASSENTRY* entry, const std::string& name) {
  std::snprintf(entry->name, sizeof entry->name, "%s", name.c_str());
}

// The first of base + "1", base + "2", ... not in use.
std::string FirstFreeNumbered(const std::string& base, const std::set<std::string>& used) {
  for (int32_t k = 1;; ++k) {
    std::string candidate = base + std::to_string(k);
    if (used.count(candidate.substr(0, 127)) == 0) return candidate.substr(0, 127);
  }
}

std::string CoverageKey(const OT_COVERAGE& c) {
  std::string key;
  for (const OT_GLYPHREF& g : c.glyphs) {
    key += g.name;
    key += '\0';
  }
  return key;
}

bool GlyphNameFree(FONT* font, const std::string& name) {
  int32_t index = -1;
  return !font->FindGlyph(name.c_str(), &index, 0);
}

void NameGlyph(FONT* font, GLYPH* glyph, const std::string& name) {
  glyph->SetName(name.c_str(), 0);
  font->DropNameIndex();
}

}  // namespace

void OT_DATA::RegisterClass(OT_COVERAGE* coverage, bool kern) {
  if (coverage == nullptr || coverage->Count() <= 1) return;
  OT_CLASSENTRY entry;
  entry.coverage = coverage;
  std::snprintf(entry.name, sizeof entry.name, kern ? "_kern%d" : "class%d", static_cast<int>(classTable.size()));
  entry.useCount = coverage->Count() > 8 ? 1 : 0;
  classTable.push_back(entry);
}

void OT_DATA::NameClasses() {
  std::stable_sort(classTable.begin(), classTable.end(), [](const OT_CLASSENTRY& a, const OT_CLASSENTRY& b) {
    if (a.coverage->Count() != b.coverage->Count()) return a.coverage->Count() < b.coverage->Count();
    return std::strcmp(a.name, b.name) < 0;  // strcmp compares as unsigned bytes
  });

  // Merge an entry into the first earlier one with an equal coverage that is a kern class or
  // holds more than 5 glyphs.
  std::vector<OT_CLASSENTRY> kept;
  std::unordered_map<std::string, size_t> firstEligible;
  for (OT_CLASSENTRY& entry : classTable) {
    std::string key = CoverageKey(*entry.coverage);
    auto it = firstEligible.find(key);
    if (it != firstEligible.end()) {
      entry.coverage->classIndex = static_cast<int32_t>(it->second);
      kept[it->second].useCount += 1;
      continue;
    }
    if (entry.name[0] == '_' || entry.coverage->Count() > 5) firstEligible.emplace(key, kept.size());
    kept.push_back(entry);
  }
  classTable = std::move(kept);

  std::set<std::string> used;
  for (const OT_CLASSENTRY& e : classTable) used.insert(e.name);

  for (OT_CLASSENTRY& e : classTable) {
    if (std::strncmp(e.name, "_kern", 5) != 0 || e.coverage->Count() == 0 || e.coverage->At(0).name[0] == 0) continue;
    std::string candidate = std::string("_") + e.coverage->At(0).name;
    if (used.count(candidate) != 0) candidate = FirstFreeNumbered(candidate, used);
    SetEntryName(&e, candidate);
    used.insert(e.name);
  }

  for (size_t i = 0; i < classTable.size(); ++i) {
    OT_CLASSENTRY& e = classTable[i];
    if (e.useCount > 0 && e.coverage->classIndex < 0) e.coverage->classIndex = static_cast<int32_t>(i);
  }

  for (size_t f = 0; f < features.size(); ++f) {
    if (!features[f]) continue;
    for (int32_t l : features[f]->lookups) {
      if (OT_LOOKUP* lookup = LookupAt(l)) {
        for (auto& s : lookup->subtables) s->SetClassFeature(this, static_cast<int32_t>(f));
      }
    }
  }

  for (OT_CLASSENTRY& e : classTable) {
    OT_FEATURE* feature = FeatureAt(e.feature);
    if (feature == nullptr || std::strncmp(e.name, "class", 5) != 0) continue;
    std::string tag = TagToString(feature->tag);
    if (tag.empty()) continue;
    SetEntryName(&e, FirstFreeNumbered(tag, used));
    used.insert(e.name);
  }
}

int32_t OT_DATA::GenerateNames(FONT* font, ProgressCallback progress) {
  // A subtable's naming pass under a tag depends on nothing but the glyph names (and the
  // glyph list): when a pass renamed nothing, the same pass while the font's names stamp is
  // still the same would rename nothing again. Fonts list one feature per script and
  // language, mostly over the same lookups, so most passes repeat one that changed nothing.
  // With a progress callback every pass runs, as it reports each glyph it looks at; so do the
  // passes of contextual subtables, which report nested lookups they cannot find.
  std::map<std::pair<const OT_LOOKUP_SUBTABLE*, uint32_t>, uint64_t> unchanged;
  for (const auto& feature : features) {
    if (!feature || TagEquals(feature->tag, "aalt") || feature->languages.empty() || feature->lookups.empty()) continue;
    char tag[5];
    std::memcpy(tag, TagToString(feature->tag), sizeof tag);
    for (int32_t l : feature->lookups) {
      OT_LOOKUP* lookup = LookupAt(l);
      if (lookup == nullptr || lookup->table != kTableGsub) continue;
      for (auto& s : lookup->subtables) {
        const std::pair<const OT_LOOKUP_SUBTABLE*, uint32_t> pass{s.get(), feature->tag};
        const bool repeatable = progress == nullptr && dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s.get()) == nullptr;
        const uint64_t names = font != nullptr && repeatable ? font->namesStamp : 0;
        if (names != 0) {
          auto it = unchanged.find(pass);
          if (it != unchanged.end() && it->second == names) continue;
        }
        namingVisited.clear();
        s->GenerateNames(this, tag, font, progress);
        if (names != 0 && font->namesStamp == names) unchanged[pass] = names;
      }
    }
  }
  namingVisited.clear();
  // No glyph is renamed from here on but the unnamed ones a reference names, which the
  // shared references never hold before they are named. A subtable read from this font while
  // its names stood as they stand now holds what a refresh would make (references of named
  // glyphs rename nothing when made again, and the glyph classes were read before the
  // lookups), so it is left as it is: most references are those of the pair subtables.
  GlyphRefCache refs(font);
  const uint64_t names = font != nullptr ? font->namesStamp : 0;
  for (const auto& lookup : lookups) {
    if (!lookup) continue;
    for (auto& s : lookup->subtables) {
      if (names != 0 && s->refsNamesStamp == names) continue;
      s->RefreshFrom(refs);
    }
  }
  return static_cast<int32_t>(lookups.size());
}

void OT_LSS_SINGLE::GenerateNames(OT_DATA*, const char* tag, FONT* font, ProgressCallback progress) {
  if (font == nullptr || tag == nullptr) return;
  const int32_t n = std::min(coverage.Count(), substitutes.Count());
  for (int32_t i = 0; i < n; ++i) {
    GLYPH* source = font->GetGlyph(coverage.At(i).glyphId);
    GLYPH* target = font->GetGlyph(substitutes.At(i).glyphId);
    if (source == nullptr || target == nullptr || IsGeneratedName(source) || !IsGeneratedName(target)) continue;
    std::string base = source->GetName();
    const std::string t = tag;
    std::string taken;
    size_t firstDot = base.find('.');
    if (firstDot != std::string::npos) {
      std::string candidate = base.substr(0, firstDot) + "." + t;
      if (GlyphNameFree(font, candidate)) {
        taken = candidate;
      } else {
        for (size_t dot = base.find('.', firstDot + 1); dot != std::string::npos; dot = base.find('.', dot + 1)) {
          candidate = base.substr(0, dot) + "_" + t;
          if (GlyphNameFree(font, candidate)) {
            taken = candidate;
            break;
          }
          base[dot] = '_';
        }
      }
    }
    if (taken.empty()) {
      std::string candidate = base + (base.find('.') != std::string::npos ? "_" : ".") + t;
      if (GlyphNameFree(font, candidate)) taken = candidate;
    }
    if (!taken.empty()) NameGlyph(font, target, taken);
    if (progress) progress(0, 0);
  }
}

void OT_LSS_LIGATURE::GenerateNames(OT_DATA*, const char*, FONT* font, ProgressCallback progress) {
  if (font == nullptr) return;
  for (int32_t i = 0; i < ligatures.Count() && i < static_cast<int32_t>(components.size()); ++i) {
    GLYPH* ligature = font->GetGlyph(ligatures.At(i).glyphId);
    if (ligature == nullptr || !IsGeneratedName(ligature)) continue;
    std::string joined;
    bool usable = true;
    for (const OT_GLYPHREF& c : components[static_cast<size_t>(i)]->glyphs) {
      GLYPH* component = font->GetGlyph(c.glyphId);
      if (component == nullptr || IsGeneratedName(component)) {
        usable = false;
        break;
      }
      if (!joined.empty()) joined += '_';
      joined += component->GetName();
    }
    if (usable && GlyphNameFree(font, joined)) NameGlyph(font, ligature, joined);
    if (progress) progress(0, 0);
  }
}

void OT_LSS_CHAINED_CONTEXT::GenerateNames(OT_DATA* data, const char* tag, FONT* font, ProgressCallback progress) {
  if (data == nullptr || data->nestingDepth >= OT_DATA::kMaxNesting) return;
  ++data->nestingDepth;
  for (auto& rule : rules) {
    for (const OT_LOOKUPRECORD& r : rule->records) {
      const int64_t index = int64_t{r.lookupIndex} + data->lookupBase;
      OT_LOOKUP* nested = data->LookupAt(index);
      if (nested != nullptr && nested->lookupType != 5) {
        // Naming again what was named in this pass changes nothing: each nested lookup is
        // visited once, which also ends cycles of contextual lookups.
        if (!data->namingVisited.insert(index).second) continue;
        for (auto& s : nested->subtables) s->GenerateNames(data, tag, font, progress);
      } else {
        std::fprintf(stderr, "OT_LSS_CHAINED_CONTEXT::GenerateNames - OT_LOOKUP is NULL for lookupindex %d",
                     static_cast<int>(index));
      }
    }
  }
  --data->nestingDepth;
}

}  // namespace fontlib::layout
