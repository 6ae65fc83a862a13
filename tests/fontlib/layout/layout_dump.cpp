#include "tests/fontlib/layout/layout_dump.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "fontlib/glyph/glyph.h"
#include "sfnt/table_directory.h"

namespace fontlib::layout::testing {

std::unique_ptr<FONT> FontWithGlyphs(const std::vector<std::string>& names) {
  auto font = std::make_unique<FONT>(0);
  for (const std::string& name : names) {
    GLYPH* g = new GLYPH(1);
    if (!name.empty()) g->SetName(name.c_str(), 0);
    font->glyphs->Append(&g, 1);
  }
  return font;
}

std::vector<uint8_t> TableOf(const std::vector<uint8_t>& file, const char* tag) {
  sfnt::TableDirectory directory = sfnt::ReadTableDirectory(file);
  uint32_t wanted = static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 | static_cast<uint8_t>(tag[1]) << 16 |
                    static_cast<uint8_t>(tag[2]) << 8 | static_cast<uint8_t>(tag[3]);
  const sfnt::DirectoryEntry* entry = directory.Find(wanted);
  if (entry == nullptr || !entry->inBounds) return {};
  return {file.begin() + entry->offset, file.begin() + entry->offset + entry->length};
}

int32_t ReadLayout(const std::vector<uint8_t>& file, FONT* font, OT_DATA* data) {
  static std::vector<uint8_t> gpos, gsub;  // the buffer keeps no copy
  gpos = TableOf(file, "GPOS");
  gsub = TableOf(file, "GSUB");
  int32_t result = gpos.empty() ? 0 : data->ReadTable(kTableGpos, gpos, font);
  int32_t second = gsub.empty() ? 0 : data->ReadTable(kTableGsub, gsub, font);
  return result != 0 ? result : second;
}

namespace {

std::string Sorted(const OT_COVERAGE& c) {
  std::vector<std::string> names;
  for (const OT_GLYPHREF& g : c.glyphs) names.emplace_back(g.name);
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

std::string InOrder(const OT_COVERAGE& c, const char* separator = " ") {
  std::string out;
  for (int32_t i = 0; i < c.Count(); ++i) out += (i ? separator : "") + std::string(c.At(i).name);
  return out;
}

std::string Value(const OT_VALUE& v) {
  std::ostringstream s;
  s << v.values[0] << ',' << v.values[1] << ',' << v.values[2] << ',' << v.values[3];
  return s.str();
}

std::string Anchor(const OT_LIST_RECORD& a) {
  if (a.x.pointIndex == kAnchorAbsent) return "-";
  return std::to_string(a.x.value) + "," + std::to_string(a.y.value);
}

std::string Coverages(const std::vector<std::unique_ptr<OT_COVERAGE>>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "|" : "") + Sorted(*list[i]);
  return out;
}

std::string Records(const OT_CONTEXT& rule) {
  std::string out;
  for (size_t i = 0; i < rule.records.size(); ++i) {
    out += (i ? "," : "") + std::to_string(rule.records[i].sequenceIndex) + ":" + std::to_string(rule.records[i].lookupIndex);
  }
  return out;
}

void DumpSubtable(const OT_LOOKUP_SUBTABLE* s, const FONT* font, std::ostream& out) {
  if (auto* t = dynamic_cast<const OT_LSS_SINGLE*>(s)) {
    out << " single ";
    for (int32_t i = 0; i < std::min(t->coverage.Count(), t->substitutes.Count()); ++i) {
      out << (i ? " " : "") << t->coverage.At(i).name << '>' << t->substitutes.At(i).name;
    }
    out << '\n';
  } else if (auto* m = dynamic_cast<const OT_LSS_MULTIPLE*>(s)) {
    out << (dynamic_cast<const OT_LSS_ALTERNATE*>(s) ? " alternate " : " multiple ");
    for (size_t i = 0; i < m->sequences.size(); ++i) {
      out << (i ? " " : "") << m->coverage.At(static_cast<int32_t>(i)).name << '>' << InOrder(*m->sequences[i], ",");
    }
    out << '\n';
  } else if (auto* l = dynamic_cast<const OT_LSS_LIGATURE*>(s)) {
    out << " ligature ";
    for (size_t i = 0; i < l->components.size(); ++i) {
      out << (i ? " " : "") << InOrder(*l->components[i], ",") << '>' << l->ligatures.At(static_cast<int32_t>(i)).name;
    }
    out << '\n';
  } else if (auto* c = dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s)) {
    const bool plain = dynamic_cast<const OT_LSS_CONTEXT*>(s) != nullptr;
    out << (plain ? " context\n" : " chain\n");
    for (const auto& rule : c->rules) {
      if (plain) {
        out << "  rule in=" << Coverages(rule->input) << " rec=" << Records(*rule) << '\n';
      } else {
        out << "  rule bt=" << Coverages(rule->backtrack) << " in=" << Coverages(rule->input)
            << " la=" << Coverages(rule->lookahead) << " rec=" << Records(*rule) << '\n';
      }
    }
  } else if (auto* p = dynamic_cast<const OT_LSP_SINGLE*>(s)) {
    out << " single format " << p->format << " cov " << InOrder(p->coverage) << '\n';
    if (p->format == 1) out << "  value " << Value(p->values.at(0)) << '\n';
    if (p->format == 2) {
      out << "  values";
      for (const OT_VALUE& v : p->values) out << ' ' << Value(v);
      out << '\n';
    }
  } else if (auto* q = dynamic_cast<const OT_LSP_PAIR*>(s)) {
    out << " pair format " << q->format << " cov " << InOrder(q->coverage) << '\n';
    auto name = [font](uint16_t id) -> std::string {
      const GLYPH* g = font != nullptr ? font->GetGlyph(id) : nullptr;
      return g != nullptr && g->GetName() != nullptr ? g->GetName() : "_" + std::to_string(id);
    };
    for (const OT_GLYPHPAIR& p : q->glyphPairs) {
      out << "  " << name(p.first) << " / " << name(p.second) << " = " << Value(p.value1) << ' '
          << Value(p.value2) << '\n';
    }
    for (const auto& r : q->records) {
      out << "  " << Sorted(r.first) << " / " << Sorted(r.second) << " = " << Value(r.value1) << ' ' << Value(r.value2)
          << '\n';
    }
  } else if (auto* k = dynamic_cast<const OT_LSP_CURSIVE*>(s)) {
    out << " cursive cov " << InOrder(k->coverage) << '\n';
    for (const auto& r : k->records) out << "  " << Anchor(r.entry) << ' ' << Anchor(r.exit) << '\n';
  } else if (auto* b = dynamic_cast<const OT_LSP_MARKTOBASE*>(s)) {
    out << " markbase classes " << b->classCount << " marks " << InOrder(b->markCoverage) << " bases "
        << InOrder(b->baseCoverage) << '\n';
    for (const auto& r : b->markRecords) out << "  mark " << r.markClass << ' ' << Anchor(r.anchor) << '\n';
    for (size_t i = 0; b->classCount != 0 && i < b->baseAnchors.size(); i += b->classCount) {
      out << "  base";
      for (size_t k2 = i; k2 < i + b->classCount && k2 < b->baseAnchors.size(); ++k2) out << ' ' << Anchor(b->baseAnchors[k2]);
      out << '\n';
    }
  }
}

std::string FeatureDesc(const OT_DATA& data, int32_t f) {
  const OT_FEATURE* feature = data.FeatureAt(f);
  if (feature == nullptr) return "-";
  std::string out = std::string(TagToString(feature->tag)) + "(";
  for (size_t i = 0; i < feature->lookups.size(); ++i) out += (i ? "," : "") + std::to_string(feature->lookups[i]);
  return out + ")";
}

}  // namespace

std::string Dump(const OT_DATA& data, const FONT* font) {
  std::ostringstream out;
  for (size_t i = 0; i < data.lookups.size(); ++i) {
    const OT_LOOKUP& l = *data.lookups[i];
    out << "lookup " << i << (l.table == kTableGpos ? " GPOS" : " GSUB") << " type " << l.lookupType << " flag "
        << l.lookupFlag << " subtables " << l.subtables.size() << '\n';
    for (const auto& s : l.subtables) DumpSubtable(s.get(), font, out);
  }
  std::vector<std::string> features;
  for (size_t f = 0; f < data.features.size(); ++f) features.push_back(FeatureDesc(data, static_cast<int32_t>(f)));
  std::sort(features.begin(), features.end());
  for (const auto& f : features) out << "feature " << f << '\n';
  std::map<std::pair<std::string, std::string>, std::string> languages;
  for (const auto& script : data.scripts) {
    std::vector<const OT_LANGUAGE*> all;
    if (script->defaultLanguage) all.push_back(script->defaultLanguage.get());
    for (const auto& l : script->languages) all.push_back(l.get());
    for (const OT_LANGUAGE* l : all) {
      std::vector<std::string> descs;
      for (int32_t f : l->features) descs.push_back(FeatureDesc(data, f));
      std::sort(descs.begin(), descs.end());
      std::string text = "required " + (l->requiredFeature >= 0 ? FeatureDesc(data, l->requiredFeature) : "-") + " features";
      for (const auto& d : descs) text += " " + d;
      if (descs.empty()) text += " ";
      std::string scriptTag = TagToString(script->tag);  // the tag text buffer is shared
      languages[{scriptTag, TagToString(l->tag)}] = text;
    }
  }
  for (const auto& [key, text] : languages) out << "language " << key.first << ' ' << key.second << ' ' << text << '\n';
  return out.str();
}

std::string InOrderNames(const OT_COVERAGE& coverage) { return InOrder(coverage); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace fontlib::layout::testing
