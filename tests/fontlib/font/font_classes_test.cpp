/*
 * Checks how a font reads its glyph classes, which are texts of a name, a colon and member names,
 * and how it keeps their flags, its stored tables and its kerning pairs. Flags travel from records
 * indexed like font.classes into a byte blob keyed by class name, and loading matches the names
 * again. The tests therefore store, inspect the raw bytes with ByteBuffer and load back; hand-made
 * blobs cover input that ends too early.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {
namespace {

void AddClass(FONT& font, const char* text) {
  char* copy = strdup(text);
  font.classes.Append(&copy, 1);
}

std::vector<int32_t> MembersOf(const ITEMARRAY<int32_t>& list) { return {list.data, list.data + list.count}; }

// The key is the last member followed by an apostrophe, or the first member when none is marked;
// blanks, tabs, commas and semicolons separate members. A text without a colon or without members
// has no key and gives 0.
TEST(FontClasses, KeyNames) {
  struct Case {
    const char* text;
    int result;
    const char* key;
  } cases[] = {
      {"_T: T Tcedilla'", 1, "Tcedilla"},
      {"_T: T Tcedilla", 1, "T"},
      {"_T: ,; \t", 0, ""},
      {"_T:", 0, ""},
      {"no colon", 0, ""},
      {"_T: a' b'", 1, "b"},  // a later mark replaces an earlier one
      {"_T: ' f", 1, "'"},    // a lone apostrophe marks nothing: it is the first member
  };
  for (const Case& c : cases) {
    char key[128] = "unchanged";
    EXPECT_EQ(FONT::ClassKeyName(key, sizeof key, c.text), c.result) << c.text;
    if (c.result) {
      EXPECT_STREQ(key, c.key) << c.text;
    }
  }
  char name[4];
  FONT::ClassName(name, sizeof name, "_long: a");
  EXPECT_STREQ(name, "_lo");
  FONT::ClassName(name, sizeof name, "none");
  EXPECT_STREQ(name, "");
}

TEST(FontClasses, LookupsOnClassTexts) {
  FONT font(0);
  AddClass(font, "plain");
  AddClass(font, "_A: A Agrave' Aacute");
  AddClass(font, ".B:  B b");
  EXPECT_EQ(font.FindClass("_A"), 1);
  EXPECT_EQ(font.FindClass("_a"), -1);
  EXPECT_EQ(font.FindClass(nullptr), -1);
  // The member text after the colon is matched past its leading blanks. For this class, whose name
  // starts with a dot, a set second argument shuts it out and a set third one lets it in.
  EXPECT_EQ(font.FindClassWithMembers("B b", 0, 0), 2);
  EXPECT_EQ(font.FindClassWithMembers("B b", 1, 0), -1);
  EXPECT_EQ(font.FindClassWithMembers("B b", 0, 1), 2);
  char name[8];
  // The result is the member's position, 1 for the second one, and the apostrophe is not part of
  // the name compared. A caller that does not want the class name passes null and 0.
  EXPECT_EQ(FONT::FindMemberInClass("Agrave", font.classes.data[1], name, sizeof name), 1);
  EXPECT_STREQ(name, "_A");
  EXPECT_EQ(FONT::FindMemberInClass("C", font.classes.data[1], nullptr, 0), -1);
}

TEST(FontClasses, MemberListsAndKeys) {
  struct Case {
    std::vector<const char*> present;
    std::vector<int32_t> indexes;
    int32_t key;
  } cases[] = {
      {{"A", "B", "C"}, {0, 1, 2}, 1},
      {{"A", "C"}, {0, 1}, 0},  // the marked member is missing: the first one found
      {{}, {}, -1},
  };
  for (const Case& c : cases) {
    FONT font(0);
    for (const char* n : c.present) testing::AppendNamed(font, n);
    ITEMARRAY<int32_t> out;
    // Names without a glyph are skipped: with A and C alone as glyphs 0 and 1, the list is {0, 1}
    // and the key falls back to A. With nothing found the key is -1.
    EXPECT_EQ(font.ParseMemberList(&out, "A, B'; C"), c.key);
    EXPECT_EQ(MembersOf(out), c.indexes);
  }
  FONT font(0);
  testing::AppendNamed(font, "T");
  testing::AppendNamed(font, "Tcedilla");
  AddClass(font, "_T: T Tcedilla'");
  AddClass(font, "metrics: T");
  AddClass(font, ".x: T");
  // Tcedilla, marked in class 0, carries that class; T carries class 2, where it is the unmarked
  // first member, but not class 1, whose name starts with neither an underscore nor a dot.
  EXPECT_EQ(font.RebuildClassKeys(), 3);
  EXPECT_EQ(MembersOf(font.GetGlyph(1)->keyedClasses), (std::vector<int32_t>{0}));
  EXPECT_EQ(MembersOf(font.GetGlyph(0)->keyedClasses), (std::vector<int32_t>{2}));
}

TEST(FontClasses, FlagBlobsRoundTrip) {
  FONT font(0);
  AddClass(font, "_T: T");
  AddClass(font, "left: A");  // not a kerning class: never written to the kerning blob
  AddClass(font, "_o: o");
  ITEMARRAY<KERN_CLASS_INFO> kern;
  font.LoadKerningClassFlags(&kern);
  // Loading gives one record per class even before a blob exists, so a record's index is the class
  // index.
  ASSERT_EQ(kern.count, 3);
  kern.At(0)->left = 1;
  kern.At(0)->tag = 7;
  kern.At(1)->left = 1;
  kern.At(2)->right = 1;
  font.StoreKerningClassFlags(kern);
  ByteBuffer blob;
  blob.Attach(font.kerningClassBlob, font.kerningClassBlobSize);
  // The blob opens with its entry count: "_T" and "_o" were written, "left" was not, despite its
  // flag.
  EXPECT_EQ(blob.GetNumber(), 2);
  ITEMARRAY<KERN_CLASS_INFO> back;
  font.LoadKerningClassFlags(&back);
  EXPECT_EQ(back.data[0].left, 1);
  EXPECT_EQ(back.data[0].tag, 7);
  EXPECT_EQ(back.data[1].left, 0);
  EXPECT_EQ(back.data[2].right, 1);

  ITEMARRAY<METRICS_CLASS_INFO> metrics;
  font.LoadMetricsClassFlags(&metrics);
  metrics.At(1)->tag = 3;  // only a tag: nothing to keep
  font.StoreMetricsClassFlags(metrics);
  EXPECT_EQ(font.metricsClassBlob, nullptr);
  metrics.At(2)->width = 1;
  metrics.At(2)->value = 50;
  metrics.At(2)->mode = 1;
  font.StoreMetricsClassFlags(metrics);
  ByteBuffer m;
  m.Attach(font.metricsClassBlob, font.metricsClassBlobSize);
  char name[16] = {};
  EXPECT_EQ(m.GetNumber(), 1);
  // Names are stored with a length and no terminator; at most 15 of the 16 zeroed bytes are
  // filled, so a zero is left to end the string.
  EXPECT_EQ(m.GetBlock(name, 15), 2);
  EXPECT_STREQ(name, "_o");
  EXPECT_EQ(m.GetNumber(), 50);
  // The width flag and the mode share this last number, while the value has one of its own before
  // it.
  EXPECT_EQ(m.GetNumber(), 0x1002);
  ITEMARRAY<METRICS_CLASS_INFO> read;
  font.LoadMetricsClassFlags(&read);
  EXPECT_EQ(read.data[2].mode, 1);
  EXPECT_EQ(read.data[2].stored, 1);
  EXPECT_EQ(read.data[1].stored, 0);
}

TEST(FontClasses, FlagBlobEntriesCutShortAreNotTaken) {
  // Each blob holds two entries for _o: a whole one (kerning: the left flag 0x400 and tag 5;
  // metrics: value 50, the left flag and tag 5), then one cut short by the blob's end. Taken,
  // the cut entry would overwrite the whole one: its flags (a five-byte number) would add
  // right and width, and a cut name block would still copy "_o" with none of what follows.
  const std::vector<uint8_t> wholeKerning = {141, 141, '_', 'o', 250, 148, 144};
  const std::vector<uint8_t> wholeMetrics = {141, 141, '_', 'o', 189, 250, 148, 144};
  struct Case {
    const char* what;
    std::vector<uint8_t> cutKerning;
    std::vector<uint8_t> cutMetrics;
  } cases[] = {
      {"flags cut short", {141, '_', 'o', 255, 0, 0, 0x0C}, {141, '_', 'o', 199, 255, 0, 0, 0x1C}},
      {"name block claiming 3 bytes with 2 left", {142, '_', 'o'}, {142, '_', 'o'}},
  };
  // The whole entry is taken by value because it is extended here and needed again for the next
  // case; the font gets a heap copy since the vector ends with the call.
  const auto store = [](std::vector<uint8_t> bytes, const std::vector<uint8_t>& more, uint8_t** blob,
                        int32_t* size) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    *blob = DupBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    *size = static_cast<int32_t>(bytes.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FONT font(0);
    AddClass(font, "_T: T");
    AddClass(font, "_o: o");
    store(wholeKerning, c.cutKerning, &font.kerningClassBlob, &font.kerningClassBlobSize);
    store(wholeMetrics, c.cutMetrics, &font.metricsClassBlob, &font.metricsClassBlobSize);
    ITEMARRAY<KERN_CLASS_INFO> kern;
    ITEMARRAY<METRICS_CLASS_INFO> metrics;
    font.LoadKerningClassFlags(&kern);
    font.LoadMetricsClassFlags(&metrics);
    ASSERT_EQ(kern.count, 2);
    ASSERT_EQ(metrics.count, 2);
    const KERN_CLASS_INFO& k = kern.data[1];
    EXPECT_EQ((std::vector<int>{k.left, k.right, k.tag}), (std::vector<int>{1, 0, 5}));
    const METRICS_CLASS_INFO& m = metrics.data[1];
    EXPECT_EQ((std::vector<int>{m.stored, m.value, m.left, m.right, m.width, m.tag}),
              (std::vector<int>{1, 50, 1, 0, 0, 5}));
    EXPECT_EQ(metrics.data[0].stored, 0) << "a class with no entry is untouched";
  }
}

// Reading has to stop where the bytes end, whatever count they claim. The class still gets its
// record, with the left flag unset.
TEST(FontClasses, TruncatedBlobReadsNoClass) {
  FONT font(0);
  AddClass(font, "_T: T");
  uint8_t bytes[] = {255, 0x7F, 0xFF, 0xFF, 0xFF, 142, '_'};  // a huge count, a cut name
  font.kerningClassBlob = DupBlock(bytes, sizeof bytes);
  font.kerningClassBlobSize = sizeof bytes;
  ITEMARRAY<KERN_CLASS_INFO> records;
  font.LoadKerningClassFlags(&records);
  EXPECT_EQ(records.count, 1);
  EXPECT_EQ(records.data[0].left, 0);
}

TEST(FontClasses, StoredTables) {
  FONT font(0);
  for (const char* tag : {"cvt ", "GPOS", "GSUB"}) {
    auto* t = new STORED_TABLE();
    std::memcpy(t->tag, tag, 4);
    t->data = {1, 2, 3};
    font.storedTables.Append(&t, 1);
  }
  EXPECT_EQ(font.FindStoredTable("cvt"), 0);
  EXPECT_EQ(font.FindStoredTable("GDEF"), -1);
  // With 1 the call reports that layout tables are present and leaves all three; with 0 it removes
  // GPOS and GSUB and keeps "cvt "; once they are gone it returns 0.
  EXPECT_EQ(font.DropLayoutTables(1), 1);
  EXPECT_EQ(font.storedTables.count, 3);
  EXPECT_EQ(font.DropLayoutTables(0), 1);
  EXPECT_EQ(font.storedTables.count, 1);
  EXPECT_EQ(font.DropLayoutTables(0), 0);
  STORED_TABLE a, b;
  a.data = b.data = {9};
  EXPECT_EQ(a.Equals(b), 1);
  b.extra = 1;
  EXPECT_EQ(a.Equals(b), 0);
}

// ---- kerning over all glyphs ----

std::vector<int16_t> PairValuesOf(const FONT& font) {
  std::vector<int16_t> out;
  for (int32_t g = 0; g < font.GlyphCount(); ++g) {
    const GLYPH* glyph = font.GetGlyph(g);
    for (int32_t p = 0; glyph != nullptr && p < glyph->firstPairs.count; ++p) out.push_back(glyph->firstValues->At(p)[0]);
  }
  return out;
}

// Strength is the absolute value, ranked over the whole font: with a limit of 2, -80 and 120 stay
// while 30 and 5 go, and the survivors keep their order.
TEST(FontKerning, KeepStrongest) {
  // 4: as many pairs as the limit, which all stay.
  for (int32_t limit : {2, 4, 5}) {
    FONT font(0);
    GLYPH* a = testing::AppendNamed(font, "a");
    GLYPH* b = testing::AppendNamed(font, "b");
    testing::AddPair(a, 1, 30);
    testing::AddPair(a, 0, -80);
    testing::AddPair(b, 0, 120);
    testing::AddPair(b, 1, 5);
    EXPECT_EQ(font.CountKerningPairs(0), 4);
    font.KeepStrongestKerning(limit, 0);
    std::vector<int16_t> expected = limit == 2 ? std::vector<int16_t>{-80, 120} : std::vector<int16_t>{30, -80, 120, 5};
    EXPECT_EQ(PairValuesOf(font), expected);
  }
}

TEST(FontKerning, RemoveSmallInEveryMaster) {
  FONT font(0);
  font.design->masterCount = 2;
  GLYPH* a = testing::AppendNamed(font, "a", {}, 500, 2);
  // The empty slot makes b glyph 2 and checks that the passes over the glyphs step across null
  // entries.
  GLYPH* none = nullptr;
  font.glyphs->Append(&none, 1);
  GLYPH* b = testing::AppendNamed(font, "b", {}, 500, 2);
  testing::AddPair(a, 2, -9, 0);
  testing::AddPair(a, 2, 9, 1);
  testing::AddPair(b, 0, -9, 0);
  testing::AddPair(b, 0, 40, 1);
  EXPECT_EQ(font.HasKerning(), 1);
  EXPECT_EQ(font.CountPairsWithPartner(0), 1);
  // A pair goes when both masters are below 10 in size, as -9 and 9 are. With -9 and 40 the pair
  // stays, and its small value turns into 0.
  font.RemoveSmallKerning(10, -1);
  EXPECT_EQ(a->firstPairs.count, 0);
  ASSERT_EQ(b->firstPairs.count, 1);
  EXPECT_EQ(b->firstValues->At(0)[0], 0);
  EXPECT_EQ(b->firstValues->At(0)[1], 40);
  ITEMARRAY<int32_t> found;
  ITEMARRAY<int16_t> values(2, true);
  EXPECT_EQ(font.FindPairsWithPartner(0, &found, &values), 1);
  EXPECT_EQ(values.At(0)[1], 40);
  font.ClearKerning();
  EXPECT_EQ(font.HasKerning(), 0);
}

}  // namespace
}  // namespace fontlib
