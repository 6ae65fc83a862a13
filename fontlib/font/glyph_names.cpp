// Naming the glyphs of a font: generic names by number, unique names with numeric
// suffixes, names from Unicode values, names from a list by encoding position, and the
// library's glyph order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/glyph_name_slots.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

// Tries past the first before NewGlyphName turns to random numbers.
constexpr int32_t kSequentialTries = 17;
// Random tries before NewGlyphName goes back to counting (the random names are only 4097).
constexpr int32_t kRandomTries = 4 * 4097;
constexpr size_t kLongestUniqueBase = 250;

int32_t RandomNameNumber(std::minstd_rand* random) {
  auto r = static_cast<int32_t>((*random)() % 32768);
  return r * 4096 / 32767;
}

// How MakeUniqueGlyphName splits a base: the stem and the first counter.
void SplitUniqueBase(const std::string& base, std::string* stem, int32_t* counter) {
  *stem = base;
  *counter = 1;
  size_t n = base.size();
  if (n >= 4 && base[n - 4] == '.') {
    const char* digits = base.c_str() + n - 3;
    char* end = nullptr;
    long d = std::strtol(digits, &end, 10);
    if (end != digits) {
      *counter = static_cast<int32_t>(d) + 1;
      if (n > 4) *stem = base.substr(0, n - 4);
    }
  }
}

std::string SuffixedName(const std::string& stem, int32_t counter) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%03d", counter);
  return stem + suffix;
}

}  // namespace

void FONT::GlyphNameForIndex(int32_t i, std::string* out, int hex) const {
  if (i < 0) {
    std::minstd_rand random(static_cast<uint32_t>(std::time(nullptr)));
    i = RandomNameNumber(&random);
  }
  char text[64];
  if (hex) {
    std::snprintf(text, sizeof text, "_%.4Xh", static_cast<unsigned>(i));
    *out = text;
    return;
  }
  static const char* const kFirstNames[3] = {".notdef", "NULL", "CR"};
  if (i < 3) {
    int32_t found = -1;
    if (!const_cast<FONT*>(this)->FindGlyph(kFirstNames[i], &found, 0)) {
      *out = kFirstNames[i];
      return;
    }
  }
  FormatNewGlyphName(text, sizeof text, static_cast<uint32_t>(i));
  *out = text;
}

int32_t FONT::NewGlyphName(int32_t i, std::string* out, int hex) {
  std::minstd_rand random(static_cast<uint32_t>(std::time(nullptr)));
  int32_t failed = 0;
  int32_t number = i;
  int32_t found = -1;
  for (;;) {
    GlyphNameForIndex(number, out, hex);
    if (!FindGlyph(out->c_str(), &found, 1)) return i + failed + 1;
    ++failed;
    if (failed <= kSequentialTries || failed > kSequentialTries + kRandomTries) {
      // Counting on once the random names are spent: some number past the glyph count is free.
      number = failed > kSequentialTries + kRandomTries ? i + failed - kRandomTries : i + failed;
    } else {
      number = RandomNameNumber(&random);
    }
  }
}

void FONT::MakeUniqueGlyphName(const char* base, std::string* out) {
  std::string text = base != nullptr ? std::string(base).substr(0, kLongestUniqueBase) : std::string();
  std::string stem;
  int32_t counter = 1;
  SplitUniqueBase(text, &stem, &counter);
  int32_t found = -1;
  for (;; ++counter) {
    *out = SuffixedName(stem, counter);
    if (!FindGlyph(out->c_str(), &found, 1)) return;
  }
}

int FONT::MakeGlyphNamesUnique() {
  DropNameIndex();
  if (glyphs->count <= 1) return 0;
  // A name already seen at a lower index is a repeat; one pass over the names finds them
  // without sorting every name.
  GlyphNameSlots seen(*this);
  std::vector<int32_t> repeated;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (seen.Enter(g) >= 0) repeated.push_back(g);
  }
  if (repeated.empty()) return 0;
  // Renamed in name order, then glyph order: each new name depends on those given before it.
  std::stable_sort(repeated.begin(), repeated.end(), [this](int32_t a, int32_t b) {
    return std::strcmp(GetGlyph(a)->GetName(), GetGlyph(b)->GetName()) < 0;
  });
  for (int32_t g : repeated) {
    std::string unique;
    MakeUniqueGlyphName(GetGlyph(g)->GetName(), &unique);
    GetGlyph(g)->SetName(unique.c_str(), 1);
    DropNameIndex();
  }
  return 1;
}

void FONT::NameGlyphFromUnicode(GLYPH* glyph, int32_t i) {
  if (glyph == nullptr) return;
  int32_t found = -1;
  for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
    std::string name = GlyphNameOfValue(glyph->GetUnicode(k));
    if (!name.empty() && !FindGlyph(name.c_str(), &found, 0)) {
      glyph->SetName(name.c_str(), 1);
      DropNameIndex();
      return;
    }
  }
  std::string name;
  NewGlyphName(i, &name, 0);
  glyph->SetName(name.c_str(), 1);
  DropNameIndex();
}

void FONT::NameGlyphsFromUnicode(uint32_t options, const std::vector<bool>* selection) {
  DropNameIndex();
  SetModified(1);
  auto selected = [selection](int32_t g) {
    return selection == nullptr || (g < static_cast<int32_t>(selection->size()) && (*selection)[static_cast<size_t>(g)]);
  };
  bool keep = (options & 0x04) != 0;
  if (!keep) {
    for (int32_t g = 0; g < glyphs->count; ++g) {
      if (glyphs->data[g] != nullptr && selected(g)) glyphs->data[g]->SetName("", 1);
    }
  }
  std::set<std::string> assigned;
  std::vector<int32_t> aside;
  int32_t counter = 0;
  int32_t found = -1;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr || !selected(g)) continue;
    bool named = false;
    for (int32_t k = 0; k < glyph->GetUnicodeCount() && !named; ++k) {
      std::string name = GlyphNameOfValue(glyph->GetUnicode(k));
      if (name.empty() || FindGlyph(name.c_str(), &found, 0)) continue;
      glyph->SetName(name.c_str(), 1);
      assigned.insert(name);
      named = true;
    }
    DropNameIndex();
    if (named) continue;
    if (keep) {
      aside.push_back(g);
      continue;
    }
    std::string name;
    counter = NewGlyphName(counter, &name, 0);
    glyph->SetName(name.c_str(), 1);
    DropNameIndex();
  }
  for (int32_t g : aside) {
    GLYPH* glyph = glyphs->data[g];
    std::string own = glyph->GetName() != nullptr ? glyph->GetName() : "";
    if (assigned.count(own) != 0) {
      std::string stem;
      int32_t n = 1;
      SplitUniqueBase(own.substr(0, kLongestUniqueBase), &stem, &n);
      while (assigned.count(SuffixedName(stem, n)) != 0) ++n;
      own = SuffixedName(stem, n);
      glyph->SetName(own.c_str(), 1);
    }
    assigned.insert(own);
  }
  DropNameIndex();
}

int FONT::ApplyGlyphNameList(const ITEMARRAY<char*>* names, uint32_t option) {
  if (names == nullptr || encoding == nullptr) return 0;
  for (int32_t s = 0; s < slotCount && s <= lastSlot; ++s) {
    int32_t g = GlyphAtSlot(s);
    GLYPH* glyph = GetGlyph(g);
    const char* listed = NameAt(*names, s);
    if (glyph == nullptr || listed == nullptr) continue;
    const char* own = glyph->GetName();
    if (own != nullptr && std::strcmp(own, listed) == 0) continue;
    std::string oldName = own != nullptr ? own : "";
    int32_t other = -1;
    if (FindGlyph(listed, &other, 0) && other != g) {
      if (option & 0xFFFF) {
        glyphs->data[other]->SetName(oldName.c_str(), 1);
      } else {
        std::string fresh;
        NewGlyphName(other, &fresh, 0);
        glyphs->data[other]->SetName(fresh.c_str(), 1);
      }
    }
    glyph->SetName(listed, 1);
    DropNameIndex();
  }
  SetModified(1);
  return 1;
}

int FONT::CompareGlyphs(const GLYPH* a, const GLYPH* b) const {
  const LIBRARY_OPTIONS* options = LibraryOptions();
  int32_t mode = options != nullptr ? options->glyphSortMode : 0;
  auto byName = [](const GLYPH* x, const GLYPH* y) {
    const char* p = x != nullptr ? x->GetName() : nullptr;
    const char* q = y != nullptr ? y->GetName() : nullptr;
    if (p == nullptr || q == nullptr) return p == q ? 0 : (p == nullptr ? -1 : 1);
    size_t lp = std::strlen(p), lq = std::strlen(q);
    if (lp != lq) return lp < lq ? -1 : 1;
    int c = std::strcmp(p, q);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  if (mode == 0) return byName(a, b);
  if (mode != 1) return 0;
  int32_t sa = SlotOfGlyphObject(a), sb = SlotOfGlyphObject(b);
  if (sa >= 0 && sb >= 0) return sa < sb ? -1 : (sa > sb ? 1 : 0);
  if (sa >= 0 || sb >= 0) return sa >= 0 ? -1 : 1;
  return byName(a, b);
}

GLYPH* FONT::FindGlyphNamed(const char* name) {
  int32_t index = -1;
  return FindGlyph(name, &index, 1) ? GetGlyph(index) : nullptr;
}

}  // namespace fontlib
