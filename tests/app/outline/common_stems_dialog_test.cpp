// Common Stems over the edit tests' font, whose glyph 'A' has two hand-made vertical stems
// (and 'B' a hand-made empty set):
// without user stems the fields show the computed widths; typing other values makes them the
// user stems on OK with the options word handed out, and typing the computed values back (or
// Recalculate) removes them.
#include "app/outline/common_stems_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/atom.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace dd = dialog_driving;
namespace ef = edit_fixture;

class CommonStems : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    glyph_.Build();
    const ObjRef set = ObjectNew(kClassCharHint);
    for (const auto& [a, b] : {std::pair{100, 300}, std::pair{400, 600}}) {
      Hint h;
      h.v[0] = ef::U(a);
      h.v[1] = ef::U(b);
      AppendHint(GetHintOfType(set, 0, 0), h);
    }
    SetCharHintFlags(set, kHintSetFixed);
    PutObject(glyph_.character, kTagHints, kTagHandOver, set);
    // The component's glyph keeps its hints as they are too, so nothing asks the autohinter.
    const ObjRef part_set = ObjectNew(kClassCharHint);
    SetCharHintFlags(part_set, kHintSetFixed);
    PutObject(glyph_.part, kTagHints, kTagHandOver, part_set);
  }
  void TearDown() override {
    glyph_.Free();
    HeadlessDialogTest::TearDown();
    ResetEmUnitScales();
  }
  bool Scripted(int32_t* options, std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return RunCommonStemsDialog(kNullObject, TagObject(glyph_.character, kTagHints), glyph_.character, glyph_.font,
                                options);
  }
  ef::Glyph glyph_;
};

TEST_F(CommonStems, TypedStemsBecomeTheUserStemsAndTheComputedOnesRemoveThem) {
  int32_t options = 0;
  std::string computed;
  ASSERT_TRUE(Scripted(&options, {[&] {
                                    computed = dd::ItemText(kFirstCommonStem + 2);
                                    dd::Type(kFirstCommonStem, "88");
                                    fw::DialogItemHit(kFirstCommonStem);
                                  },
                                  [] { dd::Click(1); }}));
  EXPECT_EQ(options, kCommonStemsOptions);
  ASSERT_TRUE(TagKnown(glyph_.font, kTagUserStemSnapH));
  Fixed first = 0;
  ArrayGetItem(TagObject(glyph_.font, kTagUserStemSnapH), 0, &first);
  EXPECT_EQ(first, ef::U(88));
  ASSERT_TRUE(Scripted(&options, {[] {
                                    EXPECT_EQ(dd::ItemText(kFirstCommonStem), "88") << "the user stems are shown";
                                    dd::Click(kRecalculateStems);
                                  },
                                  [] { dd::Click(1); }}));
  EXPECT_FALSE(TagKnown(glyph_.font, kTagUserStemSnapH));
  EXPECT_FALSE(TagKnown(glyph_.font, kTagUserStemSnapV));
}

}  // namespace
}  // namespace app::outline
