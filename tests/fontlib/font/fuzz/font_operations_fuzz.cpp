// Feeds outside text to the font operations that read it: groups, neighbours and aliases
// files, recipes (with an aliases list), the kerning and metrics class blobs, class texts
// and sample text. The first byte picks the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "fontlib/font/font.h"
#include "fontlib/font/name_lists.h"
#include "fontlib/font/sample_text.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/outline/node.h"

using namespace fontlib;

namespace {

void AddGlyph(FONT* font, const char* name, uint32_t code, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  auto* g = new GLYPH(1);
  g->SetName(name, 0);
  g->AddUnicode(code);
  g->advances[0].x = static_cast<int16_t>(x1 + 50);
  const SHORTPOINT corners[4] = {SHORTPOINT(x0, y0), SHORTPOINT(x1, y0), SHORTPOINT(x1, y1), SHORTPOINT(x0, y1)};
  for (int k = 0; k < 4; ++k) {
    NODE_BUFFER node;
    node.SetFlags(k == 0 ? kNodeMove : kNodeLine);
    node.SetPoint(1, corners[k], 0, 0);
    g->AppendNode(node);
  }
  font->glyphs->Append(&g, 1);
}

// A small font with a few letters, accents, a pair, a component and classes.
FONT* SampleFont() {
  static std::unique_ptr<FONT> font;
  if (font) return font.get();
  font = std::make_unique<FONT>(1);
  AddGlyph(font.get(), "A", 0x41, 0, 0, 600, 700);
  AddGlyph(font.get(), "acute", 0xB4, 100, 520, 240, 680);
  AddGlyph(font.get(), "f", 0x66, 20, 0, 330, 720);
  AddGlyph(font.get(), "i", 0x69, 30, 0, 220, 700);
  AddGlyph(font.get(), "a+b", 0x61, 0, 0, 10, 10);
  PAIR_REQUEST pair;
  pair.partner = 3;
  pair.value = -20;
  font->GetGlyph(2)->SetKerningPair(pair);
  GLYPH* user = font->GetGlyph(4);
  user->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  user->components->Append(&c, 1);
  font->GetGlyph(0)->layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD anchor;
  anchor.Init();
  anchor.name[0] = 't';
  font->GetGlyph(0)->layout->anchors.Append(&anchor, 1);
  for (const char* text : {"_A: A acute'", "_f: f i", ".x: a+b"}) {
    char* copy = strdup(text);
    font->classes.Append(&copy, 1);
  }
  font->BuildEncodingSlots();
  return font.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  FONT* font = SampleFont();
  switch (data[0] % 8) {
    case 0: {
      GROUPS groups;
      if (groups.Read(text)) {
        int32_t position = 0;
        groups.Find("A", &position);
        GROUPS again;
        again.Read(groups.Text());
      }
      break;
    }
    case 1: {
      NEIGHBORS neighbours;
      if (neighbours.Read(text)) {
        NEIGHBORS again;
        again.Read(neighbours.Text());
      }
      break;
    }
    case 2:
    case 3: {
      // An aliases list from the text before the first NUL, a recipe from the rest.
      size_t split = text.find('\0');
      ALIASES aliases;
      aliases.Read(text.substr(0, split));
      SetLibraryAliases(&aliases);
      std::string recipe = split == std::string::npos ? text : text.substr(split + 1);
      std::unique_ptr<GLYPH> built(font->BuildGlyphFromRecipe(recipe.c_str(), nullptr, data[0] & 0x10, data[0] >> 6));
      SetLibraryAliases(nullptr);
      font->HasRecipeGlyphs(recipe.c_str());
      break;
    }
    case 4: {
      // The class blobs as a reader found them in a font file.
      uint8_t* saved = font->kerningClassBlob;
      int32_t savedSize = font->kerningClassBlobSize;
      font->kerningClassBlob = const_cast<uint8_t*>(data + 1);
      font->kerningClassBlobSize = static_cast<int32_t>(size - 1);
      font->metricsClassBlob = font->kerningClassBlob;
      font->metricsClassBlobSize = font->kerningClassBlobSize;
      ITEMARRAY<KERN_CLASS_INFO> kerning;
      ITEMARRAY<METRICS_CLASS_INFO> metrics;
      font->LoadKerningClassFlags(&kerning);
      font->LoadMetricsClassFlags(&metrics);
      ITEMARRAY<CLASS_PAIR> pairs;
      font->ProcessGlyphList(&pairs, 0, 0, nullptr, 0, nullptr, 0);
      font->metricsClassBlob = nullptr;
      font->metricsClassBlobSize = 0;
      font->kerningClassBlob = saved;
      font->kerningClassBlobSize = savedSize;
      break;
    }
    case 5: {
      char name[128];
      FONT::ClassKeyName(name, sizeof name, text.c_str());
      FONT::FindMemberInClass("A", text.c_str(), name, sizeof name);
      ITEMARRAY<int32_t> members;
      font->ParseMemberList(&members, text.c_str());
      font->GetClassMembers(&members, text.c_str());
      break;
    }
    case 6: {
      int32_t out[64];
      int32_t offsets[65];
      ParseSampleText(out, 64, text, font, offsets, data[0] & 0x80 ? 7 : -1);
      break;
    }
    default: {
      std::u16string wide(text.size() / 2, u'\0');
      for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) | (static_cast<uint8_t>(text[2 * i + 1]) << 8));
      }
      int32_t out[64];
      int32_t offsets[65];
      ParseSampleTextWide(out, 64, wide, font, offsets, -1, data[0] & 1);
      break;
    }
  }
  return 0;
}
