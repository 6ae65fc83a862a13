// Composite glyphs from recipes. A recipe names glyphs of the font joined by operators:
// "+" places an accent on the base (modifiers "<" ">" "|" ":" with an offset in thousandths
// of the em, "^" "~" for the vertical, "*" a scale in percent), "_" joins a glyph after
// what was built (with the pair kerning between them), "%" decomposes the result and "="
// names it. A name in apostrophes may hold operator characters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_lists.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

constexpr size_t kLongestRecipe = 255;
constexpr size_t kLongestComponentName = 127;
constexpr size_t kMostOffsetDigits = 255;
constexpr char kOperators[] = "+_=%";
constexpr char kModifiers[] = "<^>~|:%*";

enum HorizontalMode { kCentre, kLeft, kRight, kAbsolute };
enum VerticalMode { kAutomatic, kRaise, kNoShift };

struct Placement {
  HorizontalMode horizontal = kCentre;
  VerticalMode vertical = kAutomatic;
  int32_t offset = 0;
  double scale = 1.0;
};

// Reads decimal digits at `pos`; false (nothing read) when there are none. Values saturate.
bool ReadDigits(const std::string& text, size_t* pos, size_t most, int64_t* value) {
  size_t start = *pos;
  int64_t v = 0;
  while (*pos < text.size() && *pos - start < most && text[*pos] >= '0' && text[*pos] <= '9') {
    v = std::min<int64_t>(v * 10 + (text[*pos] - '0'), INT32_MAX);
    ++*pos;
  }
  *value = v;
  return *pos > start;
}

class RecipeBuilder {
 public:
  RecipeBuilder(FONT* font, GLYPH* glyph, uint16_t options, bool rightToLeft)
      : font_(font), glyph_(glyph), options_(options), rightToLeft_(rightToLeft), masters_(glyph->masters) {}
  ~RecipeBuilder() { delete placeholder_; }

  // Scans the recipe; a name after "=" is written to *finalName.
  void Run(const std::string& recipe, std::string* finalName, bool* decompose) {
    size_t pos = 0;
    int state = 0;
    while (pos <= recipe.size()) {
      std::string name = ReadName(recipe, &pos);
      Component(name, state);
      if (pos >= recipe.size()) break;
      char c = recipe[pos];
      if (c == '+') {
        ++pos;
        state = 1;
        ReadModifiers(recipe, &pos);
      } else if (c == '_') {
        ++pos;
        state = 2;
      } else if (c == '%') {
        *decompose = true;
        if (pos + 1 < recipe.size() && recipe[pos + 1] == '=') *finalName = recipe.substr(pos + 2);
        break;
      } else if (c == '=') {
        *finalName = recipe.substr(pos + 1);
        break;
      } else {
        ++pos;  // after a quoted name: skipped
      }
    }
  }

  void Finish(bool decompose) {
    if (decompose) Decompose();
    for (int32_t m = 0; m < masters_; ++m) glyph_->advances[m].x = static_cast<int16_t>(LowShort(running_[m]));
  }

 private:
  std::string ReadName(const std::string& recipe, size_t* pos) {
    std::string name;
    if (*pos < recipe.size() && recipe[*pos] == '\'') {
      size_t close = recipe.find('\'', *pos + 1);
      if (close != std::string::npos) {
        name = recipe.substr(*pos + 1, close - *pos - 1);
        *pos = close + 1;
        return name.substr(0, kLongestComponentName);
      }
      ++*pos;
    }
    size_t end = recipe.find_first_of(kOperators, *pos);
    if (end == std::string::npos) end = recipe.size();
    name = recipe.substr(*pos, end - *pos);
    *pos = end;
    return name.substr(0, kLongestComponentName);
  }

  void ReadModifiers(const std::string& recipe, size_t* pos) {
    place_ = Placement();
    int32_t unitsPerEm = font_->info.unitsPerEm;
    while (*pos < recipe.size() && std::strchr(kModifiers, recipe[*pos]) != nullptr) {
      char c = recipe[(*pos)++];
      int64_t n = 0;
      switch (c) {
        case '<':
        case '>':
        case '|':
        case ':':
          place_.horizontal = c == '<' ? kLeft : c == '>' ? kRight : c == '|' ? kAbsolute : kCentre;
          place_.offset = 0;
          if (ReadDigits(recipe, pos, kMostOffsetDigits, &n)) place_.offset = static_cast<int32_t>(unitsPerEm * n / 1000);
          break;
        case '^':
          place_.vertical = kRaise;
          break;
        case '~':
          place_.vertical = kNoShift;
          break;
        case '*':
          if (ReadDigits(recipe, pos, kMostOffsetDigits, &n)) place_.scale = static_cast<double>(n) / 100.0;
          break;
        default:
          break;
      }
    }
  }

  void Component(const std::string& name, int state) {
    int32_t index = -1;
    GLYPH* part = nullptr;
    if (font_->FindGlyph(name.c_str(), &index, 0)) {
      part = font_->GetGlyph(index);
    } else if (placeholder_ == nullptr) {
      placeholder_ = new GLYPH(masters_);
      placeholder_->SetName("", 0);
      for (int32_t m = 0; m < masters_; ++m) placeholder_->advances[m].x = 0;
      part = placeholder_;
      index = -1;
    } else {
      return;
    }
    if (first_ == nullptr) {
      first_ = part;
      previous_ = index;
    }
    if (state == 0) {
      if (placeholder_ == nullptr) AddReference(index);
    } else if (state == 1) {
      PlaceAccent(part, index);
    } else {
      Join(part, index);
    }
    if (state == 0 || state == 2) {
      for (int32_t m = 0; m < masters_; ++m) running_[m] += Advance(part, m);
    }
  }

  static int32_t Advance(const GLYPH* g, int32_t m) { return g->advances[m < g->masters ? m : 0].x; }

  int32_t ComponentCount() const { return glyph_->components != nullptr ? glyph_->components->count : 0; }

  void Box(const GLYPH* g, int32_t m, BOX* box) const {
    if (g == placeholder_) {
      box->SetEmpty();
      return;
    }
    VIEW_CONTEXT view;
    view.master = m < g->masters ? m : 0;
    const GLYPH_LIST list = FontGlyphs();
    *box = g->MeasureBounds(&view, &list, 0.0, 0);
  }

  GLYPH_LIST FontGlyphs() const { return GLYPH_LIST{font_->glyphs->data, font_->GlyphCount()}; }

  // Adds glyph `index` as a component at offset (0, 0); a glyph made only of components
  // contributes those instead. Returns the number of components added.
  int32_t AddReference(int32_t index) {
    const int32_t before = ComponentCount();
    const GLYPH_LIST list = FontGlyphs();
    glyph_->AddComponent(nullptr, index, &list, nullptr, 0);
    return ComponentCount() - before;
  }

  // Every component becomes outline, hints and instructions included.
  void Decompose() {
    const GLYPH_LIST list = FontGlyphs();
    glyph_->DecomposeComponents(&list, 7);
  }

  bool PlaceByAnchors(const GLYPH* accent, bool bottom, SHORTPOINT* offsets) const {
    if (ComponentCount() == 0 || first_->layout == nullptr || accent->layout == nullptr) return false;
    const GLYPH_LAYOUT& base = *first_->layout;
    const GLYPH_LAYOUT& mark = *accent->layout;
    if (base.anchors.count == 0 || mark.anchors.count == 0) return false;
    auto place = [&](int32_t a, int32_t b) {
      for (int32_t m = 0; m < masters_ && m < 16; ++m) {
        const POINT& p = base.anchors.data[a].positions[m];
        const POINT& q = mark.anchors.data[b].positions[m];
        offsets[m] = SHORTPOINT(p.x - q.x, p.y - q.y);
      }
      return true;
    };
    int32_t own = base.FindAnchor(bottom ? "bottom" : "top", 0);
    if (own >= 0) {
      int32_t matching = mark.FindAnchor(bottom ? "_bottom" : "_top", 0);
      return matching >= 0 && place(own, matching);
    }
    for (int32_t a = 0; a < base.anchors.count; ++a) {
      std::string wanted = std::string("_") + std::string(base.anchors.data[a].name, strnlen(base.anchors.data[a].name, 64));
      int32_t matching = mark.FindAnchor(wanted.c_str(), 0);
      if (matching >= 0) return place(a, matching);
    }
    return false;
  }

  void PlaceAccent(const GLYPH* accent, int32_t index) {
    if (placeholder_ != nullptr && ComponentCount() == 0) {
      for (int32_t m = 0; m < masters_; ++m) {
        running_[m] = RoundToInt(Advance(accent, m) * place_.scale);
        first_->advances[m].x = static_cast<int16_t>(Advance(accent, m));
      }
    }
    BOX box0;
    box0.SetEmpty();
    int32_t s = 0;
    if (placeholder_ == nullptr) {
      Box(accent, 0, &box0);
      s = box0.IsEmpty() ? 0 : box0.min.y + box0.max.y;
    }
    bool bottom = s < font_->info.unitsPerEm / 4;
    SHORTPOINT offsets[16];
    if (!PlaceByAnchors(accent, bottom, offsets)) {
      for (int32_t m = 0; m < masters_; ++m) {
        BOX accentBox = box0;
        if (m > 0) Box(accent, m, &accentBox);
        BOX baseBox;
        if (placeholder_ != nullptr) {
          baseBox = accentBox;
        } else {
          Box(first_, m, &baseBox);
        }
        int32_t x = place_.offset;
        if (!accentBox.IsEmpty()) {
          switch (place_.horizontal) {
            case kCentre:
              x = (Advance(first_, m) - accentBox.min.x - accentBox.max.x) / 2;
              break;
            case kLeft:
              x = WrapSub(WrapSub(baseBox.min.x, accentBox.min.x), place_.offset);
              break;
            case kRight:
              x = WrapAdd(WrapSub(baseBox.max.x, accentBox.max.x), place_.offset);
              break;
            case kAbsolute:
              x = place_.offset;
              break;
          }
        }
        const MASTER_INFO& record = font_->masters.records[m];
        int32_t raise = record.capHeight - record.xHeight;
        int32_t y = 0;
        if (place_.vertical == kRaise) {
          y = raise;
        } else if (place_.vertical == kAutomatic && !accentBox.IsEmpty() && first_->HasUppercaseCode() &&
                   accent->IsLowercase() && accentBox.min.y > record.xHeight / 2) {
          y = raise;
        }
        offsets[m] = SHORTPOINT(x, y);
      }
    }
    int32_t before = ComponentCount();
    int32_t added = index >= 0 ? AddReference(index) : 0;
    for (int32_t c = before; c < before + added; ++c) {
      COMPONENT& component = glyph_->components->data[c];
      for (int32_t m = 0; m < masters_ && m < 16; ++m) {
        component.scales[m] = DPOINT(place_.scale, place_.scale);
        component.offsets[m] = SHORTPOINT(component.offsets[m].x + offsets[m].x, component.offsets[m].y + offsets[m].y);
      }
    }
  }

  void AppendOutline(const GLYPH* part, const int32_t* shift) {
    if (part->masters != glyph_->masters || part->nodeCount == 0) return;
    CONTOUR copy(static_cast<const CONTOUR*>(part));
    for (int32_t m = 0; m < masters_ && shift != nullptr; ++m) copy.OffsetPoints(m, SHORTPOINT(shift[m], 0), 0, -1);
    glyph_->AppendNodes(&copy, 0, copy.nodeCount);
  }

  void Join(const GLYPH* part, int32_t index) {
    int32_t kern[16] = {};
    const GLYPH* previous = font_->GetGlyph(previous_);
    int32_t pair = previous != nullptr && index >= 0 ? previous->FindKerningPair(index) : -1;
    for (int32_t m = 0; m < masters_ && pair >= 0; ++m) kern[m] = previous->GetKerningValue(pair, m, nullptr);
    bool references = (options_ & 1) != 0;
    if (!rightToLeft_) {
      for (int32_t m = 0; m < masters_; ++m) running_[m] += kern[m];
      if (references) {
        int32_t before = ComponentCount();
        int32_t added = index >= 0 ? AddReference(index) : 0;
        for (int32_t c = before; c < before + added; ++c) {
          for (int32_t m = 0; m < masters_ && m < 16; ++m) {
            SHORTPOINT& o = glyph_->components->data[c].offsets[m];
            o = SHORTPOINT(o.x + running_[m], o.y);
          }
        }
      } else {
        Decompose();
        AppendOutline(part, running_);
      }
    } else {
      int32_t shift[16] = {};
      for (int32_t m = 0; m < masters_; ++m) shift[m] = Advance(part, m) + kern[m];
      if (references) {
        for (int32_t c = 0; c < ComponentCount(); ++c) {
          for (int32_t m = 0; m < masters_ && m < 16; ++m) {
            SHORTPOINT& o = glyph_->components->data[c].offsets[m];
            o = SHORTPOINT(o.x + shift[m], o.y);
          }
        }
        if (index >= 0) AddReference(index);
      } else {
        Decompose();
        for (int32_t m = 0; m < masters_; ++m) glyph_->OffsetPoints(m, SHORTPOINT(shift[m], 0), 0, -1);
        AppendOutline(part, nullptr);
      }
    }
    previous_ = index;
  }

  FONT* font_;
  GLYPH* glyph_;
  uint16_t options_;
  bool rightToLeft_;
  int32_t masters_;
  GLYPH* placeholder_ = nullptr;
  const GLYPH* first_ = nullptr;
  int32_t previous_ = -1;
  int32_t running_[16] = {};
  Placement place_;
};

void CopyFullGlyph(FONT* font, GLYPH* glyph, const GLYPH* source, const std::string& name) {
  glyph->Assign(source);
  glyph->SetName(name.c_str(), 1);
  font->AssignGlyphUnicodes(glyph);
}

}  // namespace

int FONT::HasRecipeGlyphs(const char* recipe) {
  if (recipe == nullptr || recipe[0] == 0) return 0;
  std::string text(recipe);
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("+_^~<>| \t", i);
    if (end == std::string::npos) end = text.size();
    if (end > i) {
      int32_t index = -1;
      if (!FindGlyph(text.substr(i, end - i).c_str(), &index, 0)) return 0;
    }
    i = end + 1;
  }
  return 1;
}

GLYPH* FONT::BuildGlyphFromRecipe(const char* recipeText, const char* nameText, int rightToLeft, uint16_t options) {
  if (recipeText == nullptr) return nullptr;
  std::string recipe = std::string(recipeText).substr(0, kLongestRecipe);
  std::string name;
  if (nameText != nullptr) {
    name = std::string(nameText).substr(0, kLongestRecipe);
  } else {
    size_t eq = recipe.find('=');
    if (eq != std::string::npos) {
      name = recipe.substr(eq + 1);
      recipe.resize(eq);
    } else {
      name = recipe;
    }
  }
  auto* glyph = new GLYPH(design->Masters());
  glyph->SetName(name.c_str(), 1);
  AssignGlyphUnicodes(glyph);
  DropNameIndex();
  bool hasPlus = recipe.find('+') != std::string::npos;
  int32_t remembered = -1;
  if (!hasPlus && FindGlyph(recipe.c_str(), &remembered, 0)) {
    if (!(options & 2)) {
      if (recipe == name) {
        delete glyph;
        return nullptr;
      }
      CopyFullGlyph(this, glyph, GetGlyph(remembered), name);
      return glyph;
    }
  } else {
    remembered = -1;
  }
  const ALIASES* aliases = LibraryAliases();
  if (!hasPlus && aliases != nullptr) {
    int32_t first = aliases->Find(recipe.c_str(), 0);
    if (first >= 0) {
      int32_t chosen = first;
      for (int32_t p = first; p >= 0; p = aliases->Find(recipe.c_str(), p + 1)) {
        if (HasRecipeGlyphs(aliases->pairs.data[p].alias)) {
          chosen = p;
          break;
        }
      }
      recipe = std::string(aliases->pairs.data[chosen].alias).substr(0, kLongestRecipe);
      hasPlus = recipe.find('+') != std::string::npos;
    } else if (remembered >= 0) {
      CopyFullGlyph(this, glyph, GetGlyph(remembered), name);
      return glyph;
    }
  }
  size_t dot = recipe.rfind('.');
  if (dot != std::string::npos && !hasPlus && recipe.find('_') == std::string::npos) {
    std::string base = recipe.substr(0, dot);
    const GLYPH* source = FindGlyphNamed(base.c_str());
    if (source != nullptr) {
      if (source->masters == glyph->masters) glyph->AppendNodes(source, 0, source->nodeCount);
      for (int32_t m = 0; m < glyph->masters; ++m) {
        int32_t k = m < source->masters ? m : 0;
        glyph->advances[m] = source->advances[k];
        if (glyph->bottoms != nullptr && source->bottoms != nullptr) glyph->bottoms[m] = source->bottoms[k];
      }
      return glyph;
    }
    recipe = base;
  }
  bool decompose = false;
  std::string finalName;
  {
    RecipeBuilder builder(this, glyph, options, rightToLeft != 0);
    builder.Run(recipe, &finalName, &decompose);
    builder.Finish(decompose);
  }
  if (!finalName.empty()) glyph->SetName(finalName.c_str(), 1);
  AssignGlyphUnicodes(glyph);
  return glyph;
}

void FONT::BuildGlyphsFromNames(const std::vector<std::string>& names, uint16_t mark) {
  for (const std::string& name : names) {
    GLYPH* built = BuildGlyphFromRecipe(name.c_str(), nullptr, 0, 0);
    if (built == nullptr) continue;
    built->label = mark;
    AddGlyph(built, 0);
    SetModified(1);
  }
}

}  // namespace fontlib
