// 'kern' tables in the Microsoft and Apple layouts: format 0 pairs kept for queries (against
// tables built by fontTools), class-based formats 2 and 3 turned into pair lookups of a "kern"
// feature, skipped subtables, limits and scaling.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fontlib/layout/apple_kerning.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_context.h"
#include "fontlib/layout/layout_kerning.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/fontlib/layout/table_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

enum : uint16_t { kA = 1, kV = 2, kW = 3, kO = 4 };

// A subtable with its header: Apple (length u32, coverage, tuple) or Microsoft (version,
// length u16, coverage).
Blob Subtable(bool apple, uint32_t format, uint32_t flags, const Blob& body, uint32_t tuple = 0) {
  const std::vector<uint8_t> bytes = body.Flatten();
  Blob b;
  if (apple) {
    b.U32(static_cast<uint32_t>(bytes.size()) + 8).U16(flags | format).U16(tuple);
  } else {
    b.U16(0).U16(static_cast<uint32_t>(bytes.size()) + 6).U16(format << 8 | flags);
  }
  b.bytes.insert(b.bytes.end(), bytes.begin(), bytes.end());
  return b;
}

std::vector<uint8_t> KernTable(bool apple, std::initializer_list<Blob> subtables) {
  Blob t;
  if (apple) {
    t.U32(0x00010000).U32(static_cast<uint32_t>(subtables.size()));
  } else {
    t.U16(0).U16(static_cast<uint32_t>(subtables.size()));
  }
  for (const Blob& s : subtables) t.bytes.insert(t.bytes.end(), s.bytes.begin(), s.bytes.end());
  return t.bytes;
}

// Format 0: (A, o) -15 and (V, o) -25, with a pair count of `claimed`.
Blob Format0(uint32_t claimed = 2) {
  Blob b;
  b.U16s({claimed, 12, 1, 0}).U16s({kA, kO, static_cast<uint16_t>(-15)}).U16s({kV, kO, static_cast<uint16_t>(-25)});
  return b;
}

// Format 2: left classes {A} (row 0) and {V, W} (row 1); right columns {o} (0) and {V, W} (1);
// A with V or W -80, V or W with o -30. Offsets count from the subtable start.
Blob Format2(bool apple) {
  const uint32_t header = apple ? 8 : 6, left = header + 8, right = left + 10, array = right + 10;
  Blob b;
  b.U16s({4, left, right, array});
  b.U16s({kA, 3, array, array + 4, array + 4});
  b.U16s({kV, 3, 2, 2, 0});
  b.U16s({0, static_cast<uint16_t>(-80), static_cast<uint16_t>(-30), 0});
  return b;
}

// Format 3: glyphs 0..4, left classes A:1 V:2 W:2, right classes V:1 W:1 o:2.
Blob Format3(bool allZero) {
  Blob b;
  b.U16(5).U8(3).U8(3).U8(3).U8(0);
  b.U16s({0, static_cast<uint16_t>(allZero ? 0 : -50), static_cast<uint16_t>(allZero ? 0 : -20)});
  for (uint32_t c : {0, 1, 2, 2, 0}) b.U8(c);
  for (uint32_t c : {0, 0, 1, 1, 2}) b.U8(c);
  for (uint32_t c : {0, 0, 0, 0, 1, 0, 0, 0, 2}) b.U8(c);  // A/V,W = -50; V,W/o = -20
  return b;
}

struct Reading {
  std::unique_ptr<FONT> font = FontWithGlyphs({".notdef", "A", "V", "W", "o"});
  OT_DATA layout;
  AATKerningReader reader;
  std::vector<uint8_t> bytes;
  int32_t converted = -1;
  int32_t Read(std::vector<uint8_t> table, int32_t variation = 0) {
    bytes = std::move(table);
    reader.Init(bytes);
    return reader.ReadKernTable(font.get(), &layout, variation, &converted);
  }
};

TEST(AppleKerning, BothLayoutsReadToTheSamePairsAndLookups) {
  ResetLayoutContext();
  std::string dumps[2];
  for (bool apple : {false, true}) {
    SCOPED_TRACE(apple ? "Apple" : "Microsoft");
    Reading r;
    EXPECT_EQ(r.Read(KernTable(apple, {Subtable(apple, 0, apple ? 0 : 1, Format0()),
                                       Subtable(apple, 2, apple ? 0 : 1, Format2(apple))})),
              2);
    EXPECT_EQ(r.converted, 1);
    const struct {
      uint16_t left, right;
      int32_t value;
    } pairs[] = {{kA, kO, -15}, {kV, kO, -25}, {kO, kA, 0}};
    for (const auto& p : pairs) EXPECT_EQ(r.reader.GetKerning(p.left, p.right, 0), p.value);
    // The format 2 subtable answers when it is the first with its tuple.
    EXPECT_EQ(r.reader.subtables[1]->GetKerning(kA, kW), -80);
    EXPECT_EQ(r.reader.subtables[1]->GetKerning(kW, kO), -30);
    EXPECT_EQ(r.reader.subtables[1]->GetKerning(kO, kO), 0);
    ASSERT_EQ(r.layout.lookups.size(), 1u);
    EXPECT_EQ(r.layout.features.at(0)->note, "from AAT 'kern' format 2");
    EXPECT_STREQ(TagToString(r.layout.scripts.at(0)->tag), "latn");
    dumps[apple ? 1 : 0] = Dump(r.layout, r.font.get());
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_NE(dumps[0].find("  A / V W = 0,0,-80,0 0,0,0,0\n  V W / o = 0,0,-30,0 0,0,0,0"), std::string::npos) << dumps[0];
}

TEST(AppleKerning, SkippedSubtablesStillLeadToTheNext) {
  ResetLayoutContext();
  Reading r;
  // Vertical, then a variation subtable (read without variation), then a used one.
  EXPECT_EQ(r.Read(KernTable(true, {Subtable(true, 0, 0x8000, Format0()), Subtable(true, 0, 0x2000, Format0()),
                                    Subtable(true, 3, 0, Format3(false))})),
            3);
  ASSERT_EQ(r.reader.subtables.size(), 1u);
  EXPECT_EQ(r.reader.GetKerning(kA, kV, 0), -50);
  EXPECT_EQ(r.reader.GetKerning(kW, kO, 0), -20);
  EXPECT_EQ(r.reader.GetKerning(kA, 9, 0), 0) << "glyphs past the subtable's count have no kerning";
  EXPECT_EQ(r.layout.features.at(0)->note, "from AAT 'kern' format 3");

  Reading variation;
  variation.Read(KernTable(true, {Subtable(true, 0, 0x2000, Format0(), 3)}), 1);
  EXPECT_EQ(variation.reader.GetKerning(kA, kO, 3), -15);
  EXPECT_EQ(variation.reader.GetKerning(kA, kO, 0), 0) << "no subtable with tuple 0";
}

TEST(AppleKerning, ClassSubtablesShareOneKernFeature) {
  ResetLayoutContext();
  Reading r;
  r.layout.features.push_back(std::make_unique<OT_FEATURE>(MakeTag("kern")));
  r.Read(KernTable(true, {Subtable(true, 2, 0, Format2(true)), Subtable(true, 3, 0, Format3(true))}));
  EXPECT_EQ(r.layout.features.size(), 1u);
  EXPECT_TRUE(r.layout.scripts.empty()) << "an existing kern feature gets no new script";
  EXPECT_EQ(r.layout.features[0]->lookups, (std::vector<int32_t>{0, 1}));
  auto& allZero = dynamic_cast<OT_LSP_PAIR&>(*r.layout.lookups.at(1)->subtables.at(0));
  EXPECT_TRUE(allZero.records.empty());
}

TEST(AppleKerning, PairCountsAreHeldToTheLengthAndValuesScaled) {
  ResetLayoutContext();
  Reading r;
  r.Read(KernTable(true, {Subtable(true, 0, 0, Format0(50))}));
  auto& pairs = dynamic_cast<CAATKerningTableFmt0&>(*r.reader.subtables.at(0));
  EXPECT_EQ(pairs.pairCount, 50);
  EXPECT_EQ(pairs.pairs.size(), 2u);

  struct Case {
    uint16_t fontUnits, fileUnits;
    int16_t value;
    int16_t expected;
  };
  const Case cases[] = {{1000, 2048, -100, -49}, {1000, 2000, 49, 24}, {1000, 1000, -80, -80}};
  for (const Case& k : cases) {
    Reading s;
    s.font->info.unitsPerEm = k.fontUnits;
    s.layout.sourceUnitsPerEm = k.fileUnits;
    Blob body = Format2(true);
    body.bytes[body.bytes.size() - 6] = static_cast<uint8_t>(static_cast<uint16_t>(k.value) >> 8);
    body.bytes[body.bytes.size() - 5] = static_cast<uint8_t>(k.value);
    s.Read(KernTable(true, {Subtable(true, 2, 0, body)}));
    auto& lookup = dynamic_cast<OT_LSP_PAIR&>(*s.layout.lookups.at(0)->subtables.at(0));
    EXPECT_EQ(lookup.records.at(0).value1.values[OT_VALUE::XAdvance], k.expected) << k.value;
  }
}

TEST(AppleKerning, CutAndEmptyTablesAreRefused) {
  ResetLayoutContext();
  Reading r;
  std::vector<uint8_t> table = KernTable(true, {Subtable(true, 2, 0, Format2(true))});
  table.resize(table.size() - 4);
  EXPECT_THROW(r.Read(table), OT_EXCEPTION);
  Reading zeroLength;
  Blob empty;
  empty.U32(0).U16(0).U16(0);
  EXPECT_EQ(zeroLength.Read(KernTable(true, {empty, empty})), 0) << "a subtable shorter than its header ends the walk";
}

TEST(AppleKerning, ConvertedLookupsGiveTheGlyphsTheirPairs) {
  ResetLayoutContext();
  Reading r;
  r.Read(KernTable(true, {Subtable(true, 2, 0, Format2(true))}));
  KernPairsFromFeatures(r.font.get(), &r.layout, &r.reader, nullptr);
  auto pair = [&](uint16_t first, uint16_t second) {
    GLYPH* g = r.font->GetGlyph(first);
    int32_t p = g->FindKerningPair(second);
    return p < 0 ? 22222 : g->GetKerningValue(p, 0, nullptr);
  };
  EXPECT_EQ(pair(kA, kV), -80);
  EXPECT_EQ(pair(kA, kW), -80);
  EXPECT_EQ(pair(kV, kO), -30);
  EXPECT_EQ(pair(kW, kO), -30);
  EXPECT_EQ(pair(kO, kA), 22222);

  // The same table in the layout's own buffer, converted without a reader.
  OT_DATA layout;
  const std::vector<uint8_t> table = KernTable(false, {Subtable(false, 0, 1, Format0()), Subtable(false, 2, 1, Format2(false))});
  layout.Init(table);
  EXPECT_EQ(ConvertAATKern(r.font.get(), &layout), 1);
  EXPECT_EQ(Dump(layout, r.font.get()), Dump(r.layout, r.font.get()));
}

TEST(AppleKerning, TablesBuiltByFontToolsReadToTheirPairs) {
  quill::testing::ScratchDir dir;
  std::string expected;
  ASSERT_EQ(quill::testing::RunProgram({kPython, kJudge, "kern", dir.path()}, &expected), 0) << expected;
  for (const char* name : {"ms.kern", "apple.kern"}) {
    SCOPED_TRACE(name);
    AATKerningReader reader;
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(dir.Path(name));
    reader.Init(bytes);
    int32_t converted = 0;
    EXPECT_EQ(reader.ReadKernTable(nullptr, nullptr, 0, &converted), 1);
    EXPECT_EQ(converted, 0);
    std::istringstream in(expected);
    std::ostringstream actual;
    int left = 0, right = 0, value = 0, count = 0;
    while (in >> left >> right >> value) {
      actual << left << ' ' << right << ' ' << reader.GetKerning(static_cast<uint16_t>(left), static_cast<uint16_t>(right), 0)
             << '\n';
      ++count;
    }
    EXPECT_GT(count, 50);
    EXPECT_EQ(actual.str(), expected);
    EXPECT_EQ(reader.GetKerning(2, 1, 0), 0);
  }
}

}  // namespace
}  // namespace fontlib::layout
