// The layout model as feature-file text: class definitions, language systems and one feature
// block per tag, each block's lookups written inline as named lookup blocks.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_context.h"

namespace fontlib::layout {

namespace {

constexpr char kEndOfLine = '\n';
constexpr const char* kBlockSeparator = "\r\n";

// A tag's text: its four characters, cut at a zero byte.
std::string TagText(uint32_t tag) { return std::string(TagToString(tag)); }

bool SameTag(const std::string& a, const char* b) { return std::strncmp(a.c_str(), b, 4) == 0 && a.size() <= 4; }

// The four bytes of the tag text, padded with zero bytes.
uint32_t TagOfText(const std::string& text) {
  char four[4] = {};
  std::memcpy(four, text.data(), std::min<size_t>(4, text.size()));
  return MakeTag(four);
}

// A lookup's name in the text: the tag followed by its index. A character the grammar does
// not take in a name (a tag's trailing blank) becomes an underscore.
std::string LookupName(const std::string& tag, int32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", tag.c_str(), static_cast<int>(index));
  for (char* c = name; *c != 0; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '.') *c = '_';
  }
  return name;
}

// A stored text byte for byte, unless it would include other files.
void WriteStoredText(std::string& out, const std::string& text) { out += HoldsInclude(text) ? kRefusedText : text; }

}  // namespace

void WriteCoverageText(std::string& out, const OT_COVERAGE& coverage, const OT_DATA& data, int32_t first,
                       int32_t count, int32_t bracketMode) {
  if (coverage.classIndex >= 0) {
    if (first == 0 && coverage.classIndex < static_cast<int32_t>(data.classTable.size())) {
      out += '@';
      out += data.classTable[static_cast<size_t>(coverage.classIndex)].name;
    }
    return;
  }
  if (count < 0 && first > 0) return;
  const int32_t end = count < 0 ? coverage.Count() : std::min(coverage.Count(), first + count);
  if (first >= end) return;
  if (end - first == 1 && bracketMode != kAlwaysBrackets) {
    WriteFeatureName(out, coverage.At(first).name);
    return;
  }
  if (bracketMode != kNoBrackets) out += '[';
  for (int32_t i = first; i < end; ++i) {
    if (i > first) out += ' ';
    WriteFeatureName(out, coverage.At(i).name);
  }
  if (bracketMode != kNoBrackets) out += ']';
}

void OT_DATA::WriteClassDefinitions(std::string& out) {
  if (!ClassText().empty()) {
    WriteStoredText(out, ClassText());
    return;
  }
  for (OT_CLASSENTRY& entry : classTable) {
    if (entry.useCount <= 0 || entry.coverage == nullptr) continue;
    out += '@';
    out += entry.name;
    out += " = ";
    // The class's own glyphs, not its name; always bracketed, as a definition needs.
    const int32_t saved = entry.coverage->classIndex;
    entry.coverage->classIndex = -1;
    if (entry.coverage->Count() == 0) out += "[]";
    WriteCoverageText(out, *entry.coverage, *this, 0, -1, kAlwaysBrackets);
    entry.coverage->classIndex = saved;
    out += ';';
    out += kEndOfLine;
  }
}

void WriteLanguageSystems(std::string& out, const OT_DATA& data) {
  if (!data.languageSystemText.empty()) {
    WriteStoredText(out, data.languageSystemText);
    return;
  }
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  const uint32_t dflt = MakeTag("dflt");
  for (const auto& script : data.scripts) {
    if (!script) continue;
    if (script->defaultLanguage) pairs.emplace_back(script->tag, dflt);
    for (const auto& language : script->languages) {
      if (language) pairs.emplace_back(script->tag, language->tag);
    }
  }
  const uint32_t DFLT = MakeTag("DFLT");
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) {
      if (a.first == DFLT || b.first == DFLT) return a.first == DFLT;
      return a.first < b.first;
    }
    if (a.second == b.second) return false;
    if (a.second == dflt || b.second == dflt) return a.second == dflt;
    return a.second < b.second;
  });
  // A repeated statement is refused by the compilers: each pair is written once.
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const auto& [script, language] : pairs) {
    out += "languagesystem ";
    out += TagText(script);
    out += ' ';
    out += TagText(language);
    out += ';';
    out += kEndOfLine;
  }
}

void WriteLookupFlag(std::string& out, OT_DATA& data, int32_t flag) {
  flag = static_cast<int16_t>(flag);
  if (flag == data.lastLookupFlag) return;
  data.lastLookupFlag = flag;
  static constexpr struct {
    int32_t bit;
    const char* text;
  } kFlags[] = {{0x0002, " IgnoreBaseGlyphs"}, {0x0004, " IgnoreLigatures"}, {0x0008, " IgnoreMarks"},
                {0x0001, " RightToLeft"}};
  out += "lookupflag";
  bool any = false;
  for (const auto& f : kFlags) {
    if (flag & f.bit) {
      out += f.text;
      any = true;
    }
  }
  // A flag of only mark-attachment bits has no words here; "lookupflag;" alone is no
  // statement, so it reads as flag 0.
  if (!any) out += " 0";
  out += ';';
  out += kEndOfLine;
}

void OT_DATA::WriteFeatureLookups(std::string& out, const std::vector<int32_t>& indices, const char* tag,
                                  std::vector<int32_t>& written, bool kernMode) {
  if (indices.empty()) return;
  const std::string T = tag;
  const bool blockMode = !SameTag(T, "aalt") && (kernMode || indices.size() >= 2);
  const int32_t commentMode = SameTag(T, "KERN") && kernFlag != 0 ? 1 : 0;
  for (int32_t i : indices) {
    OT_LOOKUP* lookup = LookupAt(i);
    const std::string name = LookupName(T, i);
    // A glyph belongs to one mark class in a lookup, but two mark-to-base subtables may class
    // the same mark differently: each subtable after the first becomes a lookup of its own,
    // named after the first, and always written as a named block.
    const size_t parts = lookup != nullptr && lookup->table == kTableGpos && lookup->lookupType == 4
                             ? std::max<size_t>(lookup->subtables.size(), 1)
                             : 1;
    auto partName = [&](size_t k) { return k == 0 ? name : name + "_" + std::to_string(k); };
    if (std::find(written.begin(), written.end(), i) != written.end()) {
      for (size_t k = 0; k < parts; ++k) {
        out += "lookup " + partName(k) + ";";
        out += kEndOfLine;
      }
      continue;
    }
    const bool inBlock = blockMode || parts > 1;
    // The body of each part first: a lookup whose subtables write nothing (kinds the text
    // cannot carry) gives no block, which the compilers would refuse, and no reference.
    std::vector<std::string> bodies(parts);
    const int32_t flagBefore = lastLookupFlag;
    for (size_t k = 0; k < parts && lookup != nullptr; ++k) {
      std::string& body = bodies[k];
      auto writeOne = [&](OT_LOOKUP_SUBTABLE& subtable) {
        subtable.writerMark = commentMode;
        subtable.WriteFeatureText(body, this);
        subtable.writerMark = 0;
      };
      if (parts > 1) {
        writeOne(*lookup->subtables[k]);
      } else if (!kernMode) {
        for (auto& s : lookup->subtables) writeOne(*s);
      } else {
        const bool pairLookup = lookup->table == kTableGpos && lookup->lookupType == 2;
        for (auto& s : lookup->subtables) {
          if (!(pairLookup && s->format == 2)) writeOne(*s);
        }
        for (size_t j = 0; pairLookup && j < lookup->subtables.size(); ++j) {
          if (lookup->subtables[j]->format == 1) continue;
          writeOne(*lookup->subtables[j]);
          if (j + 1 < lookup->subtables.size()) {
            body += "   subtable;";
            body += kEndOfLine;
          }
        }
      }
    }
    if (std::all_of(bodies.begin(), bodies.end(), [](const std::string& b) { return b.empty(); })) continue;
    lastLookupFlag = flagBefore;
    if (inBlock) written.push_back(i);
    // The bodies (a kerning lookup's may run to hundreds of kilobytes) are copied in with
    // their lines around them: room for all of them is made at once, not by doubling.
    size_t bodyBytes = 0;
    for (const std::string& body : bodies) bodyBytes += body.size();
    MakeRoom(out, bodyBytes + 64 * parts);
    for (size_t k = 0; k < parts; ++k) {
      if (inBlock) {
        out += "lookup " + partName(k) + " {";
        out += kEndOfLine;
      }
      if (k > 0) lastLookupFlag = -1;  // a block of its own starts from no flag
      WriteLookupFlag(out, *this, static_cast<int16_t>(lookup->lookupFlag));
      out += bodies[k];
      if (inBlock) {
        out += "} " + partName(k) + ";";
        out += kEndOfLine;
      }
    }
  }
}

void OT_DATA::WriteFeatureBlock(std::string& out, int32_t index, const char* tagOverride) {
  if (index < 0 || index >= static_cast<int32_t>(featureBlocks.size()) || !featureBlocks[static_cast<size_t>(index)]) {
    return;
  }
  auto* block = dynamic_cast<OT_FEATURE_INFO*>(featureBlocks[static_cast<size_t>(index)].get());
  const fontlib::OT_FEATURE_INFO& base = *featureBlocks[static_cast<size_t>(index)];
  if (!base.text.empty() && tagOverride == nullptr) {
    WriteStoredText(out, base.text);
    return;
  }
  if (block == nullptr || block->entries.empty()) return;
  const bool kernMode = SameTag(block->tag, "kern");
  std::string T = tagOverride != nullptr ? std::string(tagOverride).substr(0, 4) : block->tag;
  if (SameTag(T, "kern") && kernFlag != 0) T = "KERN";
  const bool aaltMode = SameTag(T, "aalt");
  char tagName[128];
  const bool named = LookupTagName(TagOfText(T), 3, tagName, sizeof tagName) != 0 && tagName[0] != 0;

  // A block without a single rule is no block to the compilers: it is not written.
  const size_t blockStart = out.size();
  out += "feature " + T + " {";
  if (named) {
    out += " # ";
    out += tagName;
    if (!block->note.empty()) {
      out += kEndOfLine;
      out += " # " + block->note;
    }
  } else if (!block->note.empty()) {
    out += " # " + block->note;
  }
  out += kEndOfLine;

  std::vector<int32_t> pending, written;
  bool anyRule = false;
  auto flush = [&] {
    const size_t before = out.size();
    WriteFeatureLookups(out, pending, T.c_str(), written, kernMode);
    anyRule = anyRule || out.size() > before;
    pending.clear();
  };

  uint32_t lastScript = MakeTag("....");
  uint32_t lastLanguage = MakeTag("....");
  int32_t scriptsSeen = 0, dfltCount = 0;
  size_t scriptFirst = 0;
  const auto& entries = block->entries;
  auto scriptOf = [&](const OT_LANGUAGE* l) -> const OT_SCRIPT* {
    if (l == nullptr || l->script < 0 || l->script >= static_cast<int32_t>(scripts.size())) return nullptr;
    return scripts[static_cast<size_t>(l->script)].get();
  };
  size_t i = 0;
  while (i < entries.size()) {
    const OT_LANGUAGE* L = entries[i].language;
    const OT_SCRIPT* S = scriptOf(L);
    if (L == nullptr || S == nullptr) {
      ++i;
      continue;
    }
    if (S->tag != lastScript) {
      lastLookupFlag = 0;
      flush();
      lastScript = S->tag;
      // Rules before the first script statement would reach every language system of the
      // file, so the first script is named too, "latn" included. aalt, which the compilers
      // take for all scripts at once, is written for its first script alone.
      if (aaltMode) {
        if (scriptsSeen > 0) break;
      } else {
        out += " script " + TagText(S->tag) + ";";
      }
      ++scriptsSeen;
      if (LookupTagName(S->tag, 1, tagName, sizeof tagName) != 0 && tagName[0] != 0) {
        out += " # ";
        out += tagName;
      }
      out += kEndOfLine;
      lastLanguage = MakeTag("....");
      dfltCount = 0;
      scriptFirst = i;
    }
    const bool isDflt = TagEquals(L->tag, "dflt");
    if (isDflt) ++dfltCount;
    if (L->tag != lastLanguage) {
      flush();
      lastLanguage = L->tag;
      if (!isDflt) {
        if (aaltMode) break;
        if (TagEquals(S->tag, "latn")) out += " script " + TagText(S->tag) + ";";
        out += " language " + TagText(L->tag);
        bool includes = dfltCount > 0;
        for (int32_t k = 0; includes && k < dfltCount; ++k) {
          const size_t at = i + static_cast<size_t>(k);
          includes = at < entries.size() && entries[at].language == L && scriptOf(entries[at].language) == S &&
                     entries[at].lookup == entries[scriptFirst + static_cast<size_t>(k)].lookup;
        }
        if (!includes) out += " exclude_dflt";
        out += ';';
        const OT_FEATURE* required = FeatureAt(L->requiredFeature);
        if (L->requiredFeature >= 0 && required != nullptr && TagText(required->tag) == T) out += " # required";
        if (LookupTagName(L->tag, 2, tagName, sizeof tagName) != 0 && tagName[0] != 0) {
          out += " # ";
          out += tagName;
        }
        out += kEndOfLine;
        if (includes) {
          i += static_cast<size_t>(dfltCount);
          continue;
        }
      }
    }
    pending.push_back(entries[i].lookup);
    ++i;
  }
  flush();
  if (!anyRule) {
    out.resize(blockStart);
    return;
  }
  out += "} " + T + ";";
  out += kEndOfLine;
}

void OT_DATA::WriteFeaturesExcept(std::string& out, const char* tag) {
  WriteClassDefinitions(out);
  out += kBlockSeparator;
  const size_t n = tag != nullptr ? std::min<size_t>(4, std::strlen(tag)) : 0;
  for (size_t b = 0; b < featureBlocks.size(); ++b) {
    if (!featureBlocks[b]) continue;
    if (n > 0 && featureBlocks[b]->tag.compare(0, 4, tag, n) == 0 && featureBlocks[b]->tag.size() <= 4) continue;
    WriteFeatureBlock(out, static_cast<int32_t>(b), nullptr);
    out += kBlockSeparator;
  }
}

void OT_DATA::BuildFeatureBlocks(bool withText) {
  featureBlocks.clear();
  LayoutContext().currentLayout = this;
  for (const auto& feature : features) {
    if (!feature) continue;
    const std::string tag = TagText(feature->tag);
    OT_FEATURE_INFO* block = nullptr;
    for (auto& b : featureBlocks) {
      if (b->tag == tag) {
        block = static_cast<OT_FEATURE_INFO*>(b.get());
        break;
      }
    }
    if (block == nullptr) {
      auto made = std::make_unique<OT_FEATURE_INFO>(feature->tag);
      made->note = feature->note;
      block = made.get();
      featureBlocks.push_back(std::move(made));
    }
    for (OT_LANGUAGE* language : feature->languages) {
      for (int32_t lookup : feature->lookups) block->entries.push_back({language, lookup});
    }
  }
  for (auto& b : featureBlocks) {
    auto* block = static_cast<OT_FEATURE_INFO*>(b.get());
    std::stable_sort(block->entries.begin(), block->entries.end(), FeatureEntryBefore);
    // A feature's rules for the DFLT script are taken only before those of any other script.
    std::stable_partition(block->entries.begin(), block->entries.end(), [&](const OT_FEATURE_INFO::Entry& e) {
      const OT_LANGUAGE* l = e.language;
      return l != nullptr && l->script >= 0 && l->script < static_cast<int32_t>(scripts.size()) &&
             scripts[static_cast<size_t>(l->script)] && TagEquals(scripts[static_cast<size_t>(l->script)]->tag, "DFLT");
    });
  }
  if (!withText) return;
  for (size_t b = 0; b < featureBlocks.size(); ++b) {
    std::string text;
    WriteFeatureBlock(text, static_cast<int32_t>(b), nullptr);
    featureBlocks[b]->text = std::move(text);
  }
  std::string classes;
  WriteClassDefinitions(classes);
  ClassText() = classes;
  std::string systems;
  WriteLanguageSystems(systems, *this);
  LanguageSystemText() = systems;
}

std::vector<int32_t> OT_DATA::UnwritableLookups(int16_t which) const {
  std::vector<int32_t> list;
  for (size_t i = 0; i < lookups.size(); ++i) {
    const OT_LOOKUP* lookup = lookups[i].get();
    if (lookup == nullptr || lookup->table != which) continue;
    const bool heldKind = NewSubtable(lookup->table, lookup->lookupType) != nullptr;
    const bool markFlags = (lookup->lookupFlag & 0xFF10) != 0;
    // Context subtables of the glyph and class formats are read without their rules.
    const bool lostRules = std::any_of(lookup->subtables.begin(), lookup->subtables.end(), [](const auto& s) {
      const auto* context = dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s.get());
      return context != nullptr && context->rules.empty();
    });
    if (!heldKind || markFlags || lostRules) list.push_back(static_cast<int32_t>(i));
  }
  return list;
}

}  // namespace fontlib::layout
