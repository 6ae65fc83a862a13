// Recalculate Bitmaps: the generator's flags for each choice, and the dialog as a user drives
// it — without remembered choices it opens on "All" and "Glyph shapes", an unparsable list of
// sizes keeps it open with its alert, and "Recalculate" hands the generator the sizes and flags.
#include "app/outline/recalc_bitmaps_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/bitmaps/strike_update.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace dd = dialog_driving;

// The first choice picks the base flags (1 gives 0, 2 gives 4, 3 gives 2, 4 gives 0x20), and a
// second choice of 2 adds bit 0, so {4, 2} gives 0x21.
TEST(RecalcBitmapsFlags, EachChoiceGivesItsGeneratorFlags) {
  const struct {
    RecalcChoices choices;
    uint32_t flags;
  } rows[] = {{{1, 1}, 0}, {{2, 1}, 4}, {{3, 2}, 2 | 1}, {{4, 1}, 0x20}, {{4, 2}, 0x21}};
  for (const auto& r : rows) EXPECT_EQ(RecalcBitmapsFlags(r.choices), r.flags) << r.choices.which << r.choices.preserve;
}

// The replacement generator method captures nothing, so it reaches the recorded requests through
// this function.
std::vector<bitmaps::StrikeUpdateRequest>& Requests() {
  static std::vector<bitmaps::StrikeUpdateRequest> requests;
  return requests;
}

class RecalcBitmaps : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    glyph_.Build();
    // The list is static and outlives each test, so it is emptied before the dialog can add to it.
    Requests().clear();
    // Stands in for the real generator and copies the request, so the sizes and flags can still be
    // checked after the dialog has closed.
    DefineMethod(kClassBMFontGenerator, kMsgGenerateFont, [](uint32_t, MessageArgs a) -> intptr_t {
      Requests().push_back(*a.Ptr<bitmaps::StrikeUpdateRequest>(1));
      return 0;
    });
  }
  void TearDown() override {
    glyph_.Free();
    HeadlessDialogTest::TearDown();
  }
  // The choices go in and out by reference: after "Recalculate" they hold what the user picked.
  // With keep false, their incoming values do not show in the dialog.
  void Scripted(RecalcChoices& choices, bool keep, std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    RecalcBitmapsDialog(glyph_.font, choices, keep);
  }
  edit_fixture::Glyph glyph_;
};

TEST_F(RecalcBitmaps, FreshChoicesAnUnparsableListKeptOpenAndTheRequestHandedOn) {
  // Deliberately not the opening state, so the first step proves that {4, 2} was ignored.
  RecalcChoices choices{4, 2};
  Scripted(choices, false,
           {[] {
              // A radio group answers with the item number of its chosen button.
              EXPECT_EQ(fw::GetDialogItemValue(kRecalcAll), kRecalcAll);
              EXPECT_EQ(fw::GetDialogItemValue(kPreserveShapes), kPreserveShapes);
              dd::Type(kRecalcSizes, "12,x");
            },
            [] { dd::Click(1); },
            [] {
              // The click on item 1 was refused because "x" is no size, so the same dialog is
              // still there to take a corrected list.
              EXPECT_TRUE(fw::DialogIsOpen());
              dd::Type(kRecalcSizes, "10-12,24");
              dd::Click(kRecalcSelected);
              dd::Click(kPreserveSpacing);
            },
            [] { dd::Click(1); }});
  // Exactly one request: the refused attempt must not have reached the generator.
  ASSERT_EQ(Requests().size(), 1u);
  // The range 10-12 is spread out to each size in it, ends included, and 24 follows.
  EXPECT_EQ(Requests()[0].sizes, (std::vector<int16_t>{10, 11, 12, 24}));
  EXPECT_EQ(Requests()[0].flags, 2u | 1u);
  EXPECT_EQ(choices.which, 3);
  EXPECT_EQ(choices.preserve, 2);
}

}  // namespace
}  // namespace app::outline
