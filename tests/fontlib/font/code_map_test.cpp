#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {
namespace {

GLYPH* Add(FONT& font, const char* name, std::vector<uint32_t> codes = {}) {
  auto* g = new GLYPH();
  g->SetName(name, 0);
  for (uint32_t c : codes) g->AddUnicode(c);
  font.glyphs->Append(&g, 1);
  return g;
}

// The library with its standard name table for one test.
struct LibraryScope {
  LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
  ~LibraryScope() { ShutdownLibrary(); }
};

TEST(CodeMap, UnicodeRangeWithExtraGlyphs) {
  FONT font(0);
  Add(font, "A", {0x41});
  Add(font, "unencoded");
  Add(font, "grin", {0x1F600});
  font.BuildCodeMap(0x20, 0x7E, nullptr);
  EXPECT_EQ(font.type, kCodeMapUnicodeRange);
  EXPECT_EQ(font.slots->data[0x21], 0x41);
  EXPECT_EQ(font.slots->data[95], GlyphReference(1));  // mode 0: glyph references first
  EXPECT_EQ(font.slots->data[96], 0x1F600);
  EXPECT_EQ(font.lastSlot, 96);
  EXPECT_EQ(font.GlyphAtSlot(0x21), 0);
  EXPECT_EQ(font.GlyphAtSlot(95), 1);
  EXPECT_EQ(font.GlyphAtSlot(96), 2);
  EXPECT_EQ(font.GlyphAtSlot(97), -1);
  EXPECT_EQ(font.GlyphAtSlot(-1), -1);
  EXPECT_EQ(font.GlyphAtSlot(1000001), -1);  // beyond the largest slot: none, not glyph 0
  EXPECT_EQ(font.FindGlyphByUnicode(0x1F600), 2);
  EXPECT_EQ(font.SlotOfGlyph(1), 95);
  EXPECT_EQ(font.SlotOfCode(0x41), 0x21);
  EXPECT_EQ(font.CodeOfSlot(0x21), 0x41);
  EXPECT_EQ(font.CodeOfSlot(95), 0xFFFF);
}

TEST(CodeMap, PlacementModes) {
  CreateLibraryOptions();
  struct Case {
    int32_t mode;
    std::vector<int32_t> extra;
  } cases[] = {{1, {0x1F600, GlyphReference(0)}}, {2, {GlyphReference(0), 0x1F600}},
               {3, {GlyphReference(2), 0x1F600, GlyphReference(0)}}};
  for (const Case& c : cases) {
    LibraryOptions()->codeMapMode = c.mode;
    FONT font(0);
    Add(font, "zz");
    Add(font, "grin", {0x1F600});
    if (c.mode == 3) Add(font, ".notdef");
    font.BuildCodeMap(0x20, 0x21, nullptr);
    std::vector<int32_t> extra(font.slots->data + 2, font.slots->data + font.lastSlot + 1);
    EXPECT_EQ(extra, c.extra) << "mode " << c.mode;
  }
  DestroyLibraryOptions();
}

TEST(CodeMap, CodePageSlotsAndFirstGlyphWins) {
  FONT font(0);
  Add(font, "Euro", {0x20AC});
  Add(font, "EuroToo", {0x20AC});
  Add(font, "A", {0x41});
  font.BuildCodeMap(0, 0, GetCodePageMap(0)->unicode);
  EXPECT_EQ(font.type, kCodeMapCodePage);
  EXPECT_EQ(font.slots->data[0x80], 0x20AC);
  EXPECT_EQ(font.GlyphAtSlot(0x80), 0);
  // The map and the scan agree on the first glyph.
  int32_t scanned = -1;
  font.FindGlyphWithUnicode(0x20AC, &scanned);
  EXPECT_EQ(font.FindGlyphByUnicode(0x20AC), scanned);
  EXPECT_EQ(font.SlotOfCode(0x20AC), 0x80);
  EXPECT_EQ(font.CodeOfSlot(0x80), 0x20AC);
}

TEST(CodeMap, NameLookups) {
  FONT font(0);
  Add(font, "b");
  Add(font, "a");
  Add(font, "a");
  Add(font, nullptr);
  GLYPH* none = nullptr;
  font.glyphs->Append(&none, 1);
  int32_t index = -1;
  EXPECT_EQ(font.FindGlyph("a", &index, 0), 1);
  EXPECT_EQ(index, 1);  // the scan gives the lower index
  for (const char* name : {"a", "b"}) {
    EXPECT_EQ(font.FindGlyph(name, &index, 1), 1) << name;
    EXPECT_EQ(font.GetGlyph(index)->GetName(), std::string(name));
  }
  EXPECT_EQ(font.FindGlyph("c", &index, 1), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(font.FindGlyph(nullptr, &index, 1), 0);
}

TEST(CodeMap, ScanOnGlyphOrderFonts) {
  FONT font(0);
  Add(font, "grin", {0x1F600});
  EXPECT_EQ(font.type, kCodeMapEncoding);
  EXPECT_EQ(font.FindGlyphByUnicode(0x1F600), 0);
  font.ResetCodeMapToGlyphOrder();
  EXPECT_EQ(font.GlyphAtSlot(0), 0);
  EXPECT_EQ(font.lastSlot, 0);
}

TEST(CodeMap, UnicodeMapEdits) {
  FONT font(0);
  for (const char* n : {"a", "b", "c"}) Add(font, n, {static_cast<uint32_t>(n[0])});
  Add(font, "grin", {0x1F600});
  font.BuildCodeMap(0x20, 0x7E, nullptr);
  font.SetUnicodeMapEntry(0x1F601, 1);
  EXPECT_EQ(font.CodeToGlyph(0x1F601), 1);
  font.SetUnicodeMapEntry(0x1F601, -1);
  EXPECT_EQ(font.CodeToGlyph(0x1F601), -1);
  font.GlyphRemovedFromCodeMap(1);
  EXPECT_EQ(font.CodeToGlyph('b'), -1);
  EXPECT_EQ(font.CodeToGlyph('c'), 1);
  EXPECT_EQ(font.CodeToGlyph(0x1F600), 2);
  EXPECT_EQ(font.slots->data['b' - 0x20], 0xFFFF);
}

std::vector<std::string> g_moves;

TEST(CodeMap, SwappingAndPermuting) {
  FONT font(0);
  Add(font, "a", {'a'});
  Add(font, "b", {'b'});
  Add(font, "c");
  GLYPH* composite = Add(font, "d");
  composite->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = 0;
  composite->components->Append(&c, 1);
  font.glyphMarks.Append(std::vector<int32_t>{0, 2}.data(), 2);
  font.BuildCodeMap(0x61, 0x62, nullptr);
  g_moves.clear();
  font.changeCallback = [](int32_t kind, FONT*, intptr_t arg) {
    if (kind != kNoticeGlyphMoved) return;
    const auto* p = reinterpret_cast<const POINT*>(arg);
    g_moves.push_back(std::to_string(p->x) + ">" + std::to_string(p->y));
  };
  font.SwapGlyphs(0, 2);
  EXPECT_EQ(g_moves, (std::vector<std::string>{"0>4", "2>0", "4>2"}));
  EXPECT_EQ(font.glyphs->count, 4);
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "c");
  EXPECT_EQ(font.CodeToGlyph('a'), 2);
  EXPECT_EQ(composite->components->data[0].glyph, 2);
  EXPECT_EQ(font.glyphMarks.data[0], 2);
  EXPECT_EQ(font.GlyphAtSlot(2), 0);  // the reference to "c" follows it

  const int32_t order[4] = {3, 2, 1, 0};  // reverse
  EXPECT_TRUE(font.PermuteGlyphs(order));
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "d");
  EXPECT_EQ(font.CodeToGlyph('a'), 1);
  EXPECT_EQ(font.CodeToGlyph('b'), 2);
  EXPECT_EQ(composite->components->data[0].glyph, 1);
  EXPECT_EQ(font.GlyphAtSlot(2), 3);
}

TEST(CodeMap, PermutingRefusesAnythingButAPermutation) {
  // A repeated index would put one glyph in two places (and free it twice); an index past
  // the count would reach outside the list and the renumbering map.
  const std::vector<int32_t> refused[] = {{0, 0, 2}, {0, 1, 3}, {-1, 1, 2}, {2, 2, 2}};
  for (const std::vector<int32_t>& order : refused) {
    FONT font(0);
    Add(font, "a", {'a'});
    GLYPH* b = Add(font, "b", {'b'});
    Add(font, "c");
    b->SetKerningPair(PAIR_REQUEST{7, 10, 0, 0, nullptr});  // a partner past the glyph count
    font.BuildCodeMap(0x61, 0x62, nullptr);
    EXPECT_FALSE(font.PermuteGlyphs(order.data())) << order[0] << order[1] << order[2];
    EXPECT_STREQ(font.GetGlyph(0)->GetName(), "a");
    EXPECT_STREQ(font.GetGlyph(2)->GetName(), "c");
    EXPECT_EQ(font.CodeToGlyph('b'), 1);
  }
  FONT font(0);
  Add(font, "a");
  GLYPH* b = Add(font, "b");
  b->SetKerningPair(PAIR_REQUEST{7, 10, 0, 0, nullptr});
  b->SetKerningPair(PAIR_REQUEST{0, 20, 0, 0, nullptr});
  const int32_t swap[2] = {1, 0};
  EXPECT_TRUE(font.PermuteGlyphs(swap));
  EXPECT_EQ(b->firstPairs.data[0], 7);  // outside the map: left as it was
  EXPECT_EQ(b->firstPairs.data[1], 1);
  EXPECT_FALSE(font.PermuteGlyphs(nullptr));
}

TEST(CodeMap, UnicodeRangeIsCountedIn64BitsAndCapped) {
  struct Case {
    int32_t first, last;
    int32_t slots;
  } cases[] = {{0, 50000000, 1000000},     {INT32_MIN, INT32_MAX, 1000000}, {INT32_MAX - 1, INT32_MAX, 2},
               {5, 4, 0},                  {INT32_MAX, INT32_MIN, 0},        {0x20, 0x7E, 95}};
  for (const Case& c : cases) {
    FONT font(0);
    Add(font, "A", {0x41});
    font.BuildCodeMap(c.first, c.last, nullptr);
    EXPECT_EQ(font.slotCount, c.slots) << c.first << ".." << c.last;
    EXPECT_LE(font.slots->count, 1000001) << c.first << ".." << c.last;
    EXPECT_EQ(font.FindGlyphByUnicode(0x41), 0);
  }
}

TEST(CodeMap, UnicodesFromNames) {
  LibraryScope library;
  FONT font(1);
  EXPECT_STREQ(font.encoding->NameAt(65), "A");  // the standard kind from code page 0
  EXPECT_STREQ(font.encoding->NameAt(0x80), "Euro");
  EXPECT_STREQ(font.encoding->NameAt(0x81), "uni0081");
  Add(font, ".notdef");
  Add(font, "A", {0x42});
  Add(font, "foo");
  Add(font, "uni0416");
  font.AssignUnicodesFromNames(2, nullptr);
  EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 0);
  EXPECT_EQ(font.GetGlyph(1)->GetUnicode(0), 0x41u);
  EXPECT_EQ(font.GetGlyph(1)->GetUnicodeCount(), 1);
  EXPECT_EQ(font.GetGlyph(2)->GetUnicode(0), 0xE000u);
  EXPECT_EQ(font.GetGlyph(3)->GetUnicode(0), 0x416u);

  GLYPH* extra = Add(font, "A");
  font.AssignGlyphUnicodes(extra);
  EXPECT_EQ(extra->GetUnicodeCount(), 0);  // 0x41 is taken already
  std::string name;
  font.BuildCodeMap(0x20, 0x7E, nullptr);
  EXPECT_TRUE(font.NameOfSlot(0x21, &name));
  EXPECT_EQ(name, "A");
  EXPECT_TRUE(font.NameOfSlot(0x22, &name));
  EXPECT_EQ(name, "B");  // no glyph: the name table's name of the code
  EXPECT_EQ(font.GlyphForEncodingCode(65, font.encoding), 1);
  EXPECT_EQ(AsciiGlyphName(7), std::string("quotesingle"));
  EXPECT_EQ(AsciiGlyphName(64), nullptr);
  std::unique_ptr<ENCODING> made(font.MakeEncoding(65, 1, nullptr));
  EXPECT_STREQ(made->NameAt(65), "A");
  EXPECT_STREQ(made->NameAt(66), "foo");
  EXPECT_STREQ(made->NameAt(10), "_0010");
}

// The name index orders named glyphs by bytes, then nameless and missing glyphs, each group in
// glyph order; lookups through it find every name.
TEST(CodeMap, NameIndexOrder) {
  FONT font(0);
  for (const char* name : std::vector<const char*>{"b", nullptr, "a", "B", "a", "", "ab"}) Add(font, name);
  GLYPH* none = nullptr;
  font.glyphs->Append(&none, 1);
  font.BuildNameIndex();
  ASSERT_EQ(font.nameIndexCount, 8);
  EXPECT_EQ(std::vector<int32_t>(font.nameIndex, font.nameIndex + 8), (std::vector<int32_t>{5, 3, 2, 4, 6, 0, 1, 7}));
}

// Names the table holds more than once, names several glyphs share, alternates whose code a
// main name takes first, and a selection: each code goes where the table order and the
// indexed name lookup send it.
TEST(CodeMap, UnicodesFromNamesFollowTableOrderAndIndexedLookup) {
  LibraryScope library;
  FONT font(1);
  Add(font, "A", {0x1234});
  Add(font, "dalethiriq");
  Add(font, "A");
  Add(font, "Ohm");
  Add(font, nullptr);
  GLYPH* none = nullptr;
  font.glyphs->Append(&none, 1);
  Add(font, "Omega");
  Add(font, "A");
  int32_t chosen = -1;
  ASSERT_EQ(font.FindGlyph("A", &chosen, 1), 1);
  font.AssignUnicodesFromNames(0, nullptr);
  for (int32_t g : {0, 2, 7}) {
    EXPECT_EQ(font.GetGlyph(g)->GetUnicodeCount(), g == chosen ? 1 : 0) << g;
    if (g == chosen) {
      EXPECT_EQ(font.GetGlyph(g)->GetUnicode(0), 0x41u);
    }
  }
  GLYPH* daleth = font.GetGlyph(1);
  ASSERT_EQ(daleth->GetUnicodeCount(), 2);
  EXPECT_EQ(daleth->GetUnicode(0), 0x05B4u);
  EXPECT_EQ(daleth->GetUnicode(1), 0x05D3u);
  EXPECT_EQ(font.GetGlyph(3)->GetUnicodeCount(), 0);  // 0x2126 goes to its main name first
  EXPECT_EQ(font.GetGlyph(6)->GetUnicode(0), 0x2126u);
  EXPECT_EQ(font.GetGlyph(4)->GetUnicodeCount(), 0);

  // With the glyph the lookup finds left out, no other glyph of that name takes its code.
  std::vector<bool> selection(8, true);
  selection[static_cast<size_t>(chosen)] = false;
  font.GetGlyph(chosen)->ClearUnicodes();
  font.AssignUnicodesFromNames(0, &selection);
  for (int32_t g : {0, 2, 7}) EXPECT_EQ(font.GetGlyph(g)->GetUnicodeCount(), 0) << g;
  EXPECT_EQ(daleth->GetUnicodeCount(), 2);

  // Without a name index made before, the glyph of a shared name is still the one the
  // indexed look-up finds.
  FONT fresh(1);
  for (const char* name : {"A", "B", "A", "A"}) Add(fresh, name);
  fresh.AssignUnicodesFromNames(0, nullptr);
  int32_t found = -1;
  ASSERT_EQ(fresh.FindGlyph("A", &found, 1), 1);
  for (int32_t g : {0, 2, 3})
    EXPECT_EQ(fresh.GetGlyph(g)->GetUnicodeCount(), g == found ? 1 : 0) << g;
  EXPECT_EQ(fresh.GetGlyph(1)->GetUnicode(0), 0x42u);

  // Values from names past the Unicode range are given once as well.
  FONT beyond(1);
  for (const char* name : {"u200000", "u0200000", "u10FFFF", "u010FFFF"}) Add(beyond, name);
  beyond.AssignUnicodesFromNames(0, nullptr);
  EXPECT_EQ(beyond.GetGlyph(0)->GetUnicode(0), 0x200000u);
  EXPECT_EQ(beyond.GetGlyph(1)->GetUnicodeCount(), 0);
  EXPECT_EQ(beyond.GetGlyph(2)->GetUnicode(0), 0x10FFFFu);
  EXPECT_EQ(beyond.GetGlyph(3)->GetUnicodeCount(), 0);
}

}  // namespace
}  // namespace fontlib
