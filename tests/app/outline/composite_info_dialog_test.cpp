// Composite Information on the edit tests' glyph 'A', whose component draws 'B' moved by
// (700, 0), in a font where 'C' holds a component of 'A' and 'D' and 'E' hold components of
// each other: the number checks refuse the composite itself and any glyph that leads back to
// it, end in a cycle the font already has, and look upwards first for the nearest usable glyph;
// the dialog puts a refused number back, moves the component to the typed position on OK and
// leaves it as it was on Cancel.
#include "app/outline/composite_info_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/work/alerts.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace ef = edit_fixture;

class CompositeInfo : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    glyph_.Build();
    Holding('C', 'A');
    Holding('D', 'E');
    Holding('E', 'D');
    component_ = MListAt(CompPathList(ef::Outline(glyph_.character)), 2);
  }
  void TearDown() override {
    glyph_.Free();
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  // Gives glyph `code` a component of glyph `part`.
  void Holding(int32_t code, int32_t part) {
    const ObjRef c = FontGetChar(glyph_.font, code, nullptr, true);
    XformRecord placement{};
    XformSetTranslate(placement, 0, 0);
    MListInsLast(CompPathList(ef::Outline(c)), NewCharComp(glyph_.font, placement, part));
  }
  bool Scripted(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return CompositeInfoDialog(kNullObject, ef::Outline(glyph_.character), glyph_.font, glyph_.character);
  }
  FixedPoint Offset() {
    XformRecord m{}, inv{};
    CharCompMatrix(component_, &m, &inv);
    FixedPoint at{};
    XformPoint(m, 0, 0, at);
    return at;
  }
  ef::Glyph glyph_;
  ObjRef component_ = kNullObject;
};

TEST_F(CompositeInfo, TheNumberChecksRefuseCyclesAndFindTheNearestUsableGlyph) {
  const struct {
    int32_t number;
    bool invalid;
  } rows[] = {{'A', true}, {'B', false}, {'C', true}, {'D', false}, {'Z', false}};
  for (const auto& r : rows) {
    EXPECT_EQ(ComponentGlyphInvalid(component_, 'A', r.number), r.invalid) << char(r.number);
    EXPECT_EQ(CharCompNumber(component_), 'B') << "the component keeps its number";
  }
  EXPECT_EQ(NearestValidComponentGlyph(component_, 'A', 'B'), 'D');  // C and A refused
  EXPECT_EQ(NearestValidComponentGlyph(component_, 'A', 'Z'), 'E');  // nothing above Z
}

TEST_F(CompositeInfo, ACycleIsRefusedWithTheOldNumberBackAndOkMovesTheComponent) {
  ASSERT_TRUE(Scripted({[] {
                          EXPECT_EQ(dialog_driving::ItemText(kComponentNumber), "66");
                          EXPECT_EQ(dialog_driving::ItemText(kComponentX), "700");
                          dialog_driving::Type(kComponentNumber, "67");
                        },
                        [] { dialog_driving::Click(1); },
                        [] {
                          EXPECT_TRUE(fw::DialogIsOpen());
                          EXPECT_EQ(dialog_driving::ItemText(kComponentNumber), "66");
                          dialog_driving::Type(kComponentNumber, "68");
                          dialog_driving::Type(kComponentX, "750");
                          dialog_driving::Type(kComponentY, "-20");
                        },
                        [] { dialog_driving::Click(1); }}));
  EXPECT_EQ(CharCompNumber(component_), 'D');
  EXPECT_EQ(Offset(), (FixedPoint{ef::U(750), ef::U(-20)}));
}

TEST_F(CompositeInfo, CancelLeavesTheComponentAsItWas) {
  // A number without a glyph: after the alert the nearest usable one is shown and taken for
  // the time being.
  dialog_driving::AlertRecorder alerts;
  EXPECT_FALSE(Scripted({[] { dialog_driving::Type(kComponentNumber, "90"); },
                         [] { dialog_driving::Click(1); },
                         [this] {
                           EXPECT_EQ(dialog_driving::ItemText(kComponentNumber), "69");
                           EXPECT_EQ(CharCompNumber(component_), 'E');
                           dialog_driving::Type(kComponentX, "10");
                         },
                         [] { dialog_driving::Click(2); }}));
  EXPECT_EQ(dialog_driving::RecordedAlerts().size(), 1u) << "the out-of-bounds alert";
  EXPECT_EQ(CharCompNumber(component_), 'B');
  EXPECT_EQ(Offset(), (FixedPoint{ef::U(700), 0}));
}

}  // namespace
}  // namespace app::outline
