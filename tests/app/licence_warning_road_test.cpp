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

TEST_F(LicenceWarningRoad, AFontWithoutMetadataShowsNone) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {std::string(kSource)}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  EXPECT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();
  EXPECT_TRUE(screen_.FindWindows(kWarning).empty());
  Quit(program, frame);
}

}  // namespace
