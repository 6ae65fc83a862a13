// The equivalence rules run by the document manager: an edit of a glyph's advance or of a
// kerning pair in the metrics window carries its classes along in the same undo step, so one
// undo takes back the edit and every propagated change, and redo brings them back; a
// vertical kerning edit reaches the vertical pairs only.
#include "app/metrics/equivalence_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "app/documents/app_facts.h"
#include "app/facts/app_facts.h"
#include "app/metrics/equivalence_files.h"
#include "app/metrics/metric_edits.h"
#include "glyph_command_fixture.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;

constexpr uint16_t kTagDocMetEqu = 43, kTagDocKernEqu1 = 33, kTagDocKernEqu2 = 34;
constexpr uint16_t kAGrave = 0xC0;

using KernTable = std::map<std::pair<int, int>, double>;

class EquivalenceRulesTest : public GlyphCommandTest {
 protected:
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    // The manager's fact names are made again from this test's name pool, so that the "Font"
    // fact the rules look up is the one posted here.
    ResetDocManagerState();
    SetApplicationObject(app);
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    app::facts::AAPushBB(app, DMAttachFontBB(manager));
    app::documents::PostAppFact(app::documents::Fact::kFont, glyph.font);
    document = Retain(ObjectNew(kClassTagDict));
    PutObject(glyph.font, kTagDocument, kTagBackReference, document);
    InstallEquivalenceRules();
  }
  void TearDown() override {
    SetEquivalenceRules({});
    RemoveTag(glyph.font, kTagDocument);
    Release(document);
    app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
    DMCharBBsPop(manager);
    GlyphCommandTest::TearDown();
  }
  ObjRef Glyph(int code) { return FontGetChar(glyph.font, code, nullptr, true); }
  double Width(int code) { return TagReal(Glyph(code), kTagWidth) / 65536.0; }
  ObjRef List(uint16_t tag) {
    if (!TagKnown(document, tag)) PutObject(document, tag, kTagHandOver, NewMList(kClassMList, kClassMEItem));
    return TagObject(document, tag);
  }
  ObjRef Class(std::initializer_list<uint16_t> members, uint16_t base, int32_t flags, double offset) {
    const ObjRef item = NewMetricEqu(kClassMEItem, base, ef::U(offset), flags);
    for (uint16_t c : members) MEAddChar(item, c);
    return item;
  }
  // Kerning rows "A À" / "V W", both sides linked; new pairs made.
  void KerningRow() {
    MListInsLast(List(kTagDocKernEqu1), Class({'A', kAGrave}, 0, kKernEquLinkAll, 0));
    MListInsLast(List(kTagDocKernEqu2), Class({'V', 'W'}, 0, kKernEquLinkAll, 0));
    PutLong(document, kTagFlags, 0, 1);
  }
  KernTable All(uint16_t tag) {
    KernTable out;
    if (!TagKnown(glyph.font, tag)) return out;
    PairForAll(
        TagObject(glyph.font, tag),
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) { (*static_cast<KernTable*>(data))[{l, r}] = v / 65536.0; },
        &out, false);
    return out;
  }
  void Kern(int left, int right, double value, bool vertical) {
    ColumnMetrics column = ReadColumnMetrics(glyph.font, Glyph(right), Glyph(left), vertical);
    ASSERT_TRUE(CommitMetricValue(manager, glyph.font, column, MetricRow::kKerning, ef::U(value), vertical));
  }
  void Undo() { Send(view, kMsgDoUndo); }
  void Redo() { Send(view, kMsgDoRedo); }
  ObjRef document = kNullObject;
};

TEST_F(EquivalenceRulesTest, AKerningEditAndItsCopiesAreOneUndoStepInTheEditedDictionary) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  KerningRow();
  const KernTable four{{{'A', 'V'}, -60}, {{'A', 'W'}, -60}, {{kAGrave, 'V'}, -60}, {{kAGrave, 'W'}, -60}};
  struct Case {
    const char* name;
    bool vertical;
    uint16_t edited, other;
  };
  for (const Case& c : {Case{"horizontal", false, kTagKernPairs, kTagVertKernPairs},
                        Case{"vertical", true, kTagVertKernPairs, kTagKernPairs}}) {
    SCOPED_TRACE(c.name);
    const KernTable other_before = All(c.other);
    Kern('A', 'V', -60, c.vertical);
    EXPECT_EQ(All(c.edited), four);
    EXPECT_EQ(All(c.other), other_before);
    Undo();
    EXPECT_EQ(All(c.edited), KernTable{});
    Redo();
    EXPECT_EQ(All(c.edited), four);
    // Removing a member's pair removes the row's copies in the same step.
    Kern(kAGrave, 'W', 0, c.vertical);
    EXPECT_EQ(All(c.edited), KernTable{});
    Undo();
    EXPECT_EQ(All(c.edited), four);
    EXPECT_EQ(All(c.other), other_before);
  }
}

TEST_F(EquivalenceRulesTest, AnAdvanceEditCarriesItsClassAlongInOneUndoStep) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  PutReal(Glyph('C'), kTagWidth, 0, ef::U(300));
  PutReal(Glyph('D'), kTagWidth, 0, ef::U(300));
  // C and D follow A's advance plus 10 units; D in turn sets E's advance by 50 %.
  MListInsLast(List(kTagDocMetEqu), Class({'C', 'D'}, 'A', kMetEquUnits | kMetEquWidth | kMetEquLinkBase, 10));
  MListInsLast(List(kTagDocMetEqu), Class({'E'}, 'D', kMetEquPercent | kMetEquWidth | kMetEquLinkBase, 50));
  PutReal(Glyph('E'), kTagWidth, 0, ef::U(100));

  const ColumnMetrics a = ReadColumnMetrics(glyph.font, glyph.character, kNullObject, false);
  ASSERT_TRUE(CommitMetricValue(manager, glyph.font, a, MetricRow::kAdvance, ef::U(600), false));
  EXPECT_EQ(Width('A'), 600);
  EXPECT_EQ(Width('C'), 610);
  EXPECT_EQ(Width('D'), 610);
  EXPECT_EQ(Width('E'), 915);
  Undo();
  EXPECT_EQ(Width('A'), 800);
  EXPECT_EQ(Width('C'), 300);
  EXPECT_EQ(Width('D'), 300);
  EXPECT_EQ(Width('E'), 100);
  Redo();
  EXPECT_EQ(Width('C'), 610);
  EXPECT_EQ(Width('E'), 915);
  Undo();
  EXPECT_EQ(Width('E'), 100);
}

TEST_F(EquivalenceRulesTest, ALeftClassMovesTheMembersOutlineAndUndoPutsItBack) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  // B (the square 0..100) keeps A's left sidebearing plus 5.
  MListInsLast(List(kTagDocMetEqu), Class({'B'}, 'A', kMetEquUnits | kMetEquLeft | kMetEquLinkBase, 5));
  const auto left_of = [&](int code) {
    Rect box{};
    CharGetBBox(Glyph(code), &box);
    return box.left / 65536.0;
  };
  const ColumnMetrics a = ReadColumnMetrics(glyph.font, glyph.character, kNullObject, false);
  ASSERT_TRUE(CommitMetricValue(manager, glyph.font, a, MetricRow::kFirst, ef::U(130), false));
  EXPECT_EQ(left_of('A'), 130);
  EXPECT_EQ(left_of('B'), 135);
  Undo();
  EXPECT_EQ(left_of('A'), 100);
  EXPECT_EQ(left_of('B'), 0);
  Redo();
  EXPECT_EQ(left_of('B'), 135);
}

}  // namespace
}  // namespace app::metrics
