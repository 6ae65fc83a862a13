#include "app/shell/app_commands.h"
#include "app/tools/tool_framework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "app/shell/application.h"
#include "app/shell/palettes.h"
#include "app/shell/start_up.h"
#include "model/document/encodings.h"
#include "opentype/encoding_service.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "winapi/headless.h"

namespace app::shell {
namespace {

using facts::Fact;
using facts::FactName;

// Tools of these tests note their selection as "select <n>" and "deselect <n>".
std::vector<std::string> tool_events;
std::vector<ObjRef> tools;
std::string ToolName(uint32_t tool) {
  for (size_t i = 0; i < tools.size(); ++i) {
    if (tools[i] == tool) return std::to_string(i);
  }
  return "?";
}
intptr_t ToolSelected(uint32_t self, MessageArgs) {
  tool_events.push_back("select " + ToolName(self));
  return 0;
}
intptr_t ToolDeselected(uint32_t self, MessageArgs) {
  tool_events.push_back("deselect " + ToolName(self));
  return 0;
}

// The application made as the program makes it, without running its event loop.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      kinds_.push_back(request.kind);
      return answer_;
    });
    ASSERT_TRUE(InitialiseGlobals().initialised);
    app_ = NewQKApp();
    DefineMethod(kClassSelectTool, kMsgToolSelect, ToolSelected);
    DefineMethod(kClassSelectTool, kMsgToolDeselect, ToolDeselected);
    tool_events.clear();
  }
  void TearDown() override {
    for (ObjRef tool : tools) DisposeHandle(tool);
    tools.clear();
    FreeApplication(app_);
    FreeGlobals();
    SetAlertPresenter({});
    ResetClassInitialisation();
    winapi::headless::Reset();
  }
  void Notify(int16_t code, int32_t extra = 0) { Send(app_, kMsgMAppNotify, code, extra); }

  quill::testing::ScratchDir runtime_, config_;
  std::vector<std::string> alerts_;
  std::vector<uint16_t> kinds_;
  int answer_ = 1;
  ObjRef app_ = kNullObject;
};

// Cancels and a stopped path engine are never reported; running out of memory offers to
// free undo histories only once a command was performed, and the offer counts as the report.
TEST_F(ApplicationTest, FailuresAreReportedUnlessSilentOrHandledByTheLowMemoryRoad) {
  struct Case {
    int16_t code;
    bool undo_offered;
    int answer;
    size_t alerts;
    bool offered_after;
  };
  const Case cases[] = {
      {0, false, 1, 0, false},     {8201, false, 1, 0, false},  {-50, false, 1, 1, false},
      {-108, false, 1, 1, false},  {-108, true, 2, 1, true},    {-108, true, 6, 1, false},
      {-1100, true, 6, 1, false},  {-50, true, 6, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << " " << c.undo_offered << " " << c.answer);
    alerts_.clear();
    kinds_.clear();
    answer_ = c.answer;
    SetUndoFreeingOffered(c.undo_offered);
    Notify(c.code);
    ASSERT_EQ(alerts_.size(), c.alerts);
    if (c.code == -108 && c.undo_offered) {
      EXPECT_NE(alerts_[0].find("Not enough memory"), std::string::npos);
      EXPECT_EQ(kinds_[0] & 0x0F, 3) << "a Yes/No alert, whose first button answers 6";
    }
    EXPECT_EQ(IsUndoFreeingOffered(), c.offered_after);
  }
  EXPECT_TRUE(IsPassOnErrorCode(static_cast<int16_t>(0xFF94)));  // -108 as a 16-bit value
  EXPECT_FALSE(IsPassOnErrorCode(-109));
}

TEST_F(ApplicationTest, TogglingAPaletteTwiceReturnsTheFactToItsFirstValue) {
  const ObjRef key = FactName(Fact::kToolWinVisible);
  ApplyPrefsToMenus();
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kYes));
  Send(app_, kMsgDoToggleToolWin);
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kNo));
  Send(app_, kMsgDoToggleToolWin);
  EXPECT_EQ(facts::PeekAppFact(key), FactName(Fact::kYes));
  // A fact nobody posted yet becomes "Yes".
  Send(app_, kMsgDoToggleBrowser);
  EXPECT_EQ(facts::PeekAppFact(FactName(Fact::kBrowserVisible)), FactName(Fact::kYes));
}

TEST_F(ApplicationTest, SettingTheToolDeselectsTheOldOneFirst) {
  for (int i = 0; i < 2; ++i) tools.push_back(NewTool(kClassSelectTool, kNullObject));
  Send(app_, kMsgAAppSetTool, tools[0]);
  Send(app_, kMsgAAppSetTool, tools[0]);
  Send(app_, kMsgAAppSetTool, tools[1]);
  Send(app_, kMsgAAppSetTool, kNullObject);
  EXPECT_EQ(tool_events, (std::vector<std::string>{"select 0", "deselect 0", "select 0", "deselect 0", "select 1",
                                                   "deselect 1"}));
  EXPECT_EQ(facts::PeekAppFact(FactName(Fact::kCurTool)), kNullObject);
}

TEST_F(ApplicationTest, ViewMenuMarksFollowThePreferencesBothWays) {
  ApplyPrefsToMenus();
  const ObjRef menu = MenuBarObject();
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 250), 0);  // Preview off by default
  EXPECT_EQ(Send(menu, kMsgMMenuGetValue, 330), 1);
  Send(menu, kMsgMMenuSetValue, 250, 1);
  Send(menu, kMsgMMenuSetValue, 310, 0);
  Send(menu, kMsgMMenuSetValue, 620, 1);  // the palette items follow their facts (menu bar)
  Send(menu, kMsgMMenuSetValue, 630, 0);
  CapturePrefsFromMenus();
  EXPECT_EQ(preferences::GetPref(18), 1);
  EXPECT_EQ(preferences::GetPref(22), 0);
  EXPECT_EQ(preferences::GetPref(21), 1);
  EXPECT_FALSE(preferences::PaletteShown(preferences::Palette::kTools));
  EXPECT_TRUE(preferences::PaletteShown(preferences::Palette::kLayers));
}

// Messages that are declared but not offered fail with their own code, never as running out
// of memory; a modal run that fails (here: no window to show) puts the menu bar and the
// palettes back before the failure goes on.
TEST_F(ApplicationTest, UnofferedMessagesFailWithTheirOwnCode) {
  int16_t code = 0;
  TryWithFrame([&] { Send(app_, kMsgMAppInterrupt); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrUnimplemented);
  code = 0;
  TryWithFrame([&] { Send(app_, kMsgMAppRunModalFor, kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  code = 0;
  TryWithFrame([&] { HidePalettesForModal(); RestorePalettesAfterModal(); RestorePalettesAfterModal(); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
}

TEST_F(ApplicationTest, CommandsOfPartsNotBuiltNameWhatIsMissing) {
  int16_t code = 0;
  TryWithFrame([&] { Send(app_, kMsgDoPreferences); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
  // Page set-up does nothing without a font.
  code = 1;
  TryWithFrame([&] { Send(app_, kMsgDoPageSetup); code = 0; }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 0);
  // Blending with no font window open still opens the dialog, with an empty list.
  int listed = -1;
  SetApplicationServices({nullptr, nullptr, [&](ObjRef list) { listed = static_cast<int>(Send(list, kMsgMListSize)); }});
  Send(app_, kMsgDoInterpolate);
  EXPECT_EQ(listed, 0);
}

// The OpenType tables find the platforms' encodings among the loaded ones (here the Unicode
// list the program carries; the others come with the font library's registry).
TEST_F(ApplicationTest, EncodingSlotsOfPlatformsComeFromTheLoadedEncodings) {
  const int32_t unicode = otf::EncodingSlotOfPlatform(0, 3);
  EXPECT_EQ(unicode, FindEncodingSlotById(-1));
  EXPECT_NE(unicode, Encodings().roles.empty);
  EXPECT_EQ(otf::PlatformOfEncodingSlot(unicode), 0);
  EXPECT_EQ(otf::EncodingIDOfEncodingSlot(unicode), 3);
  EXPECT_EQ(otf::RecodeChar(unicode, unicode, 'A'), 'A');
  EXPECT_EQ(otf::EncodingSlotOfPlatform(3, 1), Encodings().roles.empty);
}

}  // namespace
}  // namespace app::shell
