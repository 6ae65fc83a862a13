// Equalize sidebearings, Set basepoint and Set metrics on a real glyph: the outline (or only
// what is selected) moves through the edit command, and a point selection gives the basepoint.
// The commands read what they act on through the command selection record.
#include <gtest/gtest.h>

#include <cstring>

#include "app/documents/app_facts.h"
#include "app/documents/command_selection.h"
#include "app/documents/document_view.h"
#include "app/documents/metrics_commands.h"
#include "app/documents/set_metrics.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "documents_test_env.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "app/undo/commands.h"
#include "tests/model/edit/edit_test_support.h"

namespace app::documents::testing {
namespace {

namespace ef = edit_fixture;

class SidebearingsTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    SetApplicationObject(app);
    manager = NewQlmDocMan(kClassQlmDocMan, kNullObject);
    view = ObjectNew(kClassQKView);
    Retain(manager);  // the test's own hold: unlinking the view must not free the manager
    DVSetDocMan(view, manager);
    Rebuild();
  }
  void TearDown() override {
    PostAppFact(Fact::kCharSelection, kNullObject);
    DVSetDocMan(view, kNullObject);
    ObjectFree(view);
    Forget();
    SendFree(manager);
    SetApplicationObject(kNullObject);
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    DocumentsTest::TearDown();
  }
  void Rebuild() {
    Forget();
    glyph.Build();
    glyphs = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    MListInsLast(glyphs, glyph.character);
  }
  void Forget() {
    if (glyphs == kNullObject) return;
    ReleaseAndClear(&glyphs);
    glyph.Free();
  }
  ef::Glyph glyph;
  ObjRef manager = kNullObject, glyphs = kNullObject, view = kNullObject;
};

TEST_F(SidebearingsTest, TheOutlineOrTheSelectionMovesToEqualSidebearings) {
  // The outline spans 100..800 (the component reaches 800) in an advance of 800: it moves
  // by -50. With only the first square selected (100..300), that square moves by 200.
  struct Case {
    bool whole_view;
    std::initializer_list<int32_t> selected;
    double first_x, curve_x;
  };
  for (const Case& c : {Case{true, {0}, 50, 350}, Case{false, {}, 50, 350}, Case{false, {0, 1, 2, 3}, 300, 400}}) {
    SCOPED_TRACE(c.whole_view);
    Rebuild();
    ef::Select(glyph.character, c.selected);
    EXPECT_EQ(EqualizeSidebearings(manager, glyphs, false, c.whole_view), 1);
    EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(c.first_x));
    EXPECT_EQ(ef::OnCurve(glyph.character, 4).x, ef::U(c.curve_x));
  }
  // With the menu key only the width moves: left 100 + right 800.
  Rebuild();
  EXPECT_EQ(EqualizeSidebearings(manager, glyphs, true, true), 1);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(900));
}

TEST_F(SidebearingsTest, TheCommandSelectionTakesAGlyphWithoutSelectionWhole) {
  struct Case {
    uint32_t view_flags;
    std::initializer_list<int32_t> selected;
    bool whole, one_point;
  };
  CommandSelection record;
  PostAppFact(Fact::kCharSelection, kNullObject);
  EXPECT_FALSE(CommandSelectionSetup(view, &record)) << "no glyph selected";
  PostAppFact(Fact::kCharSelection, glyphs);
  for (const Case& c : {Case{0, {}, true, false}, Case{0, {0}, false, true}, Case{0, {0, 6}, false, false},
                        Case{kViewWholeGlyphs, {0}, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.view_flags << " " << c.selected.size());
    Rebuild();
    PostAppFact(Fact::kCharSelection, glyphs);
    ef::Select(glyph.character, c.selected);
    SetViewUserFlags(view, c.view_flags);
    ASSERT_TRUE(CommandSelectionSetup(view, &record));
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.whole_glyphs, c.whole);
    EXPECT_EQ(record.one_point, c.one_point);
    EXPECT_EQ(record.info.points_selected, c.selected.size());
  }
}

TEST_F(SidebearingsTest, SelectedPointsGiveTheBasepointWithoutADialog) {
  ef::Select(glyph.character, {0, 6});  // (100, 100) and (600, 300)
  PostAppFact(Fact::kCharSelection, glyphs);
  Send(view, kMsgDoSetBasepoint);
  FixedPoint basepoint{};
  ASSERT_TRUE(TagDictGetPoint(glyph.character, kTagBasePoint, basepoint));
  EXPECT_EQ(basepoint.x, ef::U(350));
  EXPECT_EQ(basepoint.y, ef::U(200));
  // Equalizing with that selection moves only the selected items (100..600 in 800: by 50).
  Send(view, kMsgDoCenterChar);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(150));
}

TEST_F(SidebearingsTest, SetMetricsChangesAGlyphInSeveralGroupsOnceAsOneUndoStep) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : 0; },
                      [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
  SetMetricsSettings s;
  s.how = SetMetricsHow::kRelative;
  s.relative_amount = ef::U(10);
  // "A" is both typed and selected: it changes once.
  EXPECT_EQ(SetMetricsGlyphs(glyph.font, s, glyphs, glyphs), std::vector<ObjRef>{glyph.character});
  MListInsLast(glyphs, glyph.part);
  EXPECT_EQ(SetMetricsApply(manager, glyph.font, s, glyphs, glyphs, nullptr), 2);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(110));
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(810));
  EXPECT_EQ(TagReal(glyph.part, kTagWidth), ef::U(1010)) << "B: its square moves by 10";
  DMAttachCharBB(manager, 'A');
  DMCharBBsPush(manager, 'A');
  Send(view, kMsgDoUndo);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(100));
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(800));
  EXPECT_EQ(TagReal(glyph.part, kTagWidth), ef::U(1010)) << "each glyph undoes by itself";
  Send(view, kMsgDoRedo);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(110));
  DMCharBBsPop(manager);
  DMDetachCharBB(manager, 'A');
}

TEST_F(SidebearingsTest, SetMetricsOnAnEmptyGlyphAndOnSymbolsMakesNoGlyphs) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  const ObjRef empty = FontGetChar(glyph.font, 'C', nullptr, true);
  PutReal(empty, kTagWidth, 0, ef::U(500));
  SetMetricsSettings s;
  s.metric = SetMetric::kRight;
  s.source = SetMetricsSource::kValue;
  std::strcpy(s.reference, "50");
  EXPECT_TRUE(SetMetricsGlyph(manager, empty, s, nullptr));
  EXPECT_EQ(TagReal(empty, kTagWidth), ef::U(550)) << "an empty glyph's right sidebearing counts from its advance";

  // Symbols are the existing glyphs of codes outside the other groups; none is made.
  s.groups[kGroupSelected] = 0;
  s.groups[kGroupSymbols] = 1;
  EXPECT_TRUE(SetMetricsGlyphs(glyph.font, s, kNullObject, kNullObject).empty());
  EXPECT_EQ(FontGetChar(glyph.font, '$', nullptr, false), kNullObject);
  const ObjRef star = FontGetChar(glyph.font, '*', nullptr, true);
  EXPECT_EQ(SetMetricsGlyphs(glyph.font, s, kNullObject, kNullObject), std::vector<ObjRef>{star});
}

TEST_F(SidebearingsTest, SetMetricsCommandRunsItsDialogOverTheCurrentFont) {
  EmUnitScope same(ef::U(1000), ef::U(1000));
  // "Remember values" on, with a preference record never written (all zero).
  static uint8_t record[550];
  std::memset(record, 0, sizeof record);
  SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : n == kPrefRememberValues ? 1 : 0; },
                      [](int n) -> void* { return n == 51 ? record : nullptr; }, []() -> int16_t { return 0; }});
  PostAppFact(Fact::kCharSelection, glyphs);
  int16_t code = 0;
  Send(view, kMsgDoSetMetrics);  // without a font: nothing, not even the dialog
  PostAppFact(Fact::kFont, glyph.font);
  TryWithFrame([&] { Send(view, kMsgDoSetMetrics); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService) << "no dialog installed";

  // The dialog chooses the width of "B" for the selected "A"; it reopens with those choices.
  int opened = 0;
  SetSetMetricsPrompt([&](ObjRef font, SetMetricsSettings& settings, SetMetricsAnswer& answer) {
    EXPECT_EQ(font, glyph.font);
    EXPECT_EQ(settings.metric, opened == 0 ? SetMetric::kLeft : SetMetric::kWidth);
    settings.metric = SetMetric::kWidth;
    answer.reference = glyph.part;
    return ++opened == 1;
  });
  PutReal(glyph.part, kTagWidth, 0, ef::U(640));
  Send(view, kMsgDoSetMetrics);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(640));
  PutReal(glyph.part, kTagWidth, 0, ef::U(300));
  Send(view, kMsgDoSetMetrics);  // Cancel
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(640));
  EXPECT_EQ(opened, 2);
  int16_t stored = 0;
  std::memcpy(&stored, record, 2);
  EXPECT_EQ(stored, 6) << "the record holds the choice";
  EXPECT_EQ(record[22 + kGroupSelected], 1);
  ResetSetMetrics();
  PostAppFact(Fact::kFont, kNullObject);
}

// An 8-bit encoding of id 4 naming the capitals and, at 0xD2, the opening double quote.
void MacLikeEncoding(LibraryEncodingReceiver& receiver) {
  receiver.BeginGroup();
  receiver.BeginEncoding("Mac-like", 256, 4, 0, 0);
  for (int code = 0; code < 256; ++code) {
    const std::string letter(1, char(code));
    receiver.Name(code >= 'A' && code <= 'Z' ? letter : code == 0xD2 ? "quotedblleft" : "");
  }
  receiver.EndEncoding();
}

TEST_F(SidebearingsTest, SetMetricsGroupsTakeTheirCodesThroughTheEightBitEncoding) {
  ResetEncodingLoader();
  SetLibraryEncodingSource(&MacLikeEncoding);
  LoadEncodingLists();
  SetLibraryEncodingSource(nullptr);
  ASSERT_EQ(EncodingSlotId(Encodings().roles.mac), 4);
  SetMetricsSettings s;
  s.groups[kGroupSelected] = 0;
  s.groups[kGroupUpper] = 1;
  EXPECT_EQ(SetMetricsGlyphs(glyph.font, s, kNullObject, kNullObject),
            (std::vector<ObjRef>{glyph.character, glyph.part}))
      << "A and B by their codes; no other capital is made";
  EXPECT_EQ(FontGetChar(glyph.font, 'C', nullptr, false), kNullObject);
}

}  // namespace
}  // namespace app::documents::testing
