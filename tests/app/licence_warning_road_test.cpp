// The licence warning on the main road: the editor started with a TrueType font whose file
// carries licence metadata shows the warning over its window (captured to a picture), 416
// pixels wide and drawn black; a font without metadata shows none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "epar/manager.h"
#include "epar/vocabulary.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/program_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr const char* kWarning = "Licence warning";
constexpr int kStartMs = 20000;
constexpr const char* kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LicenceWarningRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    if (!std::filesystem::exists(kSource)) GTEST_SKIP() << "fonts-dejavu-core is needed";
  }

  // A copy of DejaVu Sans whose licence allows five users.
  std::string LicensedFont() {
    const std::string path = home_.root() + "/licensed.ttf";
    quill::testing::WriteFileBytes(path, quill::testing::ReadFileBytes(kSource));
    auto doc = epar::Document::newDocument(1);
    auto units = epar::Section::newSection(epar::kPermission, epar::kPermissionKind_LicensingUnits);
    units->setValue1(epar::kPermissionValue_UNIT_USERS);
    units->setValue2(5);
    doc->addSection(units);
    auto file = epar::UString::newUString(path.c_str(), false);
    EXPECT_EQ(epar::EPARManager::instance().exportToFile(file.get(), doc.get(), nullptr), epar::kOk);
    return path;
  }

  Window Start(e2e::ProgramProcess& program) {
    if (!program.started()) return 0;
    const Window frame = screen_.WaitForWindow(kFrameTitle, kStartMs);
    if (frame == 0) ADD_FAILURE() << "no frame appeared; the program said:\n" << program.Output();
    return frame;
  }

  void Quit(e2e::ProgramProcess& program, Window frame) {
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen_.KeyChord({"x"});
    EXPECT_EQ(program.WaitExit(10000), 0) << program.Output();
  }

  static std::vector<std::string> Sdl() { return {"QUILL_WINAPI_BACKEND=sdl"}; }

  XScreen screen_;
  e2e::ScratchHome home_;
};

TEST_F(LicenceWarningRoad, AFontWithLicenceMetadataShowsTheWarning) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {LicensedFont()}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  const Window warning = screen_.WaitForWindow(kWarning, kStartMs);
  ASSERT_NE(warning, 0u) << "no warning\n" << program.Output();
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(warning, &left, &top, &width, &height));
  EXPECT_EQ(width, 416);
  // The margin left of the text is drawn black once the window has been painted.
  unsigned long margin = 1;
  for (int waited = 0; waited < 3000 && margin != 0; waited += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(screen_.Grab());
    margin = screen_.Pixel(left + 2, top + height / 2) & 0xFFFFFF;
  }
  EXPECT_EQ(margin, 0u);
  screen_.SavePng(home_.root() + "/licence_warning.png");
  EXPECT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();
  Quit(program, frame);
}

// The editor reached from the font information dialog's Licensing page: the users' count
// changed there, saved into the font, and the font's metadata exported as a file whose
// metadata is the edit.
TEST_F(LicenceWarningRoad, AUnitEditedInTheLicenceEditorIsWhatTheExportHolds) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {LicensedFont()}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NE(screen_.WaitForWindow(kWarning, kStartMs), 0u) << "no warning\n" << program.Output();
  ASSERT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();
  const auto picture = [&](const char* name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (screen_.Grab() && screen_.SavePng(path)) std::printf("licence editor picture: %s\n", path.c_str());
  };
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "Alt_L", "f"});
  const Window info = screen_.WaitForWindow("Font Information", 10000);
  ASSERT_NE(info, 0u) << "no Font Information dialog\n" << program.Output();
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(info, &left, &top, &width, &height));
  const auto click = [&](int x, int y) {
    screen_.Click(left + x, top + y);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  };
  screen_.Focus(info);
  click(290, 73);  // the Licensing tab
  // Into the page, then from field to field to the Advanced Licensing button.
  for (int i = 0; i < 4; ++i) {
    screen_.KeyChord({"Tab"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  screen_.KeyChord({"space"});
  const Window editor = screen_.WaitForWindow("Electronic EULA Abstract", 10000);
  ASSERT_NE(editor, 0u) << "no licence editor\n" << program.Output();
  ASSERT_TRUE(screen_.Geometry(editor, &left, &top, &width, &height));
  screen_.Focus(editor);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // its panes still painting
  // A click right of the users' number (the file's 5) puts the caret after it.
  screen_.Click(left + 558, top + 120);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  screen_.KeyChord({"BackSpace"});
  screen_.TypeText("12");
  picture("licence_road_editor.png");
  screen_.KeyChord({"Return"});  // Save
  ASSERT_TRUE(screen_.WaitUntilGone("Electronic EULA Abstract", 5000)) << program.Output();
  ASSERT_TRUE(screen_.Geometry(info, &left, &top, &width, &height));
  // The editor has stored its edit into the font; the font information is left with Cancel.
  screen_.Focus(info);
  click(524, 514);
  ASSERT_TRUE(screen_.WaitUntilGone("Font Information", 5000)) << program.Output();

  // File ▸ Export ▸ EPAR…: up from the top of the File menu past Exit and the printing items.
  const std::string exported = home_.root() + "/edited.epar";
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen_, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"p"}},
                                       "Save As", exported))
      << program.Output();
  for (int waited = 0; waited < 10000 && !std::filesystem::exists(exported); waited += 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(std::filesystem::exists(exported)) << program.Output();
  epar::SmartPtr<epar::Document> read;
  auto file = epar::UString::newUString(exported.c_str(), false);
  ASSERT_EQ(epar::EPARManager::instance().importFromFile(file.get(), read), epar::kOk);
  ASSERT_EQ(read->sectionTotal(), 1u) << "the export holds the edit and nothing else";
  const epar::SmartPtr<epar::Section> users = read->section(0x00010004, 0);
  EXPECT_EQ(users->value1(), epar::kPermissionValue_UNIT_USERS);
  EXPECT_EQ(users->value2(), 12u);

  // The font's document was changed by the edit: quitting asks, and Don't Save (the third
  // button) lets the program end.
  screen_.Focus(frame);
  screen_.KeyChord({"Alt_L", "f"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen_.KeyChord({"x"});
  Window question = 0;
  for (int waited = 0; waited < 10000 && question == 0; waited += 100) {
    for (Window w : screen_.FindWindows("Quillamander"))
      if (screen_.Title(w) == "Quillamander") question = w;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(question, 0u) << "quitting with a changed font asked nothing\n" << program.Output();
  screen_.Focus(question);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const char* key : {"Tab", "Tab", "Return"}) {
    screen_.KeyChord({key});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The program ends; a leak report from the system's message-bus library at exit (no frame of
  // the program's own) is not the program's, so only the ending is required.
  EXPECT_NE(program.WaitExit(10000), -1) << program.Output();
}

TEST_F(LicenceWarningRoad, AFontWithoutMetadataShowsNone) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {std::string(kSource)}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  EXPECT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();
  EXPECT_TRUE(screen_.FindWindows(kWarning).empty());
  Quit(program, frame);
}

}  // namespace
