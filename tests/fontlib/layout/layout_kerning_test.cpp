// What the layout gives back to the font: kerning pairs from "kern" features, the kerning
// class flags, the GDEF table and the unique identifier text.
#include <gtest/gtest.h>

#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/layout/layout_context.h"
#include "fontlib/layout/layout_kerning.h"
#include "fontlib/outline/byte_buffer.h"
#include "tests/fontlib/layout/layout_dump.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

// A layout with a "kern" feature over one pair lookup holding the records.
struct KernLayout {
  std::unique_ptr<FONT> font = FontWithGlyphs({"A", "Aacute", "V", "W", "space"});
  OT_DATA data;
  OT_LSP_PAIR* pair = nullptr;

  KernLayout() {
    ResetLayoutContext();
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->table = kTableGpos;
    lookup->lookupType = 2;
    auto subtable = std::make_unique<OT_LSP_PAIR>();
    pair = subtable.get();
    lookup->subtables.push_back(std::move(subtable));
    data.lookups.push_back(std::move(lookup));
    data.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("kern")));
    data.features[0]->lookups.push_back(0);
  }
  OT_PAIRRECORD& Add(std::initializer_list<uint16_t> first, std::initializer_list<uint16_t> second, int16_t advance,
                     int16_t placement2 = 0) {
    OT_PAIRRECORD& r = pair->records.emplace_back();
    for (uint16_t g : first) r.first.Add(Ref(g));
    for (uint16_t g : second) r.second.Add(Ref(g));
    r.value1.values[OT_VALUE::XAdvance] = advance;
    r.value2.values[OT_VALUE::XPlacement] = placement2;
    return r;
  }
  OT_GLYPHREF Ref(uint16_t g) {
    OT_GLYPHREF ref;
    ref.SetFromFont(font.get(), g);
    return ref;
  }
  int32_t Pair(uint16_t first, uint16_t second) {
    GLYPH* g = font->GetGlyph(first);
    int32_t p = g->FindKerningPair(second);
    return p < 0 ? 22222 : g->GetKerningValue(p, 0, nullptr);
  }
};

TEST(LayoutKerning, GlyphPairsAreScaledAndZeroesDropped) {
  KernLayout k;
  k.Add({0}, {2}, -50, 10);  // -50 + 10
  k.Add({1}, {3}, 1);        // rounds to 0 at 1000 / 2048
  k.Add({1}, {2}, -100);     // -48.83 -> -49
  k.data.sourceUnitsPerEm = 2048;
  k.font->info.unitsPerEm = 1000;
  EXPECT_EQ(KernPairsFromFeatures(k.font.get(), &k.data, nullptr, nullptr), 1);
  EXPECT_EQ(k.Pair(0, 2), -20) << "(-50 + 10) scaled by 1000 / 2048, halves down";
  EXPECT_EQ(k.Pair(1, 3), 22222) << "a pair rounding to 0 is not added";
  EXPECT_EQ(k.Pair(1, 2), -49);

  KernLayout same;
  same.Add({0}, {2}, -50, 10);
  KernPairsFromFeatures(same.font.get(), &same.data, nullptr, nullptr);
  EXPECT_EQ(same.Pair(0, 2), -40);
}

// Glyph pairs set each glyph's list as the records would one by one, in whatever order they
// come: a repeated pair takes the later value in its first place, a partner below the one
// before it is added after the others, and glyphs take turns.
TEST(LayoutKerning, GlyphPairsInAnyOrderSetTheListsRecordByRecord) {
  enum : uint16_t { A, Aacute, V, W, space };
  KernLayout k;
  k.Add({A}, {V}, -10);
  k.Add({A}, {W}, -20);
  k.Add({A}, {V}, -30);
  k.Add({A}, {space}, 0);
  k.Add({Aacute}, {W}, -5);
  k.Add({A}, {Aacute}, -7);
  k.Add({Aacute}, {V}, -9);
  k.Add({Aacute}, {V}, 0);
  KernPairsFromFeatures(k.font.get(), &k.data, nullptr, nullptr);
  auto list = [&](uint16_t g) {
    const GLYPH* glyph = k.font->GetGlyph(g);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t p = 0; p < glyph->firstPairs.count; ++p) {
      pairs.emplace_back(glyph->firstPairs.data[p], glyph->GetKerningValue(p, 0, nullptr));
    }
    return pairs;
  };
  using Pairs = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(list(A), (Pairs{{V, -30}, {W, -20}, {Aacute, -7}}));
  EXPECT_EQ(list(Aacute), (Pairs{{W, -5}, {V, -9}}));
  EXPECT_TRUE(list(V).empty());
}

TEST(LayoutKerning, ClassPairsKeepOnePairBetweenKeyGlyphs) {
  KernLayout k;
  k.Add({1}, {2}, -80);  // Aacute V repeats the class value
  k.Add({1}, {3}, -60);  // Aacute W differs from it
  OT_PAIRRECORD& classes = k.Add({0, 1}, {2, 3}, -80);
  classes.first.classIndex = 0;
  classes.second.classIndex = 1;
  KernPairsFromFeatures(k.font.get(), &k.data, nullptr, nullptr);
  EXPECT_EQ(k.Pair(0, 2), -80) << "the class pair on the first class's key glyph";
  EXPECT_EQ(k.Pair(0, 3), 22222);
  EXPECT_EQ(k.Pair(1, 2), 22222) << "a member pair repeating the class value is removed";
  EXPECT_EQ(k.Pair(1, 3), -60);

  // An unnamed first class gives every member a pair with every glyph of the second.
  KernLayout plain;
  plain.Add({0, 1}, {2, 3}, -30);
  KernPairsFromFeatures(plain.font.get(), &plain.data, nullptr, nullptr);
  EXPECT_EQ(plain.Pair(1, 3), -30);
  EXPECT_EQ(plain.Pair(0, 2), -30);
}

// Fonts list a "kern" feature per script and language, mostly over the same lookups. Running
// them all at once must give every glyph the pairs (order and values) that running each
// feature in turn gives, whether or not a feature repeats the one before it.
TEST(LayoutKerning, AllFeaturesAtOnceEqualEachFeatureInTurn) {
  struct Pair {
    uint16_t first, second;
    int16_t value;
  };
  const std::vector<Pair> glyphPairs = {{0, 2, -50}, {0, 3, -40}, {1, 2, -30}, {0, 2, -45}};
  const std::vector<Pair> otherPairs = {{0, 2, -10}, {0, 4, -20}, {1, 3, 15}, {3, 2, 0}};
  // Features by their lookups, in list order; the vertical one touches only the second lists.
  const std::vector<std::pair<const char*, std::vector<int32_t>>> features = {
      {"kern", {0}},    {"kern", {0}}, {"vkrn", {1}}, {"kern", {0}}, {"kern", {0, 1}},
      {"kern", {0, 1}}, {"kern", {1}}, {"vkrn", {1}}, {"kern", {0}}};
  auto build = [&](KernLayout& k, bool classes) {
    for (const Pair& p : glyphPairs) k.Add({p.first}, {p.second}, p.value);
    if (classes) {
      OT_PAIRRECORD& r = k.Add({0, 1}, {2, 3}, -30);
      r.first.classIndex = 0;
      r.second.classIndex = 1;
    }
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->table = kTableGpos;
    lookup->lookupType = 2;
    auto subtable = std::make_unique<OT_LSP_PAIR>();
    OT_LSP_PAIR* other = subtable.get();
    lookup->subtables.push_back(std::move(subtable));
    k.data.lookups.push_back(std::move(lookup));
    std::swap(k.pair, other);
    for (const Pair& p : otherPairs) k.Add({p.first}, {p.second}, p.value);
    for (auto& r : k.pair->records) r.value2.values[OT_VALUE::YPlacement] = r.value1.values[OT_VALUE::XAdvance];
    std::swap(k.pair, other);
    k.data.features.clear();
    for (const auto& [tag, lookups] : features) {
      k.data.features.push_back(std::make_unique<OT_FEATURE>(MakeTag(tag)));
      k.data.features.back()->lookups = lookups;
    }
  };
  auto lists = [](const KernLayout& k) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
    for (int32_t i = 0; i < k.font->GlyphCount(); ++i) {
      const GLYPH* g = k.font->GetGlyph(i);
      for (const ITEMARRAY<int32_t>* list : {&g->firstPairs, &g->secondPairs}) {
        out.emplace_back();
        for (int32_t p = 0; p < list->count; ++p) {
          const int32_t value = list == &g->firstPairs ? g->GetKerningValue(p, 0, nullptr) : g->GetPairValue2(p, 0, nullptr);
          out.back().emplace_back(list->data[p], value);
        }
      }
    }
    return out;
  };
  for (const bool classes : {false, true}) {
    KernLayout atOnce, inTurn;
    build(atOnce, classes);
    build(inTurn, classes);
    EXPECT_EQ(KernPairsFromFeatures(atOnce.font.get(), &atOnce.data, nullptr, nullptr),
              static_cast<int32_t>(features.size()));
    for (size_t f = 0; f < features.size(); ++f) {
      const auto i = static_cast<int32_t>(f);
      if (std::strcmp(features[f].first, "kern") == 0) {
        KernPairsFromFeature(i, inTurn.font.get(), &inTurn.data, nullptr, nullptr);
      } else {
        VerticalKernPairsFromFeature(i, inTurn.font.get(), &inTurn.data);
      }
    }
    EXPECT_EQ(lists(atOnce), lists(inTurn)) << (classes ? "with a class pair" : "glyph pairs only");
    EXPECT_EQ(atOnce.Pair(0, 2), classes ? -30 : -45)
        << "the last feature decides: its last glyph pair, or the class value on the key glyph";
  }
}

TEST(LayoutKerning, KernClassFlagsBlob) {
  KernLayout k;
  OT_PAIRRECORD& r = k.Add({0, 1}, {2, 3}, -80);
  k.pair->RegisterClasses(&k.data);
  for (auto& e : k.data.classTable) e.useCount = 1;
  k.data.NameClasses();
  EXPECT_EQ(r.first.classIndex, 0);

  auto* oldBlob = static_cast<uint8_t*>(std::malloc(1));
  k.font->kerningClassBlob = oldBlob;
  k.font->kerningClassBlobSize = 1;
  OT_DATA none;
  EXPECT_LT(ExportKernClasses(k.font.get(), &none, true), 0);
  EXPECT_EQ(k.font->kerningClassBlob, oldBlob) << "no kern feature: the blob stays";

  EXPECT_EQ(ExportKernClasses(k.font.get(), &k.data, true), 2);
  ByteBuffer blob;
  blob.Attach(k.font->kerningClassBlob, k.font->kerningClassBlobSize);
  EXPECT_EQ(blob.GetNumber(), 2);
  char name[128];
  std::vector<std::pair<std::string, int32_t>> classes;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(blob.GetBlock(name, sizeof name));
    const std::optional<int32_t> flags = blob.GetNumber();
    ASSERT_TRUE(flags);
    EXPECT_EQ(blob.GetNumber(), 0);
    classes.emplace_back(name, *flags);
  }
  EXPECT_EQ(classes, (std::vector<std::pair<std::string, int32_t>>{{"_A", 1024}, {"_V", 2048}}));
  blob.Release();
}

TEST(LayoutKerning, GdefFromGlyphClassesAndCarets) {
  auto font = FontWithGlyphs({"a", "b", "c", "acute", "grave", "d", "e", "f_i"});
  uint32_t size = 99;
  EXPECT_TRUE(BuildGDEF(&size, font.get(), 5).empty()) << "no layout records";
  for (uint16_t g : {3, 4, 7}) font->GetGlyph(g)->layout = new GLYPH_LAYOUT();
  font->GetGlyph(3)->glyphClass = 3;
  font->GetGlyph(4)->glyphClass = 3;
  font->GetGlyph(7)->glyphClass = 2;
  for (int16_t caret : {200, 400}) {
    OT_VALUE_RECORD v;
    v.Init();
    v.value = caret;
    font->GetGlyph(7)->layout->carets.Append(&v, 1);
  }
  const std::vector<uint8_t> expected = {
      0, 1, 0, 0, 0, 10, 0, 0, 0, 26,                         // header
      0, 2, 0, 2, 0, 3, 0, 4, 0, 3, 0, 7, 0, 7, 0, 2,         // class ranges 3-4 mark, 7 ligature
      0, 6, 0, 1, 0, 12, 0, 1, 0, 1, 0, 7,                    // caret list with its coverage
      0, 2, 0, 6, 0, 10, 0, 1, 0, 200, 0, 1, 1, 144};         // two carets of glyph 7
  EXPECT_EQ(BuildGDEF(&size, font.get(), 5), expected);
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(BuildGDEF(&size, font.get(), 1).size(), 26u);
  EXPECT_TRUE(BuildGDEF(&size, font.get(), 2).empty());
}

TEST(LayoutKerning, UniqueFontIdentifier) {
  auto font = FontWithGlyphs({});
  std::memcpy(font->info.vendorCode, "QLMR", 4);
  char text[64];
  EXPECT_EQ(OT_DATA::KernNameFromFont(font.get(), text, sizeof text, nullptr, false), 7);
  EXPECT_STREQ(text, "QLMR: ") << "no names and year 0: the vendor code alone";
  font->info.fontName = strdup("My-Font");
  EXPECT_EQ(OT_DATA::KernNameFromFont(font.get(), text, sizeof text, nullptr, false), 16);
  EXPECT_STREQ(text, "QLMR: My-Font: ") << "empty full name: the font name; year 0: nothing after it";
  font->info.fullName = strdup("My Font");
  font->info.year = 2001;
  OT_DATA::KernNameFromFont(font.get(), text, sizeof text, "AB", false);
  EXPECT_STREQ(text, "AB: My Font: 2001");
  font->info.uniqueIdentifier = strdup("stored id");
  OT_DATA::KernNameFromFont(font.get(), text, sizeof text, nullptr, false);
  EXPECT_STREQ(text, "stored id");
  EXPECT_EQ(font->BuildUniqueID(text, sizeof text, nullptr, 0), 9) << "the font's own text counts without the end";
  EXPECT_EQ(OT_DATA::KernNameFromFont(font.get(), text, 5, nullptr, true), 5);
  EXPECT_STREQ(text, "QLMR") << "forced: built again, cut to the room";
  EXPECT_EQ(OT_DATA::KernNameFromFont(nullptr, text, sizeof text, nullptr, false), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace fontlib::layout
