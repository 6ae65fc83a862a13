// The walk of the equivalence tables against a font: which rows are usable, the classes made
// from them, and the files written from the usable rows only.
#include "app/metrics/equivalence_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glyph_command_fixture.h"
#include "model/document/metric_equivalence.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

class EquivalenceTablesTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  void TearDown() override {
    ResetEmUnitScales();
    GlyphCommandTest::TearDown();
  }
  std::string Path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
  }
};

TEST_F(EquivalenceTablesTest, UsableMetricRowsBecomeClasses) {
  const std::vector<MetricEquRow> rows = {
      {0x0501, "A", "B C", 10.0},  // usable; spaces dropped from the member text
      {0x0501, "", "B", 1.0},       // no base text
      {0x0501, " ", "B", 1.0},      // the space is never a class glyph
      {0x0402, "AB", "C", -50.0},   // the first glyph of the base text is the base
  };
  struct Seen {
    int32_t index, base;
    std::string base_text, members;
    int32_t element_count;
  };
  std::vector<Seen> seen;
  const int32_t usable = MetricEquTableForEach(
      glyph.font, rows,
      [&](int32_t index, ObjRef item, const std::string& base_text, int32_t base, double, int32_t,
          const std::string& members) {
        seen.push_back({index, base, base_text, members, MEEachEquChar(item, [](uint16_t, uint16_t, void*, ObjRef) {}, nullptr)});
        EXPECT_TRUE(MEItemContains(item, 'C'));
        ObjectFree(item);
        return true;
      },
      true);
  EXPECT_EQ(usable, 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].index, 0);
  EXPECT_EQ(seen[0].base, 'A');
  EXPECT_EQ(seen[0].members, "BC");
  EXPECT_EQ(seen[0].element_count, 2);
  EXPECT_EQ(seen[1].index, 1);
  EXPECT_EQ(seen[1].base_text, "A");

  // A false answer stops the walk after the row.
  EXPECT_EQ(MetricEquTableForEach(glyph.font, rows, [](auto...) { return false; }, false), 1);
}

TEST_F(EquivalenceTablesTest, FilesHoldTheUsableRowsOnly) {
  const std::vector<MetricEquRow> metric = {{0x0501, "A", "B C", 10.0}, {0x0501, "", "B", 1.0}};
  const std::string meq = Path("tables.meq");
  ASSERT_TRUE(WriteMetricEquFile(meq, metric, glyph.font));
  std::vector<MetricEquRow> read;
  ASSERT_TRUE(ImportMetricEquFile(meq, nullptr, read));
  EXPECT_EQ(read, (std::vector<MetricEquRow>{{0x0501, "A", "BC", 10.0}}));
  std::filesystem::remove(meq);

  const std::vector<KernEquRow> kern = {{512, 512, "A B", "V W"}, {0, 0, "A", ""}, {0, 0, " ", "V"}};
  const std::string keq = Path("tables.keq");
  ASSERT_TRUE(WriteKernEquFile(keq, kern, glyph.font));
  std::vector<KernEquRow> kern_read;
  ASSERT_TRUE(ImportKernEquFile(keq, kern_read));
  EXPECT_EQ(kern_read, (std::vector<KernEquRow>{{512, 512, "A B", "V W"}}));
  std::filesystem::remove(keq);
}

TEST_F(EquivalenceTablesTest, AGlyphCodeBaseReadsAsItsCharacter) {
  const std::string text = "MetricEquData 65 1 1281 (B) NewEquItem 9999 1 1281 (B) NewEquItem MetricEquDataEnd";
  std::vector<MetricEquRow> rows;
  ReadMetricEquText(std::vector<uint8_t>(text.begin(), text.end()), FontGlyphCodeText(glyph.font), rows);
  EXPECT_EQ(rows, (std::vector<MetricEquRow>{{0x0501, "A", "B", 1.0}}));  // no glyph 9999: dropped
}

}  // namespace
}  // namespace app::metrics
