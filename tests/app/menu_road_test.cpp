// Every item of the menu bar chosen once by X input as a user chooses it from the keyboard
// (Alt, the arrow keys, Return), with the font window in front and with an outline window in
// front, on the real program under Xvfb. Each item is read off the screen before it is
// chosen: a disabled one is left with the menu open; an enabled one shows a dialog or an
// alert, names in its alert the part it waits for, or does its work quietly where that work
// shows only later (the headless run of every item reads those back). The items and their
// places come from the program's own menu script.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/app/menu_item_expectations.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kProgramName = "Quillamander";
constexpr const char* kPopupType = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
constexpr const char* kPaletteType = "_NET_WM_WINDOW_TYPE_UTILITY";
constexpr uint16_t kAbout = 760, kSelectAll = 210;
// Open metrics window: its window opens inside the frame and takes the front, so the items
// after it would act on it (the headless run reads the window back); its state is read only.
constexpr uint16_t kOpenMetricsWindow = 610;
// The popup menus' rows: a frame, items one menu row high, separators half as high; the
// selected item on the highlight, in white when it can be chosen and in grey when not.
constexpr int kPopupFrame = 3, kItemRow = 19, kSeparatorRow = 9;
constexpr unsigned long kHighlight = 0x0a246a, kHighlightText = 0xffffff, kGreyText = 0x808080;

// One item of the menu bar: where the keyboard finds it (the menu on the bar, the item in
// it, the item in its submenu) and where its row lies in the popup it is chosen from.
struct MenuItem {
  std::string text;
  uint16_t number = 0;
  int menu = 0, item = 0, subitem = -1;
  int row_top = 0;  // from the popup's top edge
};

// The items of menu 1 in the menu script (POPUP "text" {, ITEM "text" number, SEPARATOR, }),
// in the order of the bar. Lists that grow at run time are taken as the script has them, but
// for the recent files: the program lists them above the items of Open recent, and a program
// started on one font in a new home shows that font there (one row).
std::vector<MenuItem> ReadMenuBar(const std::string& path) {
  constexpr int kRecentFiles = 1;
  std::ifstream in(path);
  std::vector<MenuItem> items;
  std::string line;
  bool inside = false;
  int depth = 0, menu = -1;
  struct Level {
    int selectable = 0, row = kPopupFrame, parent_item = -1;
  };
  std::vector<Level> levels;
  const auto quoted = [](const std::string& s) {
    const auto open = s.find('"'), close = s.rfind('"');
    return open == std::string::npos || close <= open ? std::string() : s.substr(open + 1, close - open - 1);
  };
  while (std::getline(in, line)) {
    const std::string text = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
    if (!inside) {
      inside = text.rfind("MENU 1 {", 0) == 0;
      continue;
    }
    if (text.rfind("POPUP ", 0) == 0) {
      if (depth == 0) {
        ++menu;
        levels = {Level{}};
      } else {
        // A submenu is an item of its menu: the keyboard steps onto it and opens it.
        Level& parent = levels.back();
        Level sub;
        sub.parent_item = parent.selectable++;
        if (quoted(text) == "Open recent") {
          sub.selectable = kRecentFiles;
          sub.row += kRecentFiles * kItemRow;
        }
        parent.row += kItemRow;
        levels.push_back(sub);
      }
      ++depth;
    } else if (text.rfind("ITEM ", 0) == 0) {
      MenuItem item;
      item.text = quoted(text);
      std::istringstream rest(text.substr(text.rfind('"') + 1));
      rest >> item.number;
      item.menu = menu;
      Level& level = levels.back();
      if (levels.size() == 1) {
        item.item = level.selectable++;
      } else {
        item.item = level.parent_item;
        item.subitem = level.selectable++;
      }
      item.row_top = level.row;
      level.row += kItemRow;
      items.push_back(item);
    } else if (text.rfind("SEPARATOR", 0) == 0) {
      levels.back().row += kSeparatorRow;
    } else if (text.rfind("}", 0) == 0) {
      if (depth == 0) break;
      --depth;
      if (levels.size() > 1) levels.pop_back();
    }
  }
  return items;
}

// What choosing an item came to.
struct Outcome {
  bool disabled = false;
  std::string window;   // the title of the dialog or alert that came up
  std::string service;  // the part an alert said the item waits for
};

class MenuRoad : public e2e::RoadTest {
 protected:
  MenuRoad() : RoadTest("quill-menu-road-") {}

  // Presses and releases each key in turn, without pauses: the program takes them in order.
  void Keys(const std::vector<std::string>& keys) {
    Display* d = screen_.display();
    for (const std::string& key : keys) {
      const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
    }
    XFlush(d);
  }

  // The keys that open the item's menu from the bar and select the item (Alt brings the
  // bar's keyboard selection to its first menu).
  static std::vector<std::string> KeysTo(const MenuItem& item) {
    std::vector<std::string> keys = {"Alt_L"};
    keys.insert(keys.end(), static_cast<std::size_t>(item.menu), "Right");
    keys.push_back("Down");
    keys.insert(keys.end(), static_cast<std::size_t>(item.item), "Down");
    if (item.subitem >= 0) {
      keys.push_back("Right");
      keys.insert(keys.end(), static_cast<std::size_t>(item.subitem), "Down");
    }
    return keys;
  }

  // The program's windows other than its menus and, unless `utility`, its utility windows:
  // the palettes, which two items show and hide (the About box is one too).
  std::set<Window> Windows(bool utility) {
    const std::vector<Window> all = screen_.FindWindows("");
    std::set<Window> windows(all.begin(), all.end());
    for (const char* type : {kPopupType, kPaletteType})
      if (type != kPaletteType || !utility)
        for (Window w : screen_.FindWindowsOfType(type)) windows.erase(w);
    return windows;
  }

  // A window that came up since `before`, or 0.
  Window NewWindow(const std::set<Window>& before, bool utility) {
    for (Window w : Windows(utility))
      if (!before.count(w)) return w;
    return 0;
  }

  // Whether the popup of the item (the last one open) shows the item selected, and whether it
  // can be chosen (white on the highlight) or not (grey), in the picture taken now.
  bool ShowsSelected(const MenuItem& item, bool* enabled) {
    const std::vector<Window> menus = screen_.FindWindowsOfType(kPopupType);
    if (menus.size() != (item.subitem >= 0 ? 2u : 1u) || !screen_.Grab()) return false;
    int left, top, width, height;
    if (!screen_.Geometry(menus.back(), &left, &top, &width, &height)) return false;
    const int y = top + item.row_top;
    if (screen_.Pixel(left + kPopupFrame + 2, y + kItemRow / 2) != kHighlight) return false;
    // The text's brightest ink: near white, or no brighter than the grey (anti-aliased text
    // need not reach either colour exactly).
    const auto level = [](unsigned long p) {
      return std::min({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff});
    };
    unsigned long brightest = 0;
    for (int row = y; row < y + kItemRow; ++row)
      for (int x = left + kPopupFrame; x < left + width - kPopupFrame; ++x)
        brightest = std::max(brightest, level(screen_.Pixel(x, row)));
    *enabled = brightest >= level(kHighlightText) - 0x30;
    return *enabled || brightest >= level(kGreyText) - 0x20;
  }

  // Chooses `item` from the keyboard and reports what came of it; the test fails when the
  // menu did not show the item or a window that came up did not go. A dialog or alert is
  // cancelled (Escape), the About box is ended by a key, and a progress window is let run.
  Outcome Choose(e2e::ProgramProcess& program, const MenuItem& item) {
    Outcome outcome;
    const bool about = item.number == kAbout;
    const std::set<Window> before = Windows(about);
    Keys(KeysTo(item));
    bool enabled = false, shown = false;
    // A sanitizer build on a busy machine may take seconds to finish the last item's work
    // before it reads these keys.
    e2e::WaitUntil([&] { return (shown = ShowsSelected(item, &enabled)); }, 20000);
    if (!shown && (CloseLateWindow() || GiveTheFrameTheKeyboard())) {
      Keys(KeysTo(item));
      e2e::WaitUntil([&] { return (shown = ShowsSelected(item, &enabled)); }, 20000);
    }
    if (!shown || !enabled || LeftOut(item.number)) {
      if (!shown) {
        // The screen as it was, for a look at what took the keys instead.
        screen_.Grab();
        screen_.SavePng("/tmp/menu_road_lost_" + std::to_string(item.number) + ".png");
        ADD_FAILURE() << "the menu did not show the item\n" << program.Output();
      }
      outcome.disabled = shown && !enabled;
      CloseTheMenu();
      return outcome;
    }
    const std::size_t said = program.Output().size();
    Keys({"Return"});
    // An item that shows its work in a window is done when the window came up (the test
    // fails when none comes). A quiet one is done when the keyboard reaches the bar again:
    // Alt, taken after the item's work, shows the bar's first menu selected, and Alt again
    // leaves it (in a dialog that came up meanwhile, Alt does nothing).
    const bool quiet = Quiet(item.number);
    Window window = 0;
    const auto chosen = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - chosen < std::chrono::seconds(60)) {
      e2e::Settle(20);
      if ((window = NewWindow(before, about)) != 0) {
        if (screen_.Title(window) != "Please Wait") break;
        outcome.window = "Please Wait";  // work under way: it ends by itself
        for (int ran = 0; ran < 30000 && NewWindow(before, about) != 0; ran += 50) e2e::Settle(50);
        window = 0;
      }
      if (quiet && screen_.FindWindowsOfType(kPopupType).empty() && !BarSelected(false) && BarTakesTheKeyboard())
        break;
    }
    if (window == 0) return outcome;
    // A dialog may be mapped a moment before its title is set and its controls take the
    // keyboard (the About box has no title).
    for (int waited = 0; !about && waited < 2000 && screen_.Title(window).empty(); waited += 20)
      e2e::Settle(20);
    e2e::Settle(100);
    outcome.window = screen_.Title(window).empty() ? "an untitled window" : screen_.Title(window);
    const std::string output = program.Output().substr(said);
    if (const auto at = output.find("not available yet: "); at != std::string::npos)
      outcome.service = output.substr(at + 19, output.find('\n', at) - at - 19);
    // Escape cancels a dialog or an alert; the About box ends at any key.
    // A window that went may be followed by the next one (an alert after its dialog): each is
    // waited for a moment.
    const auto next_window = [&] {
      Window w = 0;
      e2e::WaitUntil([&] { return (w = NewWindow(before, about)) != 0; }, 300);
      return w;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
      const Window w = next_window();
      if (w == 0) break;
      screen_.Focus(w);
      Keys({attempt == 0 ? "Escape" : "Return"});
      e2e::WaitUntil([&] { return NewWindow(before, about) == 0; }, 3000);
    }
    EXPECT_EQ(NewWindow(before, about), 0u) << "\"" << outcome.window << "\" stayed";
    SettleAtTheBar();
    return outcome;
  }

  // Whether the keyboard reaches the bar: Alt, taken once the program is idle, shows the bar's
  // first menu selected, and Alt again leaves it (in a dialog, Alt does nothing).
  bool BarTakesTheKeyboard() {
    WaitForKeyboard();
    Keys({"Alt_L"});
    const bool reached = BarSelected(true);
    Keys({"Alt_L"});
    return reached;
  }

  // A dialog that went may still be ending its own loop (a large list let go): keys sent at
  // once could reach it instead of the bar, so the walk goes on once the bar takes them again.
  // A probe whose first Alt the ending dialog took and whose second the bar took leaves the
  // bar selected: Alt leaves it before the next probe. (A program still busy after ten seconds
  // meets the next item's own recovery.)
  void SettleAtTheBar() {
    for (int waited = 0; waited < 10000; waited += 100) {
      if (screen_.FindWindowsOfType(kPopupType).empty()) {
        if (BarSelected(false)) {
          Keys({"Alt_L"});
        } else if (BarTakesTheKeyboard()) {
          return;
        }
      }
      e2e::Settle(100);
    }
  }

  // A window of the walk's earlier items that came up after the walk had closed what it saw
  // takes the keys meant for the menu: it is named, closed, and the item may be tried again.
  // Answers whether there was one.
  bool CloseLateWindow() {
    Window late = 0;
    for (Window w : Windows(false))
      if (!walk_windows_.count(w)) late = w;
    if (late == 0) return false;
    std::printf("\"%s\" came up late and took the keys of the next item: closed, the item chosen again\n",
                screen_.Title(late).c_str());
    for (int attempt = 0; attempt < 4 && Windows(false).count(late) != 0; ++attempt) {
      screen_.Focus(late);
      Keys({attempt == 0 ? "Escape" : "Return"});
      e2e::WaitUntil([&] { return Windows(false).count(late) == 0; }, 3000);
    }
    e2e::Settle(1000);
    WaitForKeyboard();
    return true;
  }

  // The keys went to no menu and no late window took them: the frame is given the keyboard
  // again (a busy sanitizer build has once left it with the grid after View ▸ Preview), so the
  // item may be tried again. Answers whether there is a frame to give it to.
  bool GiveTheFrameTheKeyboard() {
    if (frame_ == 0) return false;
    std::printf("the bar did not open for the item's keys: the frame given the keyboard again, the item chosen again\n");
    Keys({"Escape"});
    e2e::Settle(500);
    screen_.Focus(frame_);
    WaitForKeyboard();
    e2e::Settle(500);
    return true;
  }

  static bool LeftOut(uint16_t number) {
    return menu_expectations::kLeftOut.count(number) || number == kOpenMetricsWindow;
  }

  static bool Quiet(uint16_t number) {
    return menu_expectations::kQuietWork.count(number) || menu_expectations::kToggles.count(number);
  }

  // Alt leaves the menu from any depth; the popups go and the keyboard comes back.
  void CloseTheMenu() {
    Keys({"Alt_L"});
    e2e::WaitUntil([&] { return screen_.FindWindowsOfType(kPopupType).empty(); }, 5000);
    WaitForKeyboard();
  }

  // Waits until one of the program's windows has the display's keyboard: without a window
  // manager a popup menu takes it while open, and keys pressed between its going and the
  // frame taking the keyboard back would be lost.
  void WaitForKeyboard() {
    for (int waited = 0; waited < 3000; waited += 10) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(screen_.display(), &focus, &revert);
      XWindowAttributes attributes;
      if (focus != None && focus != PointerRoot && XGetWindowAttributes(screen_.display(), focus, &attributes) &&
          attributes.map_state == IsViewable)
        return;
      e2e::Settle(10);
    }
  }

  // Whether the bar shows its keyboard selection (the first menu on the highlight), or with
  // `selected` false whether it still does after the menu closed; waits a little for the
  // answer wanted.
  bool BarSelected(bool selected) {
    bool now = !selected;
    for (int waited = 0; waited < 300 && now != selected; waited += 20) {
      if (screen_.Grab()) now = screen_.Pixel(bar_x_, bar_y_) == kHighlight;
      if (now != selected) e2e::Settle(20);
    }
    return now;
  }

  // Chooses every item of the menu script in turn and checks what each came to; prints the
  // time the walk took. Answers the numbers of the items offered (enabled when chosen).
  std::set<uint16_t> ChooseEveryItem(e2e::ProgramProcess& program, const char* where) {
    std::set<uint16_t> offered_items;
    std::vector<MenuItem> items = ReadMenuBar(QUILL_MENU_SCRIPT);
    EXPECT_GT(items.size(), 90u) << "the menu script was not read";
    // Select all comes last: the commands after it would work on every glyph of the font, for
    // minutes in a sanitizer build.
    std::stable_partition(items.begin(), items.end(), [](const MenuItem& item) { return item.number != kSelectAll; });
    const auto start = std::chrono::steady_clock::now();
    walk_windows_ = Windows(false);
    int offered = 0;
    for (const MenuItem& item : items) {
      SCOPED_TRACE(::testing::Message() << where << ", item " << item.number << " " << item.text);
      const Outcome o = Choose(program, item);
      if (!program.Running()) {
        ADD_FAILURE() << "the program ended\n" << program.Output();
        break;
      }
      if (!o.disabled) offered_items.insert(item.number);
      if (o.disabled || LeftOut(item.number)) continue;
      ++offered;
      if (!o.service.empty()) continue;  // named the part it waits for
      EXPECT_TRUE(!o.window.empty() || Quiet(item.number)) << "offered and silent";
    }
    EXPECT_GT(offered, 50) << where;
    std::printf("%s: %zu items chosen by X input in %.1f s\n", where, items.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return offered_items;
  }

  // The program started on DejaVu Sans with its font window in front (the grid drawn), the
  // bar's place noted and the frame given the keyboard; 0 when it did not come up.
  Window StartOnAFont(e2e::ProgramProcess& program) {
    const Window frame = StartFrameWithGrid(program);
    if (frame == 0) return 0;
    int left, top, width, height;
    if (!screen_.Geometry(frame, &left, &top, &width, &height)) return 0;
    // The bar lies below the frame's caption; its first menu's name starts a few pixels in.
    bar_x_ = left + 6;
    bar_y_ = top + 4 + 19 + 9;
    screen_.Focus(frame);
    frame_ = frame;
    return frame;
  }

  int bar_x_ = 0, bar_y_ = 0;  // a point of the bar's first menu, left of its name
  Window frame_ = 0;
  std::set<Window> walk_windows_;  // the windows open when the walk began
};

TEST_F(MenuRoad, EveryItemOfTheFontWindowWorksIsDisabledOrNamesWhatItWaitsFor) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  ASSERT_NE(StartOnAFont(program), 0u);
  ChooseEveryItem(program, "font window");
  program.Kill();  // the commands changed glyphs: quitting would ask to save
}

// The same with the outline window of the glyph the font opens on ("A") in front, opened from
// the keyboard as a user opens it (Ctrl+H); the tool palette comes up with it.
TEST_F(MenuRoad, EveryItemOfTheOutlineWindowWorksIsDisabledOrNamesWhatItWaitsFor) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, home_,
                              SdlEnvironment());
  const Window frame = StartOnAFont(program);
  ASSERT_NE(frame, 0u);
  screen_.KeyChord({"Control_L", "h"});
  e2e::WaitUntil([&] { return !screen_.FindWindowsOfType(kPaletteType).empty(); }, 10000);
  ASSERT_FALSE(screen_.FindWindowsOfType(kPaletteType).empty()) << "no outline window came up\n" << program.Output();
  e2e::Settle(1000);
  screen_.Focus(frame);
  const std::set<uint16_t> offered = ChooseEveryItem(program, "outline window");
  // The outline window stayed in front to the end: its view's items were offered from the
  // View menu on, and the items it does not offer (another outline window of its glyph, the
  // search results) were not, up to the Window menu.
  for (uint16_t item : {250, 260, 310, 320, 330, 690, 271, 295}) EXPECT_TRUE(offered.count(item)) << item;
  for (uint16_t item : {215, 590}) EXPECT_FALSE(offered.count(item)) << item;
  program.Kill();
}

}  // namespace
