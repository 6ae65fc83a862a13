// The substitution layout as VOLT project text, kept in a font for visual layout editors:
// glyph definitions, groups, scripts with their language systems and features, substitution
// lookups with their contexts, and a fixed trailer. Every line ends with a single carriage
// return; positioning lookups give no text.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/layout/feature_text.h"

namespace fontlib::layout {

namespace {

constexpr char CR = '\r';

constexpr const char* kTrailer[] = {"GRID_PPEM 20", "PRESENTATION_PPEM 72", "PPOSITIONING_PPEM 144",
                                    "CMAP_FORMAT 1 0 0", "CMAP_FORMAT 3 1 4 END"};

// A name between double quotes. The format has no escape, so a quote inside a name (which
// would end the name early) is written as an underscore.
void Quoted(std::string& out, const std::string& name) {
  out += '"';
  for (char c : name) out += c == '"' ? '_' : c;
  out += '"';
}

std::string GroupName(int32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "cntx%03d", static_cast<int>(k));
  return name;
}

bool IsContext(const OT_LOOKUP& l) { return l.lookupType == 5 || l.lookupType == 6; }

const OT_LSS_CHAINED_CONTEXT* ContextOf(const OT_LOOKUP_SUBTABLE& s) {
  return dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(&s);
}

// A context subtable is defined as a lookup only when one of its rules gives a context
// block (a rule without lookup records substitutes nothing); a definition without any would
// not parse, and the features name only what is defined.
bool DefinesContext(const OT_LOOKUP_SUBTABLE& s) {
  const OT_LSS_CHAINED_CONTEXT* context = ContextOf(s);
  return context != nullptr && std::any_of(context->rules.begin(), context->rules.end(),
                                           [](const auto& r) { return r && !r->records.empty(); });
}

// Lookup names: the lookup's tag, made unique by its index when an earlier lookup has the
// same four characters (tags are numbered past 999 in four characters only).
std::vector<std::string> LookupNames(const OT_DATA& data) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < data.lookups.size(); ++i) {
    std::string name = data.lookups[i] ? TagToString(data.lookups[i]->tag) : "";
    if (!taken.insert(name).second) {
      name += "_" + std::to_string(i);
      taken.insert(name);
    }
    names.push_back(name);
  }
  return names;
}

// A context lookup is defined once per subtable, under the lookup name and its number.
std::string SubtableName(const std::string& lookup, size_t j) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%03d", static_cast<int>(j));
  return lookup + suffix;
}

void Element(std::string& out, const OT_COVERAGE& c) {
  if (c.Count() == 1) {
    out += " GLYPH ";
    Quoted(out, c.At(0).name);
  } else {
    out += " GROUP ";
    Quoted(out, GroupName(c.groupIndex));
  }
}

void SubLine(std::string& out, const char* head, const OT_GLYPHREF& g) {
  out += head;
  Quoted(out, g.name);
  out += CR;
}

}  // namespace

// ---- SUB records ----

void OT_LSS_SINGLE::WriteVoltText(std::string& out, const OT_DATA*, FONT*) {
  for (int32_t i = 0; i < coverage.Count() && i < substitutes.Count(); ++i) {
    SubLine(out, "SUB GLYPH ", coverage.At(i));
    SubLine(out, "WITH GLYPH ", substitutes.At(i));
    out += "END_SUB";
    out += CR;
  }
}

void OT_LSS_MULTIPLE::WriteVoltText(std::string& out, const OT_DATA*, FONT*) {
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(sequences.size()); ++i) {
    SubLine(out, "SUB GLYPH ", coverage.At(i));
    out += "WITH";
    for (const OT_GLYPHREF& g : sequences[static_cast<size_t>(i)]->glyphs) {
      out += " GLYPH ";
      Quoted(out, g.name);
    }
    out += CR;
    out += "END_SUB";
    out += CR;
  }
}

void OT_LSS_ALTERNATE::WriteVoltText(std::string& out, const OT_DATA*, FONT*) {
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(sequences.size()); ++i) {
    for (const OT_GLYPHREF& a : sequences[static_cast<size_t>(i)]->glyphs) {
      SubLine(out, "SUB GLYPH ", coverage.At(i));
      out += "WITH GLYPH ";
      Quoted(out, a.name);
      out += CR;
      out += "END_SUB";
      out += CR;
    }
  }
}

void OT_LSS_LIGATURE::WriteVoltText(std::string& out, const OT_DATA*, FONT*) {
  for (int32_t i = 0; i < ligatures.Count() && i < static_cast<int32_t>(components.size()); ++i) {
    out += "SUB";
    for (const OT_GLYPHREF& g : components[static_cast<size_t>(i)]->glyphs) {
      out += " GLYPH ";
      Quoted(out, g.name);
    }
    out += CR;
    SubLine(out, "WITH GLYPH ", ligatures.At(i));
    out += "END_SUB";
    out += CR;
  }
}

void OT_LSS_CHAINED_CONTEXT::WriteVoltText(std::string& out, const OT_DATA* data, FONT* font) {
  for (const auto& rule : rules) {
    if (rule) rule->WriteVoltText(out, data, font);
  }
}

void OT_CONTEXT::WriteVoltText(std::string& out, const OT_DATA* data, FONT* font) const {
  if (records.empty()) return;
  const auto s = static_cast<int32_t>(records[0].sequenceIndex);
  const auto inputs = static_cast<int32_t>(input.size());
  out += "IN_CONTEXT";
  out += CR;
  if (s + static_cast<int32_t>(backtrack.size()) > 0) {
    out += " LEFT";
    for (const auto& b : backtrack) Element(out, *b);
    for (int32_t p = 0; p < s && p < inputs; ++p) Element(out, *input[static_cast<size_t>(p)]);
    out += CR;
  }
  if (inputs - s - 1 + static_cast<int32_t>(lookahead.size()) > 0) {
    out += " RIGHT";
    for (int32_t p = s + 1; p < inputs; ++p) Element(out, *input[static_cast<size_t>(p)]);
    for (const auto& a : lookahead) Element(out, *a);
    out += CR;
  }
  out += "END_CONTEXT";
  out += CR;
  out += "AS_SUBSTITUTION";
  out += CR;
  const OT_LOOKUP* nested = data->LookupAt(int64_t{records[0].lookupIndex} + data->lookupBase);
  // A context's nested lookup is written as its substitutions, never as another context.
  if (nested != nullptr && !IsContext(*nested)) {
    for (const auto& sub : nested->subtables) sub->WriteVoltText(out, data, font);
  }
  out += "END_SUBSTITUTION";
  out += CR;
}

void WriteVoltProject(const OT_DATA& data, std::string& out, FONT* font) {
  out += CR;
  for (int32_t i = 0; font != nullptr && i < font->GlyphCount(); ++i) {
    const GLYPH* glyph = font->GetGlyph(i);
    if (glyph == nullptr) continue;
    out += "DEF_GLYPH ";
    Quoted(out, glyph->GetName() != nullptr ? glyph->GetName() : "");
    out += " ID " + std::to_string(i);
    if (glyph->GetUnicodeCount() > 0) out += " UNICODE " + std::to_string(glyph->GetUnicode(0));
    switch (glyph->glyphClass) {
      case 1: out += " TYPE BASE"; break;
      case 2:
        out += " TYPE LIGATURE COMPONENTS " +
               std::to_string((glyph->layout != nullptr ? glyph->layout->carets.count : 0) + 1);
        break;
      case 3: out += " TYPE MARK"; break;
      case 4: out += " TYPE COMPONENT"; break;
      default: break;
    }
    out += " END_GLYPH";
    out += CR;
  }

  // Groups from the font's classes, their names unique without regard to case.
  std::set<std::string> groups;
  auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int32_t c = 0; font != nullptr && c < font->classes.count; ++c) {
    char name[256];
    FONT::ClassName(name, sizeof name, font->classes.data[c]);
    std::string unique = name;
    for (int32_t n = 1; groups.count(folded(unique)) != 0; ++n) {
      char numbered[300];
      std::snprintf(numbered, sizeof numbered, "%s%03d", name, static_cast<int>(n));
      unique = numbered;
    }
    groups.insert(folded(unique));
    ITEMARRAY<int32_t> members;
    font->GetClassMembers(&members, font->classes.data[c]);
    if (members.count == 0) continue;
    out += "DEF_GROUP ";
    Quoted(out, unique);
    out += CR;
    out += " ENUM ";
    for (int32_t m = 0; m < members.count; ++m) {
      const GLYPH* g = font->GetGlyph(members.data[m]);
      if (g == nullptr || g->GetName() == nullptr) continue;
      out += "GLYPH ";
      Quoted(out, g->GetName());
      out += ' ';
    }
    out += "END_ENUM";
    out += CR;
    out += "END_GROUP";
    out += CR;
  }

  const std::vector<std::string> lookupNames = LookupNames(data);
  char name[128];
  auto nameOr = [&](uint32_t tag, int32_t kind) {
    return data.LookupTagName(tag, kind, name, sizeof name) != 0 && name[0] != 0 ? std::string(name)
                                                                                  : std::string(TagToString(tag));
  };
  for (const auto& script : data.scripts) {
    if (!script) continue;
    out += "DEF_SCRIPT NAME ";
    Quoted(out, nameOr(script->tag, 1));
    out += " TAG ";
    Quoted(out, TagToString(script->tag));
    out += CR;
    out += CR;
    auto languageSystem = [&](const OT_LANGUAGE& language, bool isDefault) {
      if (isDefault) {
        out += "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"";
        out += CR;
        out += CR;
      } else {
        out += "DEF_LANGSYS NAME ";
        Quoted(out, nameOr(language.tag, 2));
        out += " TAG ";
        Quoted(out, TagToString(language.tag));
        out += CR;
      }
      for (int32_t f : language.features) {
        const OT_FEATURE* feature = data.FeatureAt(f);
        if (feature == nullptr) continue;
        std::vector<std::string> names;
        for (int32_t l : feature->lookups) {
          const OT_LOOKUP* lookup = data.LookupAt(l);
          if (lookup == nullptr || lookup->table != kTableGsub) continue;
          if (IsContext(*lookup)) {
            for (size_t j = 0; j < lookup->subtables.size(); ++j) {
              if (DefinesContext(*lookup->subtables[j])) names.push_back(SubtableName(lookupNames[static_cast<size_t>(l)], j));
            }
          } else {
            names.push_back(lookupNames[static_cast<size_t>(l)]);
          }
        }
        if (names.empty()) continue;
        out += "DEF_FEATURE NAME ";
        Quoted(out, nameOr(feature->tag, 3));
        out += " TAG ";
        Quoted(out, TagToString(feature->tag));
        out += CR;
        for (const std::string& n : names) {
          out += " LOOKUP ";
          Quoted(out, n);
          out += CR;
        }
        out += "END_FEATURE";
        out += CR;
      }
      out += "END_LANGSYS";
      out += CR;
    };
    if (script->defaultLanguage) languageSystem(*script->defaultLanguage, true);
    for (const auto& language : script->languages) {
      if (language) languageSystem(*language, false);
    }
    out += "END_SCRIPT";
    out += CR;
  }

  // Context groups: every coverage of two or more glyphs in a context rule, numbered.
  std::vector<const OT_COVERAGE*> listed;
  for (const auto& lookup : data.lookups) {
    if (!lookup || lookup->table != kTableGsub || !IsContext(*lookup)) continue;
    for (const auto& s : lookup->subtables) {
      const OT_LSS_CHAINED_CONTEXT* context = ContextOf(*s);
      if (context == nullptr) continue;
      for (const auto& rule : context->rules) {
        if (!rule) continue;
        for (auto* list : {&rule->backtrack, &rule->input, &rule->lookahead}) {
          for (const auto& c : *list) {
            if (c->Count() < 2) {
              c->groupIndex = -1;
            } else {
              c->groupIndex = static_cast<int32_t>(listed.size());
              listed.push_back(c.get());
            }
          }
        }
      }
    }
  }
  for (size_t k = 0; k < listed.size(); ++k) {
    out += "DEF_GROUP ";
    Quoted(out, GroupName(static_cast<int32_t>(k)));
    out += CR;
    out += " ENUM";
    for (const OT_GLYPHREF& g : listed[k]->glyphs) {
      out += " GLYPH ";
      Quoted(out, g.name);
    }
    out += " END_ENUM";
    out += CR;
    out += "END_GROUP";
    out += CR;
  }

  for (size_t i = 0; i < data.lookups.size(); ++i) {
    OT_LOOKUP* lookup = data.lookups[i].get();
    if (lookup == nullptr || lookup->table != kTableGsub || lookup->referenced == 0) continue;
    const char* direction = (lookup->lookupFlag & 0x0001) != 0 ? "RTL" : "LTR";
    auto header = [&](const std::string& n) {
      out += "DEF_LOOKUP ";
      Quoted(out, n);
      out += " PROCESS_BASE PROCESS_MARKS ALL DIRECTION ";
      out += direction;
      out += CR;
    };
    if (lookup->lookupType >= 1 && lookup->lookupType <= 4) {
      header(lookupNames[i]);
      out += "IN_CONTEXT";
      out += CR;
      out += "END_CONTEXT";
      out += CR;
      out += "AS_SUBSTITUTION";
      out += CR;
      for (auto& s : lookup->subtables) s->WriteVoltText(out, &data, font);
      out += "END_SUBSTITUTION";
      out += CR;
    } else if (IsContext(*lookup)) {
      for (size_t j = 0; j < lookup->subtables.size(); ++j) {
        if (!DefinesContext(*lookup->subtables[j])) continue;
        header(SubtableName(lookupNames[i], j));
        lookup->subtables[j]->WriteVoltText(out, &data, font);
      }
    }
  }
  for (const char* line : kTrailer) {
    out += line;
    out += CR;
  }
}

}  // namespace fontlib::layout
