// The 'mort' table of vertical forms made from the layout's "MORT" feature: its bytes, what
// fontTools reads from them, and the layouts that give no table.
#include <gtest/gtest.h>

#include "fontlib/layout/apple_mort.h"
#include "fontlib/layout/layout_context.h"
#include "fontlib/layout/layout_data.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/fontlib/layout/table_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;

OT_GLYPHREF Ref(uint16_t id) {
  OT_GLYPHREF g;
  g.glyphId = id;
  return g;
}

std::unique_ptr<OT_LSS_SINGLE> Single(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs) {
  auto s = std::make_unique<OT_LSS_SINGLE>();
  for (const auto& [from, to] : pairs) {
    s->coverage.Add(Ref(from));
    s->substitutes.Add(Ref(to));
  }
  return s;
}

// A GSUB layout whose lookups are given by subtable; features name lookups by index.
struct MortLayout {
  OT_DATA data;

  MortLayout() { ResetLayoutContext(); }
  int32_t Lookup(int16_t type, std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> subtables) {
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->table = kTableGsub;
    lookup->lookupType = type;
    lookup->subtables = std::move(subtables);
    data.lookups.push_back(std::move(lookup));
    return static_cast<int32_t>(data.lookups.size()) - 1;
  }
  void Feature(const char* tag, std::vector<int32_t> lookups) {
    data.features.push_back(std::make_unique<OT_FEATURE>(MakeTag(tag)));
    data.features.back()->lookups = std::move(lookups);
  }
};

template <typename... T>
std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> Subtables(std::unique_ptr<T>... s) {
  std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> v;
  (v.push_back(std::move(s)), ...);
  return v;
}

// Lookups of the "MORT" feature in its own order (not the lookup list's): the later lookup's
// pairs come first in the feature, a glyph substituted twice keeps its first substitute, a
// ligature lookup, an unresolved reference and a lookup index past the list add nothing, and
// another feature's single substitutions stay out.
struct Fixture : MortLayout {
  Fixture() {
    const int32_t vert = Lookup(1, Subtables(Single({{7, 70}})));
    const int32_t first = Lookup(1, Subtables(Single({{40, 140}, {12, 112}}), Single({{30, 130}, {0xFFFF, 5}})));
    const int32_t ligature = Lookup(4, Subtables(std::make_unique<OT_LSS_LIGATURE>()));
    const int32_t second = Lookup(1, Subtables(Single({{12, 99}, {3, 103}})));
    Feature("vert", {vert});
    Feature("MORT", {second, ligature, first, 57});
  }
};

TEST(AppleMort, SingleSubstitutionsBecomeOneVerticalNoncontextualSubtable) {
  Fixture f;
  const std::vector<uint8_t> table = ConvertAATMort(&f.data);
  // Pairs sorted by glyph: 3, 12 (from the feature's first lookup: 99), 30, 40.
  Blob expected;
  expected.U32(0x00010000).U32(1);                                      // version, chains
  expected.U32(1).U32(12 + 36 + 8 + 12 + 4 * 5).U16s({3, 1});           // chain header
  expected.U16s({4, 0}).U32(0x00000001).U32(0xFFFFFFFF);                // vertical forms on
  expected.U16s({4, 1}).U32(0x00000000).U32(0xFFFFFFFE);                // vertical forms off
  expected.U16s({0, 1}).U32(0).U32(0);                                  // closing entry
  expected.U16(8 + 12 + 4 * 5).U16(0x8004).U32(1);                      // subtable header
  expected.U16s({6, 4, 4, 16, 2, 0});                                   // format 6, search fields
  expected.U16s({3, 103, 12, 99, 30, 130, 40, 140, 0xFFFF, 0xFFFF});
  EXPECT_EQ(table, expected.Flatten());
}

TEST(AppleMort, FontToolsReadsTheTable) {
  Fixture f;
  f.Lookup(1, Subtables(Single({{200, 300}, {1, 2}, {100, 101}, {150, 151}, {60, 61}})));
  f.data.features.back()->lookups.push_back(static_cast<int32_t>(f.data.lookups.size()) - 1);
  quill::testing::ScratchDir dir;
  quill::testing::WriteFileBytes(dir.Path("t.mort"), ConvertAATMort(&f.data));
  std::string out;
  ASSERT_EQ(quill::testing::RunProgram({kPython, kJudge, "mort", dir.Path("t.mort")}, &out), 0) << out;
  EXPECT_EQ(out,
            "version 0x00010000 chains 1\n"
            "chain flags 0x00000001 length 108\n"
            "feature 4 0 0x00000001 0xFFFFFFFF\n"
            "feature 4 1 0x00000000 0xFFFFFFFE\n"
            "feature 0 1 0x00000000 0x00000000\n"
            "subtable length 60 coverage 0x80 type 4 flags 0x00000001\n"
            "map 1 2\nmap 3 103\nmap 12 99\nmap 30 130\nmap 40 140\nmap 60 61\nmap 100 101\nmap 150 151\nmap 200 300\n");
}

TEST(AppleMort, NoTableWithoutSubstitutionsOrRoomForThem) {
  EXPECT_TRUE(ConvertAATMort(nullptr).empty());
  struct Case {
    const char* name;
    void (*build)(MortLayout&);
  };
  const Case cases[] = {
      {"no feature tagged MORT",
       [](MortLayout& m) { m.Feature("vert", {m.Lookup(1, Subtables(Single({{1, 2}})))}); }},
      {"a MORT feature without single substitutions",
       [](MortLayout& m) {
         m.Feature("MORT", {m.Lookup(4, Subtables(std::make_unique<OT_LSS_LIGATURE>())), 9});
       }},
      {"only unresolved references", [](MortLayout& m) { m.Feature("MORT", {m.Lookup(1, Subtables(Single({{1, 0xFFFF}})))}); }},
      {"more pairs than a subtable's 16-bit length holds",
       [](MortLayout& m) {
         auto s = std::make_unique<OT_LSS_SINGLE>();
         for (uint16_t g = 0; g < 16378; ++g) {
           s->coverage.Add(Ref(g));
           s->substitutes.Add(Ref(g + 1));
         }
         m.Feature("MORT", {m.Lookup(1, Subtables(std::move(s)))});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MortLayout m;
    c.build(m);
    EXPECT_TRUE(ConvertAATMort(&m.data).empty());
  }
}

TEST(AppleMort, TheLargestSubtableFits) {
  MortLayout m;
  auto s = std::make_unique<OT_LSS_SINGLE>();
  for (uint16_t g = 0; g < 16377; ++g) {
    s->coverage.Add(Ref(g));
    s->substitutes.Add(Ref(g + 1));
  }
  m.Feature("MORT", {m.Lookup(1, Subtables(std::move(s)))});
  const std::vector<uint8_t> table = ConvertAATMort(&m.data);
  ASSERT_EQ(table.size(), 8u + 12 + 36 + 0xFFFF - 3);
  EXPECT_EQ(table[56] << 8 | table[57], 0xFFFC) << "subtable length";
}

}  // namespace
}  // namespace fontlib::layout
