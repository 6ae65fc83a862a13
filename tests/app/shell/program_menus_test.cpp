// The whole program headless with its own resources, started on a font: every item of the
// menu bar chosen once with the font window in front and once with an outline window in
// front, as the menu bar performs a click or a shortcut. Each item is disabled, or shows what
// it does (a dialog, an alert, a change the test reads back), or, where it waits for a part
// not built yet, says which command it is and what it needs; none fails with an alert of
// unknown cause, and none is offered and silent unless it is one of the few whose work
// shows only later (copying to the clipboard, toggling a palette).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/metrics/metrics_window.h"
#include "app/outline/outline_window.h"
#include "app/shell/application.h"
#include "app/shell/start_up.h"
#include "generate/mm_dialog.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/message_numbers.h"
#include "tests/app/menu_item_expectations.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/menus/menu_table.h"
#include "ui/framework/windows/main_frame.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

namespace fw = ui::framework;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using menu_expectations::kLeftOut;
using menu_expectations::kQuietWork;

struct Outcome {
  bool enabled = false;
  std::vector<std::string> alerts;  // message, then "|", then explanation
  std::vector<std::string> dialogs;
  bool about_shown = false;
  bool check_flipped = false;
  bool glyph_changed = false;
  bool window_opened = false;  // a metrics window came up
};

std::vector<std::function<bool()>> steps;
void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD) {
  if (!steps.empty() && steps.front()()) steps.erase(steps.begin());
}

ObjRef FirstWindowOf(ClassId cls) {
  const ObjRef list = fw::FrameworkGlobals().windowList;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef w = MListAt(list, i);
    if (w != kNullObject && IsKindOf(w, cls)) return w;
  }
  return kNullObject;
}

std::string ActiveTitle() {
  char16_t text[200] = {};
  if (HWND w = GetActiveWindow()) GetWindowTextW(w, text, 200);
  std::string s;
  for (char16_t* p = text; *p; ++p) s.push_back(static_cast<char>(*p));
  return s;
}

class ProgramMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", PROGRAM_SHARE, 1);
    steps.clear();
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler(nullptr);
    SetAlertPresenter({});
    ResetClassInitialisation();
    winapi::headless::Reset();
  }

  // The steps that choose every item with the window of `cls` in front, into `outcomes`.
  void ChooseEveryItem(ClassId cls, std::map<uint16_t, Outcome>* outcomes) {
    auto numbers = std::make_shared<std::vector<uint16_t>>();
    auto next = std::make_shared<size_t>(0);
    auto phase = std::make_shared<int>(0);
    auto check = std::make_shared<int32_t>(0);
    auto glyph = std::make_shared<std::string>();
    auto metrics_windows = std::make_shared<int>(0);
    steps.push_back([=] {
      const ObjRef menu = app::shell::MenuBarObject();
      for (int32_t i = 0; i < fw::ElementCount(menu); ++i) {
        const auto e = fw::LoadElement(menu, i);
        if (e.kind != fw::kElementSubmenu) numbers->push_back(e.number);
      }
      return true;
    });
    steps.push_back([=, this] {
      const ObjRef menu = app::shell::MenuBarObject();
      if (*phase == 0) {
        if (*next >= numbers->size()) return true;
        const uint16_t n = (*numbers)[(*next)++];
        if (const ObjRef window = FirstWindowOf(cls)) Send(window, kMsgMWinOrderFront);
        winapi::headless::RunUntilIdle();
        Outcome& o = (*outcomes)[n];
        const auto index = fw::FindElement(menu, n);
        o.enabled = index && (fw::LoadElement(menu, *index).state & fw::kElementEnabled);
        *check = static_cast<int32_t>(Send(menu, kMsgMMenuGetValue, int32_t(n)));
        OutlineWindow* w = OutlineWindow::FromObject(FirstWindowOf(kClassOutlineWin));
        *glyph = w != nullptr ? w->Title() : "";
        *metrics_windows = app::metrics::MetricsWindow::OpenCount();
        current_ = &o;
        if (o.enabled && !kLeftOut.count(n)) PostMessageW(fw::MainFrameWindowHandle(), WM_COMMAND, n, 0);
        *phase = 1;
        return false;
      }
      // The About box waits for a key.
      if (HWND about = FindWindowW(u"QLM_AboutBoxClass", nullptr)) {
        current_->about_shown = IsWindowVisible(about);
        PostMessageW(about, WM_KEYDOWN, VK_SPACE, 0);
        return false;
      }
      const uint16_t n = (*numbers)[*next - 1];
      current_->check_flipped = static_cast<int32_t>(Send(menu, kMsgMMenuGetValue, int32_t(n))) != *check;
      OutlineWindow* w = OutlineWindow::FromObject(FirstWindowOf(kClassOutlineWin));
      current_->glyph_changed = w != nullptr && w->Title() != *glyph;
      current_->window_opened = app::metrics::MetricsWindow::OpenCount() > *metrics_windows;
      current_ = nullptr;
      *phase = 0;
      return false;
    });
  }

  quill::testing::ScratchDir runtime_, config_;
  Outcome* current_ = nullptr;
};

TEST_F(ProgramMenusTest, EveryItemOfTheFontAndOutlineWindowsWorksIsDisabledOrNamesWhatItWaitsFor) {
  std::map<uint16_t, Outcome> font_window, outline_window;
  // The Multiple Master dialog, cancelled like every dialog here, leaves the generation
  // options alone (counted in place of the selector the start-up installs).
  static int multiple_master_output = 0;
  const auto record_alert = [this](const AlertRequest& r) {
    if (current_ != nullptr) current_->alerts.push_back(r.message + "|" + r.explanation);
    return 2;  // Cancel, where the alert asks
  };
  steps = {[] { const ObjRef k = fw::FrameworkGlobals().keyWindow; return k != kNullObject && IsKindOf(k, kClassFontWin); },
           [&] {
             generate::SetMultipleMasterOutputSelector([] { ++multiple_master_output; });
             SetAlertPresenter(record_alert);
             winapi::headless::SetIdleHandler([this] {
               if (current_ != nullptr) current_->dialogs.push_back(ActiveTitle());
               return false;  // the dialog is cancelled
             });
             return true;
           }};
  steps.push_back([] {
    if (OutlineWindow::OpenCount() > 0) return true;
    if (const ObjRef window = FirstWindowOf(kClassFontWin)) Send(window, kMsgMWinOrderFront);
    winapi::headless::RunUntilIdle();
    PostMessageW(fw::MainFrameWindowHandle(), WM_COMMAND, 590, 0);  // Open outline window
    return false;
  });
  ChooseEveryItem(kClassFontWin, &font_window);
  ChooseEveryItem(kClassOutlineWin, &outline_window);
  steps.push_back([] {
    // Nothing is to be saved: the glyphs the commands changed are thrown away.
    for (ObjRef w = FirstWindowOf(kClassFontWin); w != kNullObject; w = kNullObject) {
      if (RespondsTo(w, kMsgFontWinDoc)) Send(static_cast<ObjRef>(Send(w, kMsgFontWinDoc)), kMsgDocMakeDirty, 0);
    }
    PostMessageW(fw::MainFrameWindowHandle(), WM_CLOSE, 0, 0);
    return true;
  });
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, NextStep);
  std::string program = "quillamander", font = kFont;
  char* argv[] = {program.data(), font.data(), nullptr};
  std::FILE* out = std::tmpfile();
  const int status = app::shell::RunProgram(2, argv, out);
  std::fclose(out);
  KillTimer(nullptr, timer);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(steps.empty()) << steps.size() << " steps left";

  for (const auto* table : {&font_window, &outline_window}) {
    const char* where = table == &font_window ? "font window" : "outline window";
    int offered = 0;
    for (const auto& [n, o] : *table) {
      SCOPED_TRACE(::testing::Message() << where << ", item " << n);
      if (!o.enabled || kLeftOut.count(n)) continue;
      ++offered;
      for (const std::string& a : o.alerts) {
        EXPECT_EQ(a.find("an error occurred"), std::string::npos) << a;
        if (a.find("is not available yet.") != std::string::npos) {
          EXPECT_NE(a.find("|It needs "), std::string::npos) << a;
          EXPECT_EQ(a.find("this command"), std::string::npos) << "a menu item names itself: " << a;
        }
      }
      const bool shown = !o.alerts.empty() || !o.dialogs.empty() || o.about_shown || o.check_flipped || o.glyph_changed ||
                         o.window_opened;
      EXPECT_TRUE(shown || kQuietWork.count(n)) << "offered and silent";
    }
    EXPECT_GT(offered, 60) << where;
  }
  // What some items show, in the outline window.
  EXPECT_TRUE(outline_window[760].about_shown) << "Help > About";
  EXPECT_TRUE(outline_window[270].glyph_changed) << "View > Next glyph";
  EXPECT_TRUE(outline_window[280].glyph_changed) << "View > Previous glyph";
  EXPECT_TRUE(font_window[610].window_opened) << "Window > Open metrics window";
  for (uint16_t item : menu_expectations::kToggles) EXPECT_TRUE(outline_window[item].check_flipped) << item;
  EXPECT_EQ(outline_window[340].dialogs, std::vector<std::string>{"Transform"});
  EXPECT_EQ(font_window[340].dialogs, std::vector<std::string>{"Transform"});
  EXPECT_EQ(font_window[454].dialogs, std::vector<std::string>{"Multiple Master"});
  EXPECT_EQ(font_window[452].dialogs, std::vector<std::string>{"Blend Fonts"});
  EXPECT_EQ(multiple_master_output, 0);
  generate::SetMultipleMasterOutputSelector(nullptr);
  for (auto* window : {&outline_window, &font_window}) {
    EXPECT_EQ((*window)[350].dialogs, std::vector<std::string>{"Font Information"}) << "Element > Font info";
  }
  for (uint16_t item : {590, 215}) EXPECT_FALSE(outline_window[item].enabled) << item;
  EXPECT_FALSE(font_window[120].enabled) << "the font window has no undo of its own";
  EXPECT_TRUE(font_window[590].enabled) << "the font window opens the outline windows of its selection";
}

}  // namespace
