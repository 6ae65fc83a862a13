// Names in feature text: glyph and class names are held to the feature-file grammar, so that
// a name taken from a font cannot end a statement, open a block or pull in another file.
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/feature_text.h"

namespace fontlib::layout {

namespace {

constexpr size_t kLongestName = 63;

constexpr const char* kKeywords[] = {
#define FEATURE_KEYWORD(word) word,
#include "fontlib/layout/feature_keywords.def"
#undef FEATURE_KEYWORD
};

// Words kept by their length: a name is compared, first character first, with the few words
// of its own length only, and never hashed.
class WordsByLength {
 public:
  template <size_t kCount>
  explicit WordsByLength(const char* const (&words)[kCount]) {
    for (const std::string_view word : words) {
      if (word.size() >= byLength_.size()) byLength_.resize(word.size() + 1);
      byLength_[word.size()].push_back(word);
    }
  }

  bool Contains(std::string_view name) const {
    if (name.size() >= byLength_.size()) return false;
    for (const std::string_view word : byLength_[name.size()]) {
      if (word[0] == name[0] && word == name) return true;
    }
    return false;
  }

 private:
  std::vector<std::vector<std::string_view>> byLength_;
};

bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

// The first of base0, base1, ... that is legal and not taken.
std::string FreeName(const char* base, const std::set<std::string>& taken) {
  char name[80];
  for (int32_t n = 0;; ++n) {
    std::snprintf(name, sizeof name, "%s%d", base, static_cast<int>(n));
    if (taken.count(name) == 0) return name;
  }
}

}  // namespace

bool IsFeatureKeyword(const char* name) {
  if (name == nullptr) return false;
  // Asked once for every name a kern feature writes: most names have a length no keyword
  // has, or share it with a few keywords that begin differently.
  static const WordsByLength keywords(kKeywords);
  return keywords.Contains(name);
}

bool IsFeatureGlyphName(const char* name) {
  if (name == nullptr || name[0] == 0) return false;
  if (std::strcmp(name, ".notdef") == 0) return true;
  const size_t length = std::strlen(name);
  if (length > kLongestName || (name[0] >= '0' && name[0] <= '9') || name[0] == '.') return false;
  for (size_t i = 0; i < length; ++i) {
    if (!NameCharacter(name[i])) return false;
  }
  return true;
}

void WriteFeatureName(std::string& out, const char* name) {
  if (name == nullptr) return;
  if (IsFeatureKeyword(name)) out += '\\';
  out += name;
}

int32_t CheckFeatureNames(FONT* font, OT_DATA* data, std::vector<std::string>* notes) {
  int32_t renamed = 0;
  auto note = [&](const std::string& from, const std::string& to) {
    ++renamed;
    if (notes != nullptr) notes->push_back(from + " -> " + to);
  };
  if (font != nullptr) {
    std::set<std::string> taken;
    for (int32_t g = 0; g < font->GlyphCount(); ++g) {
      const GLYPH* glyph = font->GetGlyph(g);
      if (glyph != nullptr && glyph->GetName() != nullptr) taken.insert(glyph->GetName());
    }
    bool changed = false;
    for (int32_t g = 0; g < font->GlyphCount(); ++g) {
      GLYPH* glyph = font->GetGlyph(g);
      if (glyph == nullptr || glyph->GetName() == nullptr || glyph->GetName()[0] == 0 ||
          IsFeatureGlyphName(glyph->GetName())) {
        continue;
      }
      const std::string old = glyph->GetName();
      const std::string fresh = FreeName("glyph", taken);
      taken.insert(fresh);
      glyph->SetName(fresh.c_str(), 0);
      note(old, fresh);
      changed = true;
    }
    if (changed && data != nullptr) {
      GlyphRefCache refs(font);
      for (auto& lookup : data->lookups) {
        if (!lookup) continue;
        for (auto& s : lookup->subtables) s->RefreshFrom(refs);
      }
    }
  }
  if (data != nullptr) {
    std::set<std::string> taken;
    for (const OT_CLASSENTRY& entry : data->classTable) taken.insert(entry.name);
    for (OT_CLASSENTRY& entry : data->classTable) {
      if (IsFeatureGlyphName(entry.name) && entry.name[0] != '.') continue;
      const std::string old = entry.name;
      const std::string fresh = FreeName("_class", taken);
      taken.insert(fresh);
      std::snprintf(entry.name, sizeof entry.name, "%s", fresh.c_str());
      note("@" + old, "@" + fresh);
    }
  }
  return renamed;
}

}  // namespace fontlib::layout
