// The metric edits of the metrics window on a real glyph: each typed value and each nudge is
// one undoable command, undo and redo restore the tags exactly, the kerning of a font without
// a dictionary creates one inside the command, and the limits follow the font's em.
#include "app/metrics/metric_edits.h"

#include <gtest/gtest.h>

#include "app/facts/app_facts.h"
#include "app/documents/set_metrics.h"
#include "glyph_command_fixture.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;

// The metrics window's edits go to the font's command stack: its blackboard is on top.
class MetricEditsTest : public GlyphCommandTest {
 protected:
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    app::facts::AAPushBB(app, DMAttachFontBB(manager));
  }
  void TearDown() override {
    DMCharBBsPop(manager);
    GlyphCommandTest::TearDown();
  }
  ColumnMetrics Column(ObjRef g, ObjRef previous = kNullObject) {
    return ReadColumnMetrics(glyph.font, g, previous, false);
  }
  Fixed Width(ObjRef g) { return TagReal(g, kTagWidth); }
  void Undo() { Send(view, kMsgDoUndo); }
  void Redo() { Send(view, kMsgDoRedo); }
};

TEST_F(MetricEditsTest, TypedValuesAreOneUndoStepEach) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  const ColumnMetrics a = Column(glyph.character);
  EXPECT_EQ(a.advance, ef::U(800));
  EXPECT_EQ(a.first, ef::U(100));
  EXPECT_EQ(a.second, ef::U(0));  // the component reaches 800

  // Width 600: the advance moves, the outline stays.
  EXPECT_TRUE(CommitMetricValue(manager, glyph.font, a, MetricRow::kAdvance, ef::U(600), false));
  EXPECT_EQ(Width(glyph.character), ef::U(600));
  EXPECT_EQ(Left(0), ef::U(100));
  // Left 150: the outline and the advance move by 50 together.
  EXPECT_TRUE(CommitMetricValue(manager, glyph.font, Column(glyph.character), MetricRow::kFirst, ef::U(150), false));
  EXPECT_EQ(Left(0), ef::U(150));
  EXPECT_EQ(Width(glyph.character), ef::U(650));
  // Right 30: the advance becomes the ink's right edge plus 30.
  EXPECT_TRUE(CommitMetricValue(manager, glyph.font, Column(glyph.character), MetricRow::kSecond, ef::U(30), false));
  EXPECT_EQ(Width(glyph.character), ef::U(880));
  EXPECT_FALSE(CommitMetricValue(manager, glyph.font, Column(glyph.character), MetricRow::kSecond, ef::U(30), false));

  Undo();
  EXPECT_EQ(Width(glyph.character), ef::U(650));
  Undo();
  EXPECT_EQ(Width(glyph.character), ef::U(600));
  EXPECT_EQ(Left(0), ef::U(100));
  Undo();
  EXPECT_EQ(Width(glyph.character), ef::U(800));
  Redo();
  Redo();
  EXPECT_EQ(Width(glyph.character), ef::U(650));
  EXPECT_EQ(Left(0), ef::U(150));
}

TEST_F(MetricEditsTest, KerningWithoutADictionaryCreatesItInTheCommand) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  RemoveTag(glyph.font, kTagKernPairs);  // a font read without kerning
  // The first column has no glyph before it: nothing to kern.
  EXPECT_FALSE(CommitMetricValue(manager, glyph.font, Column(glyph.part), MetricRow::kKerning, ef::U(-40), false));
  EXPECT_FALSE(NudgeMetric(manager, glyph.font, Column(glyph.part), MetricRow::kKerning, ef::U(-10), false));

  const ColumnMetrics b = Column(glyph.part, glyph.character);
  EXPECT_EQ(b.previous_code, 'A');
  EXPECT_TRUE(CommitMetricValue(manager, glyph.font, b, MetricRow::kKerning, ef::U(-40), false));
  ASSERT_TRUE(TagKnown(glyph.font, kTagKernPairs));
  const ObjRef table = TagObject(glyph.font, kTagKernPairs);
  EXPECT_EQ(GetPair(table, 'A', 'B'), ef::U(-40));
  EXPECT_EQ(Column(glyph.part, glyph.character).kern, ef::U(-40));

  // A nudge sets the pair again within the limit.
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.part, glyph.character), MetricRow::kKerning, ef::U(-10),
                          false));
  EXPECT_EQ(GetPair(table, 'A', 'B'), ef::U(-50));
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.part, glyph.character), MetricRow::kKerning,
                          ef::U(-5000), false));
  EXPECT_EQ(GetPair(table, 'A', 'B'), ef::U(-1000));

  Undo();
  Undo();
  EXPECT_EQ(GetPair(table, 'A', 'B'), ef::U(-40));
  Undo();
  EXPECT_FALSE(TagKnown(glyph.font, kTagKernPairs)) << "undo takes the created dictionary away";
  Redo();
  ASSERT_TRUE(TagKnown(glyph.font, kTagKernPairs));
  EXPECT_EQ(GetPair(TagObject(glyph.font, kTagKernPairs), 'A', 'B'), ef::U(-40));
}

TEST_F(MetricEditsTest, NudgesKeepTheAdvanceWithinTheFontsEm) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.character), MetricRow::kAdvance, ef::U(10), false));
  EXPECT_EQ(Width(glyph.character), ef::U(810));
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.character), MetricRow::kFirst, ef::U(-10), false));
  EXPECT_EQ(Width(glyph.character), ef::U(800));
  EXPECT_EQ(Left(0), ef::U(90));
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.character), MetricRow::kSecond, ef::U(5000), false));
  EXPECT_EQ(Width(glyph.character), ef::U(1000)) << "the advance stops at the em";
  EXPECT_FALSE(NudgeMetric(manager, glyph.font, Column(glyph.character), MetricRow::kAdvance, ef::U(1), false));
  PutReal(glyph.font, kTagEm, 0, ef::U(2048));
  EXPECT_TRUE(NudgeMetric(manager, glyph.font, Column(glyph.character), MetricRow::kAdvance, ef::U(1), false));
  EXPECT_EQ(Width(glyph.character), ef::U(1001));
}

TEST_F(MetricEditsTest, TypedValuesAreInTheUnitsTheUserSees) {
  // A font read from a file of 2048 units per em stores 125 per em.
  PutReal(glyph.font, kTagEm, 0, ef::U(125));
  PutReal(glyph.font, kTagUserEm, 0, ef::U(2048));
  EmUnitScope scales(ef::U(125), ef::U(2048));
  Fixed stored = 0;
  ASSERT_EQ(CheckMetricValue("600", MetricRow::kAdvance, Column(glyph.character), MetricLimit(glyph.font), &stored),
            CellCheck::kAccepted);
  EXPECT_EQ(stored, InternalToFontUnits(ef::U(600)));
  EXPECT_EQ(CheckMetricValue("2049", MetricRow::kAdvance, Column(glyph.character), MetricLimit(glyph.font), nullptr),
            CellCheck::kOutOfRange);
  ASSERT_TRUE(CommitMetricValue(manager, glyph.font, Column(glyph.character), MetricRow::kAdvance, stored, false));
  EXPECT_NEAR(FixedToDouble(FontToInternalUnits(Width(glyph.character))), 600.0, 0.01);

  // Set metrics takes its typed values in the same units.
  EXPECT_EQ(app::documents::SetMetricsLimit(glyph.font), ef::U(2048));
  app::documents::SetMetricsSettings s;
  s.metric = app::documents::SetMetric::kWidth;
  s.source = app::documents::SetMetricsSource::kValue;
  std::strcpy(s.reference, "1024");
  ASSERT_TRUE(app::documents::SetMetricsGlyph(manager, glyph.character, s, nullptr));
  EXPECT_NEAR(FixedToDouble(FontToInternalUnits(Width(glyph.character))), 1024.0, 0.01);
  s.how = app::documents::SetMetricsHow::kRelative;
  s.relative_amount = ef::U(100);
  ASSERT_TRUE(app::documents::SetMetricsGlyph(manager, glyph.character, s, nullptr));
  EXPECT_NEAR(FixedToDouble(FontToInternalUnits(Width(glyph.character))), 1124.0, 0.01) << "an amount in units too";
}

TEST_F(MetricEditsTest, TypedValuesAreCheckedForTheirRow) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  const ColumnMetrics a = Column(glyph.character);  // ink 100..800 in an advance of 800
  struct Case {
    const char* text;
    MetricRow row;
    int32_t em;
    CellCheck answer;
  };
  const Case cases[] = {
      {"600", MetricRow::kAdvance, 1000, CellCheck::kAccepted},
      {"1500", MetricRow::kAdvance, 1000, CellCheck::kOutOfRange},
      {"1500", MetricRow::kAdvance, 2048, CellCheck::kAccepted},
      {"-1", MetricRow::kAdvance, 1000, CellCheck::kOutOfRange},
      {"12,5", MetricRow::kAdvance, 1000, CellCheck::kAccepted},
      {"wide", MetricRow::kAdvance, 1000, CellCheck::kBad},
      {"-1000", MetricRow::kKerning, 1000, CellCheck::kAccepted},
      {"-2000", MetricRow::kKerning, 2048, CellCheck::kAccepted},
      {"-1001", MetricRow::kKerning, 1000, CellCheck::kOutOfRange},
      {"300", MetricRow::kFirst, 1000, CellCheck::kAccepted},    // ink to 1000, advance 1000
      {"301", MetricRow::kFirst, 1000, CellCheck::kOutOfRange},  // ink past the em
      {"-700", MetricRow::kSecond, 1000, CellCheck::kAccepted},  // advance 100 + 700 - 700 = 100
      {"-801", MetricRow::kSecond, 1000, CellCheck::kOutOfRange},  // a negative advance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PutReal(glyph.font, kTagEm, 0, ef::U(c.em));
    EXPECT_EQ(CheckMetricValue(c.text, c.row, a, MetricLimit(glyph.font), nullptr), c.answer);
  }
}

}  // namespace
}  // namespace app::metrics
