// Set width and Set basepoint as a user gives them: the Set Width and Set Basepoint dialogs
// driven item by item, the values shown in units per em (here twice the stored units), each
// changed glyph one undoable step, and Cancel changing nothing.
#include "app/documents/metrics_dialogs.h"

#include <string>

#include "app/documents/file_commands.h"
#include "glyph_command_fixture.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/value_objects.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::documents::testing {
namespace {

namespace fw = ui::framework;

void TypeInField(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
void Press(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}
bool Visible(int16_t item) { return IsWindowVisible(fw::DialogItemWindow(item)) != 0; }
HWND Focused() { return GetFocus(); }

class MetricsDialogTest : public GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    // A manager whose undo keeps ten steps, so that each glyph's step can be taken back.
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : GlyphCommandPrefs::Get(n); },
                        GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    DVSetDocMan(view, kNullObject);
    ReleaseAndClear(&manager);
    manager = Retain(NewQlmDocMan(kClassQlmDocMan, kNullObject));
    DVSetDocMan(view, manager);
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(2000 << 16);
    PostAppFact(Fact::kFont, glyph.font);
    PutReal(glyph.character, kTagWidth, 0, ef::U(500));
    second = FontGetChar(glyph.font, 'C', nullptr, true);
    PutReal(second, kTagWidth, 0, ef::U(600));
    MListInsLast(glyphs, second);
  }
  void TearDown() override {
    PostAppFact(Fact::kFont, kNullObject);
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    ResetEmUnitScales();
    ResetFileCommands();
    GlyphCommandTest::TearDown();
  }
  // Undo in the glyph's own command stack, as its window would.
  void UndoIn(ObjRef c) {
    const int32_t code = TagLong(c, kTagCharNum);
    DMAttachCharBB(manager, code);
    DMCharBBsPush(manager, code);
    undo::DMCmdUndoIt(manager);
    DMCharBBsPop(manager);
  }
  ObjRef UndoStep(ObjRef c) {
    const int32_t code = TagLong(c, kTagCharNum);
    DMAttachCharBB(manager, code);
    DMCharBBsPush(manager, code);
    const ObjRef step = DMCmdStkGetUndoCmd(manager);
    DMCharBBsPop(manager);
    return step;
  }
  Fixed Width(ObjRef c) { return TagReal(c, kTagWidth); }
  FixedPoint Basepoint(ObjRef c) {
    FixedPoint p{};
    TagDictGetPoint(c, kTagBasePoint, p);
    return p;
  }
  ObjRef second = kNullObject;
};

// A first run with nothing remembered opens on "Set to:" with the first width shown in units
// per em and every range derived from the selection; 1200 (600 stored) changes only the glyph
// not already 600 wide, and Undo takes it back.
TEST_F(MetricsDialogTest, SetToShowsUnitsPerEmAndChangesOnlyGlyphsThatDiffer) {
  quill_test::ModalScript script({[] {
                                    EXPECT_EQ(fw::GetDialogItemValue(3), 3);
                                    EXPECT_EQ(Focused(), fw::DialogItemWindow(6));
                                    EXPECT_EQ(fw::GetDialogItemValue(6), ef::U(1000));
                                    EXPECT_EQ(fw::GetNumberItemMax(6), ef::U(15998));  // 7999 stored
                                    EXPECT_EQ(fw::GetNumberItemMin(7), ef::U(-1000));  // down to 0
                                    EXPECT_EQ(fw::GetNumberItemMax(7), ef::U(14798));  // 7999 - 600
                                    EXPECT_EQ(fw::GetNumberItemMin(8), ef::U(-100));
                                    EXPECT_NEAR(FixedToDouble(fw::GetNumberItemMax(8)), 7399 * 100.0 / 600, 0.01);
                                    EXPECT_FALSE(Visible(11));
                                    TypeInField(6, "1200");
                                  },
                                  [] { Press(1); }});
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), ef::U(600));
  EXPECT_EQ(Width(second), ef::U(600));
  EXPECT_EQ(ReadSetWidthPreference().mode, kSetWidthSetTo);
  EXPECT_EQ(UndoStep(second), kNullObject) << "the unchanged glyph recorded nothing";
  UndoIn(glyph.character);
  EXPECT_EQ(Width(glyph.character), ef::U(500));
}

// Focusing the percentage field chooses its radio button; 10 % of 500 and 600 gives 550 and
// 660, and the choice is remembered: the next run opens on the percentage field, and -100
// takes both widths to 0.
TEST_F(MetricsDialogTest, PercentageFieldChoosesItsModeAndIsRemembered) {
  quill_test::ModalScript script({[] {
                                    fw::FocusDialogItem(8);
                                    EXPECT_EQ(fw::GetDialogItemValue(3), 5);
                                    TypeInField(8, "10");
                                  },
                                  [] { Press(1); },
                                  [] {
                                    EXPECT_EQ(fw::GetDialogItemValue(3), 5);
                                    EXPECT_EQ(Focused(), fw::DialogItemWindow(8));
                                    EXPECT_EQ(fw::GetDialogItemValue(8), ef::U(10));
                                    TypeInField(8, "-100");
                                  },
                                  [] { Press(1); }});
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), ef::U(550));
  EXPECT_EQ(Width(second), ef::U(660));
  const SetWidthOptions kept = ReadSetWidthPreference();
  EXPECT_EQ(kept.mode, kSetWidthPercentage);
  EXPECT_EQ(kept.percentage, ef::U(10));
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), 0);
  EXPECT_EQ(Width(second), 0);
}

// "Change by:" takes the amount in units per em and keeps it in stored units; a remembered
// amount beyond what the selection allows opens clamped, and without "Remember values" the
// dialog opens on the defaults. Cancel leaves widths and record alone.
TEST_F(MetricsDialogTest, ChangeByAmountIsClampedAndCancelChangesNothing) {
  WriteSetWidthPreference({kSetWidthChangeBy, ef::U(-700), 0});
  quill_test::ModalScript script({[] {
                                    EXPECT_EQ(fw::GetDialogItemValue(3), 4);
                                    EXPECT_EQ(Focused(), fw::DialogItemWindow(7));
                                    EXPECT_EQ(fw::GetDialogItemValue(7), ef::U(-1000));  // -500 stored
                                  },
                                  [] { Press(2); }});
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), ef::U(500));
  EXPECT_EQ(ReadSetWidthPreference().amount, ef::U(-700));

  quill_test::ModalScript add({[] {
                                 fw::FocusDialogItem(7);
                                 TypeInField(7, "60");
                               },
                               [] { Press(1); }});
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), ef::U(530));
  EXPECT_EQ(Width(second), ef::U(630));
  EXPECT_EQ(ReadSetWidthPreference().amount, ef::U(30));

  GlyphCommandPrefs::remember = 0;
  quill_test::ModalScript fresh({[] {
                                   EXPECT_EQ(fw::GetDialogItemValue(3), 3);
                                   EXPECT_EQ(fw::GetDialogItemValue(7), 0);
                                 },
                                 [] { Press(2); }});
  Send(view, kMsgDoSetWidth);
  EXPECT_EQ(Width(glyph.character), ef::U(530));
}

// The limits of the percentage: what the widest glyph may still grow by, and 9000 when it has
// no width; the amount reaches down to the narrowest width.
TEST(SetWidthBoundsTest, LimitsFollowTheSelection) {
  const SetWidthBounds b{ef::U(500), ef::U(500), ef::U(600), ef::U(7999)};
  EXPECT_EQ(SmallestAmount(b), ef::U(-500));
  EXPECT_EQ(LargestAmount(b), ef::U(7399));
  EXPECT_NEAR(FixedToDouble(LargestPercentage(b)), 1233.17, 0.01);
  EXPECT_EQ(LargestPercentage({0, 0, 0, ef::U(7999)}), ef::U(9000));
}

// Without selected points the dialog proposes the first glyph's basepoint in units per em;
// the typed point goes to every selected glyph, each its own step; Cancel changes nothing.
TEST_F(MetricsDialogTest, SetBasepointDialogSetsEverySelectedGlyph) {
  PutObject(glyph.character, kTagBasePoint, kTagHandOver, NewZoviPoint({ef::U(10), ef::U(-20)}));
  quill_test::ModalScript cancel({[] {
                                    EXPECT_EQ(Focused(), fw::DialogItemWindow(3));
                                    EXPECT_EQ(fw::GetDialogItemValue(3), ef::U(20));
                                    EXPECT_EQ(fw::GetDialogItemValue(4), ef::U(-40));
                                    EXPECT_EQ(fw::GetNumberItemMin(3), ef::U(-2000));
                                    EXPECT_EQ(fw::GetNumberItemMax(4), ef::U(2000));
                                    TypeInField(3, "300");
                                  },
                                  [] { Press(2); }});
  Send(view, kMsgDoSetBasepoint);
  EXPECT_EQ(Basepoint(glyph.character), (FixedPoint{ef::U(10), ef::U(-20)}));

  quill_test::ModalScript ok({[] {
                                TypeInField(3, "300");
                                TypeInField(4, "-100");
                              },
                              [] { Press(1); }});
  Send(view, kMsgDoSetBasepoint);
  EXPECT_EQ(Basepoint(glyph.character), (FixedPoint{ef::U(150), ef::U(-50)}));
  EXPECT_EQ(Basepoint(second), (FixedPoint{ef::U(150), ef::U(-50)}));
  UndoIn(second);
  EXPECT_EQ(Basepoint(second), (FixedPoint{0, 0}));
  EXPECT_EQ(Basepoint(glyph.character), (FixedPoint{ef::U(150), ef::U(-50)}));
  UndoIn(glyph.character);
  EXPECT_EQ(Basepoint(glyph.character), (FixedPoint{ef::U(10), ef::U(-20)}));
}

}  // namespace
}  // namespace app::documents::testing
