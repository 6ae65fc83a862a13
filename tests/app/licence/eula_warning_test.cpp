// The warning decided and shown over a real (headless) main frame: a font file carrying
// licence metadata gets the font warning, laid out and timed as its kind says; a file
// without metadata, or warnings switched off, get none.
#include "app/licence/eula_warning.h"

#include <gtest/gtest.h>

#include <string>

#include "app/licence/warning_window.h"
#include "bridge/licence_metadata.h"
#include "epar/manager.h"
#include "runtime/core/message_numbers.h"
#include "tests/epar/epar_test_helpers.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace licence {
namespace {

namespace hl = winapi::headless;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class EulaWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::UseHeadless();
    hl::SetScreenSize(1600, 1000);
    ui::framework::RegisterFrameworkClasses();
    ui::framework::ResetFrameworkState();
    ui::framework::InitFrameworkState();
    ASSERT_TRUE(ui::framework::RegisterWindowClasses(nullptr));
    frame_ = ui::framework::NewMWindow(kClassQKMainWindow, 0);
    ASSERT_NE(frame_, kNullObject);
    ui::framework::SetMainFrameObject(frame_);
    Send(frame_, kMsgMWinOrderFront);
  }
  void TearDown() override {
    CloseWarningWindowSynchronized();
    SetEulaWarningsAllowed(true);
    ui::framework::SetMainFrameObject(kNullObject);
    Send(frame_, kMsgFree);
    ui::framework::ResetFrameworkState();
    hl::Reset();
  }
  ObjRef frame_ = kNullObject;
};

TEST_F(EulaWarningTest, AFontFileWithMetadataGetsTheFontWarning) {
  quill::testing::ScratchDir dir;
  const std::string font = dir.Path("licensed.ttf");
  quill::testing::WriteFileBytes(font, quill::testing::ReadFileBytes(kDejaVu));
  auto doc = epar::Document::newDocument(1);
  doc->addSection(epar::testing::permission(epar::kPermissionKind_LicensingUnits, 28, 5));
  ASSERT_EQ(epar::testing::manager().exportToFile(epar::testing::text(font).get(), doc.get(), nullptr), epar::kOk);

  // The file being opened is warned from the open's own reading of its metadata.
  struct Case {
    std::string path;
    bool allowed, shown;
  };
  for (const Case& c : {Case{kDejaVu, true, false}, Case{font, false, false}, Case{font, true, true}}) {
    SetEulaWarningsAllowed(c.allowed);
    bridge::OpenedFileLicence licence(c.path);
    DecideOpenedFileEulaWarning(licence, frame_);
    EXPECT_EQ(WarningWindowShown(), c.shown) << c.path << (c.allowed ? " allowed" : " not allowed");
    CloseWarningWindowSynchronized();
  }

  DecideEulaWarning(kNullObject, kDejaVu, frame_, false);
  EXPECT_FALSE(WarningWindowShown());

  SetEulaWarningsAllowed(false);
  DecideEulaWarning(kNullObject, font, frame_, false);
  EXPECT_FALSE(WarningWindowShown());
  SetEulaWarningsAllowed(true);

  DecideEulaWarning(kNullObject, font, frame_, false);
  ASSERT_TRUE(WarningWindowShown());
  ASSERT_NE(CurrentWarningLayout(), nullptr);
  EXPECT_EQ(CurrentWarningLayout()->window.Width(), 416);
  EXPECT_GT(CurrentWarningLayout()->title.Height(), 0);
  const WarningTimeline* timeline = CurrentWarningTimeline();
  EXPECT_EQ(timeline->Phase(), WarningPhase::kHoldEnd);
  EXPECT_FLOAT_EQ(timeline->HoldTime(), 7.0f - 2.0f * (7.0f / 3.0f));
  EXPECT_EQ(timeline->AlphaByte(), 178);
  // The window is layered and shown at that alpha; once its hold ends after a close request,
  // each fade step lowers the alpha it is shown with.
  const HWND window = FindWindowW(u"QuillLicenceWarning", nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 178);
  EXPECT_EQ(flags, LWA_ALPHA);
  RequestWarningWindowClose();
  hl::RunFor(static_cast<std::uint32_t>(timeline->HoldTime() * 1000) + 350);
  ASSERT_TRUE(WarningWindowShown());
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
  EXPECT_LT(alpha, 178) << "the fade does not reach the window";
  EXPECT_EQ(alpha, timeline->AlphaByte());

  AttachEulaWarning(frame_);
  EXPECT_EQ(GetWarningWindowOwner(), frame_);
  CloseEulaWarningFor(frame_);
  EXPECT_FALSE(WarningWindowShown());
}

TEST_F(EulaWarningTest, WarnedFontsAreKeptOnceUntilTheirFontWindowGoes) {
  // The list lives as long as the program: a number no earlier run of this test marked.
  ObjRef font = ObjRef(0x1234);
  while (IsFontWarned(font)) ++font;
  MarkFontWarned(font);
  MarkFontWarned(font);
  EXPECT_TRUE(IsFontWarned(font));
  ForgetWarnedFont(font, frame_);  // not a font window: kept
  EXPECT_TRUE(IsFontWarned(font));
}

}  // namespace
}  // namespace licence
