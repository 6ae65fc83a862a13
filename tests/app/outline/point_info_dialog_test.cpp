// Point Information as a user drives it, on a glyph of a closed square (0,0)-(100,100) and an
// open line (200,0)-(300,0): the typed point moves in the glyph a second after the typing, Next
// and Previous wrap around the whole outline and carry the selection along, "On point" retracts
// a control point and puts it back, "Make it first" works on closed contours only, and OK and
// Cancel answer as the caller expects.
#include "app/outline/point_info_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;

// Multiplies by 65536 to make 16.16 fixed point, so U(100) is 0x640000. The cast cuts toward zero,
// which loses nothing for the whole numbers used here.
constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

// Points are addressed by one index that runs through the whole outline: 0 to 3 are the corners of
// the square in drawing order, 4 and 5 the ends of the line. The expected numbers of every test
// that uses this fixture rest on that order.
class PointInfo : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    ResetEmUnitScales();
    // Font units and internal units get the same scale of 1000 to the em, so a number typed in a
    // field equals the stored coordinate: "120" becomes U(120).
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
    paths_ = Retain(NewCompPath());
    const ObjRef square = ObjectNew(kClassCubicPath);
    PathMoveto(square, 0, 0);
    PathLineto(square, U(100), 0);
    PathLineto(square, U(100), U(100));
    PathLineto(square, 0, U(100));
    // Only the square is closed; the line below stays open, which is what disables "Make it first"
    // on its points.
    PathClose(square);
    const ObjRef line = ObjectNew(kClassCubicPath);
    PathMoveto(line, U(200), 0);
    PathLineto(line, U(300), 0);
    // The square has to go in first. The other order would give the line indices 0 and 1 and shift
    // every index and "n of m" text the tests expect.
    MListInsLast(CompPathList(paths_), square);
    MListInsLast(CompPathList(paths_), line);
    CharCleanupPaths(paths_, kNullObject);
  }
  // Releases the reference taken by Retain in SetUp while the headless environment is still up,
  // then lets the base class take that down.
  void TearDown() override {
    Release(paths_);
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  // Returns a copy, so a change to it reaches the glyph only through PathSetTriple, as Select
  // does.
  PathTriple Triple(int32_t index) {
    PathTriple t{};
    PathGetTriple(paths_, index, t);
    return t;
  }
  // Bit 0 of the on-point's flags marks the selection, and the dialog opens on the selected point.
  // The other flag bits are kept.
  void Select(int32_t index) {
    PathTriple t = Triple(index);
    t.on.flags |= 1;
    PathSetTriple(paths_, index, t);
  }
  // The script must exist before the dialog is opened, because PointInfoDialog returns only once a
  // step has closed it. The result is true after item 1 (OK) and false after item 2 (Cancel).
  bool Scripted(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return PointInfoDialog(paths_, kNullObject);
  }
  ObjRef paths_ = kNullObject;
};

TEST_F(PointInfo, TheTypedPointMovesInTheGlyphASecondAfterTheTypingAndOkAnswersTrue) {
  Select(2);
  // Reads the glyph again at each call, so it shows what the dialog has written so far and not
  // what its field holds.
  const auto x_now = [this] { return Triple(2).on.x; };
  ASSERT_TRUE(Scripted({[&] {
                          EXPECT_EQ(dialog_driving::ItemText(kPointX), "100");
                          EXPECT_EQ(dialog_driving::ItemText(kPointY), "100");
                          EXPECT_EQ(dialog_driving::ItemText(kPointOfPath), "3 of 4");
                          EXPECT_EQ(dialog_driving::ItemText(kPathOfPaths), "1 of 2");
                          dialog_driving::TypeHeard(kPointX, "120");
                          // Half a second is too early for the write; the next run brings the
                          // total to one and a half, past the one-second delay.
                          winapi::headless::RunFor(500, 100);
                          EXPECT_EQ(x_now(), U(100)) << "not before the second is up";
                          winapi::headless::RunFor(1000, 100);
                          EXPECT_EQ(x_now(), U(120));
                          // No time is run after this typing, so the timer has no chance to write
                          // 130 and the click on OK in the next step has to.
                          dialog_driving::TypeHeard(kPointY, "130");
                        },
                        [] { dialog_driving::Click(1); }}));
  EXPECT_EQ(Triple(2).on.y, U(130)) << "OK writes what the timer had not yet";
}

TEST_F(PointInfo, NextAndPreviousWrapAroundTheOutlineAndCarryTheSelection) {
  Select(5);  // the last point of the last contour
  EXPECT_FALSE(Scripted({[&] {
                           EXPECT_EQ(dialog_driving::ItemText(kPointOfPath), "2 of 2");
                           EXPECT_EQ(dialog_driving::ItemText(kPathOfPaths), "2 of 2");
                           EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(kMakeFirst)));
                           // Index 5 is the last point of the outline, so Next goes on to index 0
                           // in the other contour, and Previous below makes the same step back.
                           dialog_driving::Click(kPointNext);
                           EXPECT_EQ(dialog_driving::ItemText(kPointOfPath), "1 of 4");
                           EXPECT_EQ(dialog_driving::ItemText(kPathOfPaths), "1 of 2");
                           EXPECT_EQ(dialog_driving::ItemText(kPointX), "0");
                           // The selection bit moves with the dialog: cleared on the point left,
                           // set on the point reached.
                           EXPECT_EQ(Triple(5).on.flags & 1, 0);
                           EXPECT_EQ(Triple(0).on.flags & 1, 1);
                           EXPECT_TRUE(IsWindowEnabled(fw::DialogItemWindow(kMakeFirst)));
                           dialog_driving::Click(kPointPrevious);
                           EXPECT_EQ(dialog_driving::ItemText(kPointX), "300");
                           EXPECT_EQ(Triple(5).on.flags & 1, 1);
                           EXPECT_EQ(Triple(0).on.flags & 1, 0);
                         },
                         [] { dialog_driving::Click(2); }}));
}

TEST_F(PointInfo, OnPointRetractsAControlPointAndPutsItBack) {
  PathTriple t = Triple(1);
  // The outgoing control point is put 40 units above its on-point (100,0). The incoming one stays
  // where it was, on the point, so its box starts checked.
  t.out.x = U(100);
  t.out.y = U(40);
  t.on.flags |= 1;
  PathSetTriple(paths_, 1, t);
  ASSERT_TRUE(Scripted({[&] {
                          EXPECT_EQ(fw::GetCheckBox(kOutOnPoint), 0);
                          EXPECT_EQ(fw::GetCheckBox(kInOnPoint), 1);
                          // Checking the box moves the control point to the on-point, so its y
                          // drops from 40 to 0. The second click brings 40 back, which the dialog
                          // must have remembered, since the glyph no longer holds it.
                          dialog_driving::Click(kOutOnPoint);
                          EXPECT_EQ(dialog_driving::ItemText(kOutY), "0");
                          EXPECT_EQ(Triple(1).out.y, 0);
                          dialog_driving::Click(kOutOnPoint);
                          EXPECT_EQ(dialog_driving::ItemText(kOutY), "40");
                          EXPECT_EQ(Triple(1).out.y, U(40));
                        },
                        [] { dialog_driving::Click(1); }}));
}

TEST_F(PointInfo, MakeItFirstRotatesTheClosedContourToThePoint) {
  Select(2);
  ASSERT_TRUE(Scripted({[&] {
                          // The corner (100,100) at index 2 becomes index 0, and the dialog stays
                          // on it, so its text changes from "3 of 4" to "1 of 4".
                          dialog_driving::Click(kMakeFirst);
                          EXPECT_EQ(dialog_driving::ItemText(kPointOfPath), "1 of 4");
                          EXPECT_EQ(Triple(0).on.x, U(100));
                          EXPECT_EQ(Triple(0).on.y, U(100));
                        },
                        [] { dialog_driving::Click(1); }}));
}

// Eight times an em of 1000 gives 8000. For an em of 4095 the expected limit is 32767, the largest
// whole part a signed 16.16 value can hold.
TEST(PointFieldLimit, EightEmsUpToTheLargestValue) {
  ResetEmUnitScales();
  SetInternalUnitsScale(1000 << 16);
  EXPECT_EQ(PointFieldLimit(), 8000 << 16);
  SetInternalUnitsScale(4095 << 16);
  EXPECT_EQ(PointFieldLimit(), 32767 << 16);
  ResetEmUnitScales();
}

}  // namespace
}  // namespace app::outline
