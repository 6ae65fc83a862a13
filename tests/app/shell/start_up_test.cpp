#include "app/shell/start_up.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/documents/app_commands.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/documents/recent_files.h"
#include "app/documents/shortcut_text.h"
#include "app/facts/app_facts.h"
#include "app/fontwindow/font_win.h"
#include "app/fontwindow/font_window_settings.h"
#include "app/preferences/preferences.h"
#include "app/shell/application.h"
#include "app/shell/open_files.h"
#include "app/shell/private_fonts.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/autosave.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/palette_placement.h"
#include "ui/framework/windows/tool_window.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/tab.h"
#include "winapi/font_resources.h"
#include "winapi/headless.h"
#include "winapi/menu.h"
#include "winapi/user.h"

extern char** environ;

namespace app::shell {
namespace {

// Runs the program with `args` (argv[0] included) and answers its exit code and output.
struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

ProgramRun RunWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ProgramRun run;
  run.exit_code = RunProgram(static_cast<int>(args.size()), argv.data(), out);
  std::fclose(out);
  run.output.assign(buffer, size);
  std::free(buffer);
  return run;
}

// The processor time a running child has used (user and system), in seconds; -1 once it has
// ended.
double CpuSeconds(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, WNOHANG) != 0) return -1;
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(child) + "/stat").c_str(), "r");
  if (stat == nullptr) return -1;
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  // The fields after the command name's closing parenthesis: utime and stime are the 12th and
  // 13th of them.
  const char* rest = read ? std::strrchr(line, ')') : nullptr;
  unsigned long long user = 0, system = 0;
  if (rest == nullptr ||
      std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                  &system) != 2) {
    return -1;
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Ends a child program: asked to stop first, killed when it has not ended within ten seconds.
void EndProgram(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, WNOHANG) != 0) return;
  kill(child, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// What the user does while the program runs: each step is tried on a timer of the event
// loop until it answers true, then the next one runs.
std::vector<std::function<bool()>> script;
void CALLBACK RunScript(HWND, UINT, UINT_PTR, DWORD) {
  if (!script.empty() && script.front()()) script.erase(script.begin());
}

// The menu bar's own binding of Exit comes with the menu commands; this test binds it the
// same way, then chooses it as the menu would.
bool ChooseExit() {
  const ObjRef menu = MenuBarObject();
  if (menu == kNullObject) return false;
  Send(menu, kMsgMMenuSetAction, 110, static_cast<int32_t>(kMsgMAppQuit));
  Send(menu, kMsgMMenuSetEnable, 110, 1);
  PostMessageW(ui::framework::MainFrameWindowHandle(), WM_COMMAND, 110, 0);
  return true;
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    ResetOpenFiles();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      return 1;
    });
    script.clear();
  }
  void TearDown() override {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    SetAlertPresenter({});
    ResetClassInitialisation();
    ResetOpenFiles();
    winapi::headless::Reset();
  }
  void StartScript() { timer_ = SetTimer(nullptr, 0, 50, RunScript); }

  quill::testing::ScratchDir runtime_, config_, documents_;
  std::vector<std::string> alerts_;
  UINT_PTR timer_ = 0;
};

TEST_F(StartUpTest, StartsWithFrameAndMenuBarAndQuitsThroughTheMenu) {
  bool frame_shown = false;
  script = {[&] {
              HWND frame = ui::framework::MainFrameWindowHandle();
              frame_shown = frame != nullptr && IsWindowVisible(frame) && GetMenu(frame) != nullptr &&
                            Send(ui::framework::TheApp(), kMsgAAppGetBlackBoard) != 0;
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output << (alerts_.empty() ? "" : alerts_[0]);
  EXPECT_TRUE(frame_shown);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(ui::framework::TheApp(), kNullObject);
  EXPECT_EQ(MainFrameObject(), kNullObject);
}

// The tool windows are made at start-up, hidden; when an outline view becomes key the outline
// tools' window shows with a picture in each of its 20 cells, and the bitmap tools' window
// stays hidden. The shown palette is saved as a picture for a person to look at.
TEST_F(StartUpTest, TheToolWindowsAreMadeAtStartUpAndTheOutlineToolsShowForAnOutlineView) {
  namespace fw = ui::framework;
  bool hidden_at_start = false, shown = false, selected_tool = false;
  int cells = 0, cells_with_pictures = 0, visible_tool_windows = 0;
  bool ink_rows[12] = {};
  script = {[&] {
              hidden_at_start = fw::PeekFact("ToolWin") == kNullObject;
              facts::PostAppFact(fw::FactKey("ToolWinVisible"), fw::FactKey("Yes"));
              facts::PostAppFact(fw::FactKey("KeyViewType"), fw::FactKey("OutlineView"));
              const ObjRef window = fw::PeekFact("ToolWin");
              if (window == kNullObject) return true;
              const HWND hwnd = fw::WindowHandleOf(window);
              shown = hwnd != nullptr && IsWindowVisible(hwnd);
              const ObjRef palette = fw::ToolWindowPalette(window);
              selected_tool = fw::PaletteHighlighted(palette) != kNullObject &&
                              fw::ToolViewTool(fw::PaletteHighlighted(palette)) == fw::PeekFact("CurTool");
              const ObjRef subviews = fw::ViewSubviews(palette);
              cells = MListSize(subviews);
              for (int i = 0; i < cells; ++i) {
                const ObjRef cell = MListAt(subviews, i);
                cells_with_pictures += fw::ToolViewTool(cell) != kNullObject &&
                                       LoadInstanceI32(cell, fw::kToolViewPictureOffset) != 0;
              }
              for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w != nullptr;
                   w = FindWindowExW(nullptr, w, nullptr, nullptr))
                visible_tool_windows += (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0 && IsWindowVisible(w);
              UpdateWindow(hwnd);
              winapi::headless::SaveWindowPng(hwnd, TOOL_PALETTE_PNG);
              // The pictures are on the screen: black ink in every row of cells.
              RECT r{};
              GetWindowRect(hwnd, &r);
              for (int y = 0; y < r.bottom - r.top; ++y)
                for (int x = 4; x < r.right - r.left - 4; ++x) ink_rows[y / fw::kPalettePitch] |= winapi::headless::WindowPixelAt(hwnd, x, y) == RGB(0, 0, 0);
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output << (alerts_.empty() ? "" : alerts_[0]);
  EXPECT_TRUE(hidden_at_start);
  EXPECT_TRUE(shown);
  EXPECT_EQ(cells, 20);
  EXPECT_EQ(cells_with_pictures, 20);
  EXPECT_EQ(visible_tool_windows, 2) << "the outline tools and the layers palette";
  EXPECT_TRUE(selected_tool) << "the shown palette does not show the current tool selected";
  for (int row = 1; row < 10; ++row) EXPECT_TRUE(ink_rows[row]) << "no picture in row " << row;
}

// A palette's place beside the frame is kept in the preferences file from one run to the next.
TEST_F(StartUpTest, APaletteOffsetSurvivesARestart) {
  const int kPalette = ui::framework::kPrefToolPaletteOffset;
  script = {[&] {
              const int32_t remembered[2] = {30 * 65536, -50 * 65536};
              std::memcpy(GetPrefPtr(kPalette), remembered, sizeof remembered);
              return true;
            },
            ChooseExit};
  StartScript();
  ASSERT_EQ(RunWith({"quillamander"}).exit_code, 0);
  KillTimer(nullptr, timer_);
  int32_t offset[2] = {};
  script = {[&] {
              std::memcpy(offset, GetPrefPtr(kPalette), sizeof offset);
              return true;
            },
            ChooseExit};
  StartScript();
  ASSERT_EQ(RunWith({"quillamander"}).exit_code, 0);
  EXPECT_EQ(offset[0], 30 * 65536);
  EXPECT_EQ(offset[1], -50 * 65536) << "50 pixels below the frame's top (Y up)";
}

TEST_F(StartUpTest, DocumentsOfTheCommandLineReachTheOneOpeningRoad) {
  for (const char* name : {"Sans.otf", "Serif Bold.otf"}) quill::testing::WriteFileBytes(documents_.Path(name), {1});
  script = {ChooseExit};
  StartScript();
  const ProgramRun run =
      RunWith({"quillamander", documents_.Path("Sans.otf"), documents_.Path("missing.otf"), documents_.Path("Serif Bold.otf")});
  EXPECT_EQ(run.exit_code, 0);
  // Each file reached the documents, the missing one too, and each was reported on its own
  // (these one-byte files are no fonts) without ending the program.
  EXPECT_EQ(ArrivedFiles(), (std::vector<std::string>{documents_.Path("Sans.otf"), documents_.Path("missing.otf"),
                                                      documents_.Path("Serif Bold.otf")}));
  ASSERT_EQ(alerts_.size(), 3u) << run.output;
  EXPECT_EQ(alerts_[1], "Could not read the file \"" + documents_.Path("missing.otf") + "\", because the file was not found.");
  EXPECT_NE(alerts_[2].find("\"" + documents_.Path("Serif Bold.otf") + "\""), std::string::npos) << alerts_[2];
}

// The program started a second time on the same user's runtime folder hands its documents
// to the first, exactly once, and ends with 0; the first takes them on its opening road.
TEST_F(StartUpTest, SecondStartHandsItsDocumentsToTheRunningProgram) {
  for (const char* name : {"a.otf", "b c.otf"}) quill::testing::WriteFileBytes(documents_.Path(name), {1});
  pid_t second = 0;
  int second_status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  script = {[&] {
              std::string program = PROGRAM_PATH, a = documents_.Path("a.otf"), b = documents_.Path("b c.otf");
              char* argv[] = {program.data(), a.data(), b.data(), nullptr};
              EXPECT_EQ(posix_spawn(&second, program.c_str(), nullptr, nullptr, argv, environ), 0);
              return true;
            },
            [&] {
              if (second != 0 && waitpid(second, &second_status, WNOHANG) == 0) {
                return std::chrono::steady_clock::now() > deadline;
              }
              return ArrivedFiles().size() >= 2 || std::chrono::steady_clock::now() > deadline;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  // A second start that went on alone is not left running after the test.
  const bool still_running = second != 0 && waitpid(second, &second_status, WNOHANG) == 0;
  if (still_running) EndProgram(second);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(still_running) << "the second start did not end";
  ASSERT_TRUE(WIFEXITED(second_status));
  EXPECT_EQ(WEXITSTATUS(second_status), 0);
  EXPECT_EQ(ArrivedFiles(), (std::vector<std::string>{documents_.Path("a.otf"), documents_.Path("b c.otf")}));
}

// The program started where no display is keeps its windows in memory and waits while it has
// nothing to do: its timers keep their periods instead of running again and again at once.
// It counts as waiting once half a second passes in which it used less than a tenth of it.
TEST_F(StartUpTest, AProgramWithoutADisplayWaitsWhenIdle) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
        !text.starts_with("QUILL_WINAPI_BACKEND=")) {
      environment.emplace_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = PROGRAM_PATH;
  char* argv[] = {program.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  bool waited = false;
  double before = CpuSeconds(child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!waited && before >= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double after = CpuSeconds(child);
    waited = after >= 0 && after - before < 0.05;
    before = after;
  }
  const bool ran = CpuSeconds(child) >= 0;
  EndProgram(child);
  ASSERT_TRUE(ran) << "the program ended by itself";
  EXPECT_TRUE(waited) << "the program kept a processor busy for 30 seconds with nothing to do";
}

TEST_F(StartUpTest, CommandLineQuotesEveryNameAndLeavesOutWhatCannotBeQuoted) {
  EXPECT_EQ(JoinCommandLine({}), "");
  EXPECT_EQ(JoinCommandLine({"/a/Sans.otf", "", "/b/Serif Bold.otf", "bad\"name"}), "\"/a/Sans.otf\" \"/b/Serif Bold.otf\"");
}

TEST_F(StartUpTest, ClassInitialisersRunOnceInASingleStartUp) {
  static int calls = 0;
  calls = 0;
  SetClassInitializer(219, [](ClassId) { ++calls; });
  const StartUpResult first = InitialiseGlobals();
  EXPECT_TRUE(first.initialised);
  EXPECT_GE(first.initialisers_run, 1);
  const StartUpResult second = InitialiseGlobals();
  EXPECT_TRUE(second.initialised);
  EXPECT_EQ(second.initialisers_run, 0);
  EXPECT_EQ(calls, 1);
}

// 8-bit text becomes Unicode through the Windows encoding of the encoding files the program
// ships in its data folder, and a character that no key types is shown as its Alt code there.
TEST_F(StartUpTest, TheProgramsEncodingFilesGiveTheWindowsCharacterSet) {
  const char* before = std::getenv("XDG_DATA_DIRS");
  const std::string kept = before != nullptr ? before : "";
  setenv("XDG_DATA_DIRS", PROGRAM_SHARE, 1);
  ASSERT_TRUE(InitialiseGlobals().initialised);
  struct Case {
    uint8_t byte;
    uint16_t unicode;
  };
  for (const Case& c : {Case{'A', 'A'}, Case{0xE9, 0xE9}, Case{0x80, 0x20AC}, Case{0x9F, 0x178}, Case{0x81, 0xFFFF}}) {
    EXPECT_EQ(WindowsCharToUnicode(c.byte), c.unicode) << int(c.byte);
  }
  struct Key {
    int32_t unicode;
    const char* text;
  };
  const ObjRef character = NewDict(kClassTagDict, 0);
  for (const Key& k : {Key{'a', "a"}, Key{'A', "Shift+a"}, Key{0xE9, "Alt+0233"}, Key{0x20AC, "Alt+0128"}, Key{0x4E00, "**"}}) {
    PutLong(character, kTagUnicode, 0, k.unicode);
    char text[32] = {};
    app::documents::FormatShortcutText(character, 0, text, sizeof text);
    EXPECT_STREQ(text, k.text) << k.unicode;
  }
  SendFree(character);
  if (before != nullptr) setenv("XDG_DATA_DIRS", kept.c_str(), 1);
  else unsetenv("XDG_DATA_DIRS");
}

// Raster fonts come from the program's own data folder only: a whole file there is added, a
// damaged one skipped, and one in the working folder never looked at.
TEST_F(StartUpTest, PrivateRasterFontsComeOnlyFromTheProgramsDataFolder) {
  const std::vector<std::uint8_t> whole = quill::testing::ReadFileBytes(QUILL_TEST_DATA "/raster/quill_test.fon");
  ASSERT_FALSE(whole.empty());
  const std::string data = documents_.Path("data");
  std::filesystem::create_directories(data + "/quillamander");
  quill::testing::WriteFileBytes(data + "/quillamander/Whole.FON", whole);
  quill::testing::WriteFileBytes(data + "/quillamander/damaged.fon", {whole.begin(), whole.begin() + 300});
  quill::testing::WriteFileBytes(documents_.Path("Working.fon"), whole);
  const char* before = std::getenv("XDG_DATA_DIRS");
  const std::string kept = before != nullptr ? before : "";
  setenv("XDG_DATA_DIRS", data.c_str(), 1);
  char working[4096] = {};
  ASSERT_NE(getcwd(working, sizeof working), nullptr);
  ASSERT_EQ(chdir(documents_.path().c_str()), 0);
  EXPECT_EQ(AddPrivateFonts(), 1);
  EXPECT_EQ(AddPrivateFonts(), 0) << "a file is added once";
  RemovePrivateFonts();
  EXPECT_FALSE(RemoveFontResourceExA((data + "/quillamander/Whole.FON").c_str(), FR_PRIVATE, nullptr)) << "removed already";
  EXPECT_EQ(chdir(working), 0);
  if (before != nullptr) setenv("XDG_DATA_DIRS", kept.c_str(), 1);
  else unsetenv("XDG_DATA_DIRS");
}

// The autosave timer finds its work installed once the program has started (autosave is on by
// default); with no document open it writes nothing and fails nothing.
TEST_F(StartUpTest, TheAutosaveTimerHasItsWorkAfterStartUp) {
  ASSERT_TRUE(InitialiseGlobals().initialised);
  int16_t failure = 0;
  TryWithFrame([] { ui::framework::AutosaveTimerProc(nullptr, 0, 0, 0); }, [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, 0);
  FreeGlobals();
}

// A save goes through the database writer with the font window's services: the window keeps
// the title the font window gives it, and the saved file heads the recent files.
TEST_F(StartUpTest, ASavedDocumentsFontWindowKeepsItsTitleAndTheFileJoinsTheRecentFiles) {
  const std::string path = documents_.Path("Saved.qlm");
  std::string title, expected, recent;
  int16_t failure = 1;
  script = {[&] {
              // Titles by file name: a saved document's title names its file.
              preferences::SetPref(fontwindow::kPrefTitleMode, 1);
              const ObjRef document = documents::AppNewDocument();
              const ObjRef window = documents::WindowOfDocument(document);
              TryWithFrame([&] { documents::SaveDocumentAs(document, path); }, [&](int16_t code, int32_t) { failure = code; });
              if (failure == 1) failure = 0;
              title = documents::WindowTitle(window);
              expected = fontwindow::FontWinTitle(window);
              recent = documents::TheRecentFiles().Paths().empty() ? "" : documents::TheRecentFiles().Paths()[0];
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(expected, "Saved.qlm");
  EXPECT_EQ(title, expected);
  EXPECT_EQ(recent, path);
}

// The View menu's title forms retitle the open font windows: by file name, by font name.
TEST_F(StartUpTest, TheTitleFormCommandsRetitleTheFontWindows) {
  const std::string path = documents_.Path("Titled.qlm");
  std::vector<std::string> titles;
  int16_t failure = 1;
  script = {[&] {
              preferences::SetPref(fontwindow::kPrefTitleMode, 0);
              const ObjRef document = documents::AppNewDocument();
              const ObjRef window = documents::WindowOfDocument(document);
              TryWithFrame([&] { documents::SaveDocumentAs(document, path); }, [&](int16_t code, int32_t) { failure = code; });
              if (failure == 1) failure = 0;
              for (int mode : {1, 0}) {
                preferences::SetPref(fontwindow::kPrefTitleMode, mode);
                TryWithFrame([] { Send(ui::framework::TheApp(), kMsgDoViewFontNames); },
                             [&](int16_t code, int32_t) { failure = code; });
                titles.push_back(documents::WindowTitle(window));
              }
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(failure, 0);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Titled.qlm");
  EXPECT_NE(titles[1], "Titled.qlm") << "the font name";
}

// Preferences in the running program: choosing "File name" for "View by:" on the Windows page
// and pressing OK retitles the open font window at once.
TEST_F(StartUpTest, PreferencesViewByRetitlesTheFontWindows) {
  const std::string path = documents_.Path("Viewed.qlm");
  std::vector<std::string> titles;
  int16_t failure = 1;
  script = {[&] {
              preferences::SetPref(fontwindow::kPrefTitleMode, 0);
              const ObjRef document = documents::AppNewDocument();
              const ObjRef window = documents::WindowOfDocument(document);
              TryWithFrame([&] { documents::SaveDocumentAs(document, path); }, [&](int16_t code, int32_t) { failure = code; });
              titles.push_back(documents::WindowTitle(window));
              quill_test::ModalScript dialog({[] {
                                                // The Windows page, as a click on its tab.
                                                const HWND tabs = ui::framework::DialogItemWindow(6);
                                                SendMessageW(tabs, TCM_SETCURSEL, 4, 0);
                                                NMHDR header{tabs, 6, TCN_SELCHANGE};
                                                SendMessageW(GetParent(tabs), WM_NOTIFY, 6, reinterpret_cast<LPARAM>(&header));
                                                const HWND view_by = ui::framework::DialogItemWindow(77);
                                                SendMessageW(view_by, CB_SETCURSEL, 1, 0);  // "File name"
                                                SendMessageW(GetParent(view_by), WM_COMMAND, MAKEWPARAM(77, CBN_SELCHANGE),
                                                             reinterpret_cast<LPARAM>(view_by));
                                              },
                                              [] { ui::framework::DialogItemHit(1); }});
              TryWithFrame([] { Send(ui::framework::TheApp(), kMsgDoPreferences); }, [&](int16_t code, int32_t) { failure = code; });
              titles.push_back(documents::WindowTitle(window));
              if (failure == 1) failure = 0;
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(failure, 0);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_NE(titles[0], "Viewed.qlm") << "the font name";
  EXPECT_EQ(titles[1], "Viewed.qlm");
}

// Before a modal dialog the Edit menu's Cut, Copy, Clear and Select all are enabled on the
// menu bar, though no document window offers them.
TEST_F(StartUpTest, AModalDialogFindsTheEditMenusTextCommandsEnabled) {
  constexpr UINT kItems[] = {140, 150, 170, 210};
  int disabled_before = 0, enabled_after = 0;
  script = {[&] {
              const HMENU bar = GetMenu(ui::framework::MainFrameWindowHandle());
              for (UINT item : kItems) disabled_before += (GetMenuState(bar, item, MF_BYCOMMAND) & MF_GRAYED) != 0;
              // No dialog of that number: the run ends at once, after preparing the bar.
              ui::framework::RunModalDialog(0, nullptr);
              for (UINT item : kItems) enabled_after += (GetMenuState(bar, item, MF_BYCOMMAND) & MF_GRAYED) == 0;
              return true;
            },
            ChooseExit};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(disabled_before, 4);
  EXPECT_EQ(enabled_after, 4);
}

// A failure while initialising ends the program with exit code 1 and one report; a failure
// that names no operation is reported as a failure to initialise the program.
TEST_F(StartUpTest, FailureDuringStartUpIsReportedAndEndsTheProgram) {
  struct Case {
    int16_t code;
    int32_t extra;
    size_t alerts;
    const char* mentions;
  };
  const Case cases[] = {
      {kErrNotEnoughMemory, 0, 1, "initialize the program"},
      {kErrNotEnoughMemory, FailureOperation(3), 1, "read the file"},
      {0, 0, 0, nullptr},  // a plain abort ends the program silently
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    alerts_.clear();
    ResetClassInitialisation();
    static Case raised;
    raised = c;
    SetClassInitializer(219, [](ClassId) { Failure(raised.code, raised.extra); });
    const ProgramRun run = RunWith({"quillamander", "Sans.qlm"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "");
    ASSERT_EQ(alerts_.size(), c.alerts);
    if (c.mentions != nullptr) {
      EXPECT_NE(alerts_[0].find(c.mentions), std::string::npos) << alerts_[0];
    }
  }
}

// A script step that asks the program to end as the system does (a signal to the process).
std::function<bool()> SendSignal(int signal) {
  return [signal] {
    ::kill(::getpid(), signal);
    return true;
  };
}

// A step that waits until `done` answers true, at most ten seconds.
std::function<bool()> WaitAtMostTenSeconds(std::function<bool()> done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  return [deadline, done] { return done() || std::chrono::steady_clock::now() >= deadline; };
}

// A step that waits (at most ten seconds) for the program to end by itself, then chooses Exit
// so that a program that ignored the signal does not hang the test; `waited_out` says so.
std::function<bool()> ExitAfterTenSeconds(bool& waited_out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  return [deadline, &waited_out] {
    if (std::chrono::steady_clock::now() < deadline) return false;
    waited_out = true;
    return ChooseExit();
  };
}

// SIGTERM, SIGINT and SIGHUP end the program as File ▸ Exit does: with nothing unsaved it
// ends at once, cleanly (exit code 0, everything freed), and the signals have their old
// handlers back afterwards.
TEST_F(StartUpTest, AStopSignalEndsTheProgramCleanlyWhenNothingIsUnsaved) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    bool waited_out = false;
    script = {SendSignal(signal), ExitAfterTenSeconds(waited_out)};
    StartScript();
    const ProgramRun run = RunWith({"quillamander"});
    KillTimer(nullptr, timer_);
    timer_ = 0;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(waited_out) << "the signal did not end the program";
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(ui::framework::TheApp(), kNullObject);
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

// A signal sent while the program starts, before its frame exists, is kept and answered
// once the frame runs: the program neither dies of it nor goes on as if it never came.
TEST_F(StartUpTest, AStopSignalSentWhileTheProgramStartsEndsItOnceItRuns) {
  SetClassInitializer(219, [](ClassId) { ::kill(::getpid(), SIGTERM); });
  bool waited_out = false;
  script = {ExitAfterTenSeconds(waited_out)};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_FALSE(waited_out) << "the signal sent during the start was lost";
  EXPECT_TRUE(alerts_.empty());
}

// With an unsaved document a signal takes the Quit road: the document's question comes up;
// Cancel keeps the program running, and a later signal asks again, where Don't Save ends it.
TEST_F(StartUpTest, AStopSignalWithAnUnsavedDocumentAsksAndCancelKeepsTheProgram) {
  constexpr int kCancel = 2, kDontSave = 7;
  std::vector<int> answers = {kCancel, kDontSave};
  SetAlertPresenter([&](const AlertRequest& request) {
    alerts_.push_back(request.message);
    const int answer = answers.empty() ? kCancel : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  });
  bool running_after_cancel = false, waited_out = false;
  script = {[] {
              DocMakeDirty(documents::AppNewDocument(), true);
              return true;
            },
            SendSignal(SIGTERM),
            WaitAtMostTenSeconds([&] { return !alerts_.empty(); }),
            [&] {
              running_after_cancel = ui::framework::TheApp() != kNullObject && IsWindow(ui::framework::MainFrameWindowHandle());
              return true;
            },
            SendSignal(SIGHUP),
            ExitAfterTenSeconds(waited_out)};
  StartScript();
  const ProgramRun run = RunWith({"quillamander"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(running_after_cancel);
  EXPECT_FALSE(waited_out) << "Don't Save did not end the program";
  ASSERT_EQ(alerts_.size(), 2u);
  for (const std::string& alert : alerts_)
    EXPECT_NE(alert.find("Do you want to save the changes"), std::string::npos) << alert;
}

}  // namespace
}  // namespace app::shell
