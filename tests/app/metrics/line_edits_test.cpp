// Changes of the metrics window's line: the selected glyph stepped through the font's codes,
// the kerning pairs walked with wrap-around, the selection keys, the table's columns following
// a live change, and equalized sidebearings as one undo step.
#include "app/metrics/line_edits.h"

#include <gtest/gtest.h>

#include "app/facts/app_facts.h"
#include "glyph_command_fixture.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;

// Fixture for the line edits. It puts the manager's font facts on the application before a test
// and takes them off after it.
class LineEditsTest : public GlyphCommandTest {
 protected:
  // Overrides only the undo depth, with 10 steps; other preferences fall through to the shared
  // fixture's answers.
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    app::facts::AAPushBB(app, DMAttachFontBB(manager));
  }
  void TearDown() override {
    // Popped before the base teardown, while the manager it works on is still there.
    DMCharBBsPop(manager);
    GlyphCommandTest::TearDown();
  }
  // A retained line of the glyphs of these codes (made when missing).
  ObjRef Line(std::initializer_list<int32_t> codes) {
    // The caller owns the returned line and must release it.
    const ObjRef line = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    for (const int32_t c : codes) MListInsLast(line, FontGetChar(glyph.font, c, nullptr, true));
    return line;
  }
  // A null line reads as no codes, so an edit that returned nothing shows up as a failed
  // comparison instead of a crash.
  static std::vector<int32_t> Codes(ObjRef line) {
    std::vector<int32_t> codes;
    for (int32_t i = 0; line != kNullObject && i < MListSize(line); ++i) codes.push_back(TagLong(MListAt(line, i), kTagCharNum));
    return codes;
  }
};

// Stepping counts modulo the font's number of codes. From 'A' (65), a step of count - 65 reaches
// count and wraps to 0, while a step of -66 reaches -1 and wraps to count - 1.
TEST_F(LineEditsTest, TheSelectedGlyphStepsThroughTheCodesAndWraps) {
  const int32_t count = TagLong(glyph.font, kTagMaxChars);
  // Keeps the plain step from 'A' to 'B' clear of the wrap in a font with few codes.
  ASSERT_GT(count, 'B');
  const ObjRef line = Line({'A', 'A'});
  struct Case {
    int32_t index, delta;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {{1, 1, {'A', 'B'}}, {0, -1, {'@', 'A'}}, {0, count - 'A', {0, 'A'}}, {1, -'A' - 1, {'A', count - 1}}};
  for (const Case& c : cases) {
    const ObjRef stepped = LineWithSteppedGlyph(glyph.font, line, c.index, c.delta);
    EXPECT_EQ(Codes(stepped), c.codes) << c.delta;
    Release(stepped);
  }
  // Index 2 is past the end of a line of two glyphs, so no line is made.
  EXPECT_EQ(LineWithSteppedGlyph(glyph.font, line, 2, 1), kNullObject);

  // The glyph row takes the first glyph a typed text names.
  const ObjRef typed = LineWithTypedGlyph(glyph.font, line, 1, "/B C");
  EXPECT_EQ(Codes(typed), (std::vector<int32_t>{'A', 'B'}));
  Release(typed);
  // Null means nothing to change: an empty text, a name the font lacks, or the glyph already
  // standing at index 1.
  for (const char* text : {"", "/nosuchglyph", "A"}) {
    EXPECT_EQ(LineWithTypedGlyph(glyph.font, line, 1, text), kNullObject) << text;
  }
  EXPECT_EQ(Codes(line), (std::vector<int32_t>{'A', 'A'})) << "the line itself is left as it was";
  Release(line);

  struct Key {
    int32_t selected, step, count, result;
  };
  // In a line of three, 2 + 1 wraps to 0 and 0 - 1 wraps to 2. A line without glyphs gives -1, no
  // selection.
  for (const Key& k : {Key{2, 1, 3, 0}, Key{0, -1, 3, 2}, Key{1, 1, 3, 2}, Key{0, 1, 0, -1}}) {
    EXPECT_EQ(WrappedSelection(k.selected, k.step, k.count), k.result) << k.selected << " " << k.step;
  }
}

// The current pair is the selected glyph with the one to its left, and the step writes the next
// pair over those two places: x A V with V selected becomes x V A. At index 0 there is no left
// glyph, so the pair's first glyph is inserted in front and its second replaces the selected one:
// o p becomes A V p.
TEST_F(LineEditsTest, KerningPairsAreWalkedWithWrapAround) {
  const ObjRef table = TagObject(glyph.font, kTagKernPairs);
  PutPair(table, 'A', 'V', ef::U(-80));
  PutPair(table, 'V', 'A', ef::U(-60));
  struct Case {
    const char* name;
    std::initializer_list<int32_t> line;
    int32_t selected;
    bool backward;
    std::vector<int32_t> codes;
  };
  const Case cases[] = {
      {"the pair after A V", {'x', 'A', 'V'}, 2, false, {'x', 'V', 'A'}},
      {"the last pair wraps to the first", {'V', 'A'}, 1, false, {'A', 'V'}},
      {"the first pair wraps back to the last", {'A', 'V'}, 1, true, {'V', 'A'}},
      {"the first glyph selected: the first pair in front", {'o', 'p'}, 0, false, {'A', 'V', 'p'}},
      {"an empty line", {}, -1, false, {'A', 'V'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef line = Line(c.line);
    const PairStep step = KerningPairStep(glyph.font, line, c.selected, c.backward, false);
    EXPECT_EQ(Codes(step.line), c.codes);
    // The selection stays on the pair's second glyph, which is index 1 when the pair was put at
    // the front.
    EXPECT_EQ(step.selected, c.selected >= 1 ? c.selected : 1);
    Release(step.line);
    Release(line);
  }
  // Without a kerning table there is no pair to step to, and the returned line is null.
  RemoveTag(glyph.font, kTagKernPairs);
  const ObjRef line = Line({'A', 'V'});
  EXPECT_EQ(KerningPairStep(glyph.font, line, 1, false, false).line, kNullObject);
  Release(line);
}

// A column's kern belongs to the pair it forms with the glyph before it. An advance therefore
// spreads to every B (columns 1, 2 and 4), but a kern only to a B that follows an A (columns 1 and
// 4).
TEST_F(LineEditsTest, ColumnsFollowALiveChangeOfEveryOccurrence) {
  PutPair(TagObject(glyph.font, kTagKernPairs), 'A', 'B', ef::U(-20));
  const ObjRef line = Line({'A', 'B', 'B', 'A', 'B'});
  std::vector<ColumnMetrics> columns = LineColumns(glyph.font, line, false);
  ASSERT_EQ(columns.size(), 5u);
  EXPECT_EQ(columns[1].kern, ef::U(-20));
  EXPECT_EQ(columns[2].kern, 0);
  ColumnMetrics changed = columns[1];
  changed.advance = ef::U(500);
  changed.kern = ef::U(-70);
  SetColumnData(columns, 1, changed);
  for (const size_t i : {1u, 2u, 4u}) EXPECT_EQ(columns[i].advance, ef::U(500)) << i;
  EXPECT_EQ(columns[0].advance, ef::U(800));
  EXPECT_EQ(columns[1].kern, ef::U(-70));
  EXPECT_EQ(columns[4].kern, ef::U(-70)) << "the same pair further on";
  EXPECT_EQ(columns[2].kern, 0) << "B after B is another pair";
  Release(line);
}

// The sidebearings start at 100 and 0. Moving the outline shares their sum, 50 on each side;
// widening the advance raises the right one to 100 instead.
TEST_F(LineEditsTest, EqualizingIsOneUndoStep) {
  // Ink 100..800 in an advance of 800: the outline moves by -50; with the menu key held the
  // advance becomes 900 instead.
  EXPECT_TRUE(EqualizeGlyph(manager, glyph.character, false));
  EXPECT_EQ(Left(0), ef::U(50));
  // Already equal, so it reports no change and must record nothing: the single undo below has to
  // bring back 100.
  EXPECT_FALSE(EqualizeGlyph(manager, glyph.character, false));
  Send(view, kMsgDoUndo);
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_TRUE(EqualizeGlyph(manager, glyph.character, true));
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(900));
  EXPECT_EQ(Left(0), ef::U(100));
  Send(view, kMsgDoUndo);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(800));
  const ObjRef empty = FontGetChar(glyph.font, 'C', nullptr, true);
  EXPECT_FALSE(EqualizeGlyph(manager, empty, false));
}

}  // namespace
}  // namespace app::metrics
