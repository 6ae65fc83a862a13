// Glyph Information: which names a glyph may take, the drawing style as the dialog shows and
// stores it, and the dialogs as a user drives them — a refused name keeps the dialog open with
// its alert, OK hands back the name and the style, Cancel leaves the style as it was, and the
// several-glyphs dialog answers which of its boxes was chosen.
#include "app/outline/glyph_info_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/app/outline/dialog_driving.h"
#include "tests/support/modal_script.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/framework_context.h"
#include "winapi/headless.h"

namespace app::outline {
namespace {
namespace fw = ui::framework;
namespace dd = dialog_driving;

// The row "_private.alt1" shows that an underscore may also come first and that dots and digits
// may follow. A leading dot is refused except in the exact name ".notdef".
TEST(GlyphNameAcceptable, ThirtyOneGlyphNameCharactersFromALetterAndNotdefOnly) {
  const struct {
    std::string name;
    bool accepted;
  } rows[] = {{std::string(31, 'a'), true}, {std::string(32, 'a'), false}, {"_private.alt1", true},
              {".notdef", true},            {".notde", false},             {".null", false},
              {"0zero", false},             {"a-b", false},                {"", false},
              {"A", true},                  {"uni0041", true},             {"a b", false}};
  for (const auto& r : rows) EXPECT_EQ(GlyphNameAcceptable(r.name), r.accepted) << '"' << r.name << '"';
}

// The caller owns the reference taken here and must Release it.
ObjRef NewStyle() { return Retain(static_cast<ObjRef>(SendToClass(kClassTagDict, kMsgNew))); }

TEST(GlyphStyle, TintsFlagsAndWeightGoBothWays) {
  // This test has no fixture, so it resets the scales at both ends. Its checks are EXPECTs, so a
  // failed one still reaches the Release and the reset below.
  ResetEmUnitScales();
  // Unequal scales make the weight conversion visible: 12 is stored as 24 and read back as 12.
  SetFontUnitsScale(2000 << 16);
  SetInternalUnitsScale(1000 << 16);
  const ObjRef style = NewStyle();
  EXPECT_TRUE(IsPlainGlyphStyle(ReadGlyphStyle(style))) << "an empty style is the plain one";
  // Cap 2 and join 1 differ, so a swap of the two would show in the round trip.
  const GlyphStyleFields f{false, 40 << 16, 1, true, 75 << 16, 12 << 16, 2, 1};
  WriteGlyphStyle(f, style);
  EXPECT_EQ(TagLong(style, kTagFlags), 2 | (2 << 2) | (1 << 4) | 0x40);
  // Tint 40 is stored as its complement: 1 - 0.40 = 0.6, and 0.6 * 65536 = 39321.6 rounds to
  // 0x999A.
  EXPECT_EQ(TagReal(style, kTagFillGray), 0x999A);  // 60 % grey
  EXPECT_EQ(TagReal(style, kTagStrokeWidth), 24 << 16);
  GlyphStyleFields back = ReadGlyphStyle(style);
  EXPECT_FALSE(back.fill);
  EXPECT_TRUE(back.stroke);
  EXPECT_EQ(back.cap, 2);
  EXPECT_EQ(back.join, 1);
  EXPECT_EQ(back.weight, 12 << 16);
  EXPECT_NEAR(back.stroke_tint / 65536.0, 75, 0.01);
  EXPECT_FALSE(IsPlainGlyphStyle(back));
  Release(style);
  ResetEmUnitScales();
}

class GlyphInfo : public dialog_driving::HeadlessDialogTest {
 protected:
  void SetUp() override {
    HeadlessDialogTest::SetUp();
    request_.style = NewStyle();
  }
  void TearDown() override {
    Release(request_.style);
    HeadlessDialogTest::TearDown();
  }
  // Runs the dialog while the script is alive, so the steps act on the open dialog in order. The
  // result is the dialog's own answer, true after OK and false after Cancel; name, style and
  // source come back in request_.
  bool Scripted(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return GlyphInfoDialog(request_);
  }
  app::documents::GlyphInfoRequest request_;
};

TEST_F(GlyphInfo, ARefusedNameKeepsTheDialogOpenAndOkHandsBackTheNameAndStyle) {
  request_.with_name = true;
  request_.name = "A";
  request_.unicode = 0x41;
  request_.code = 'A';
  // Must live through the dialog call: it answers the alert for the refused name at once and keeps
  // its text for the check below.
  dd::AlertRecorder alerts;
  ASSERT_TRUE(Scripted({[] {
                          EXPECT_EQ(dd::ItemText(kGlyphName), "A");
                          // One character over the limit of 31, so the next step's OK is refused.
                          dd::Type(kGlyphName, std::string(32, 'b'));
                        },
                        [] { dd::Click(1); },
                        [] {
                          // The refused OK left the dialog open, and the same run goes on with a
                          // name that just fits.
                          EXPECT_TRUE(fw::DialogIsOpen());
                          dd::Type(kGlyphName, std::string(31, 'b'));
                          dd::Click(kStyleSection);
                          dd::Click(kStrokeBox);
                        },
                        [] { dd::Click(1); }}));
  // Exactly one entry: the second OK raised no alert.
  EXPECT_EQ(dd::RecordedAlerts(), std::vector<std::string>{"Cannot use glyph name"});
  EXPECT_EQ(request_.name, std::string(31, 'b'));
  EXPECT_EQ(request_.unicode, 0x41);
  EXPECT_EQ(request_.source, 0);
  EXPECT_TRUE(ReadGlyphStyle(request_.style).stroke);
}

TEST_F(GlyphInfo, CancelLeavesTheStyleAsItWas) {
  request_.with_name = true;
  request_.name = "A";
  EXPECT_FALSE(Scripted({[] {
                           dd::Click(kStyleSection);
                           dd::Click(kFillBox);
                         },
                         [] { dd::Click(2); }}));
  // The style started empty, so a missing flags tag shows that nothing was written. Reading the
  // fields instead could not tell that from stored defaults.
  EXPECT_FALSE(TagKnown(request_.style, kTagFlags));
}

// with_name is not set here, which brings up the dialog with the two boxes. Both are clicked in
// turn, and the later click decides the answer.
TEST_F(GlyphInfo, TheSeveralGlyphsDialogAnswersTheChosenBox) {
  ASSERT_TRUE(Scripted({[] {
                          dd::Click(kNameButton);
                          dd::Click(kUnicodeButton);
                        },
                        [] { dd::Click(1); }}));
  EXPECT_EQ(request_.source, 1);
}

}  // namespace
}  // namespace app::outline
