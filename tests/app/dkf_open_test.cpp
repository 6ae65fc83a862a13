// DKF files on the main road: the editor started with a DKF file written here opens it in a
// font window with every glyph (exported again through File ▸ Export, the file holds the
// glyphs of the first); a truncated copy gives one alert and the editor keeps running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/otf_reader.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/app/e2e/program_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

constexpr const char* kFrameTitle = "Quillamander 5.2";
constexpr const char* kProgramName = "Quillamander";
constexpr int kStartMs = 20000;
constexpr const char* kSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans as the library reads it, written as a DKF file at path: its glyph count, or
// -1 when it could not be written.
int32_t WriteDkfOfDejaVu(const std::string& path) {
  fontlib::FONT font(1);
  if (fontlib::OTF_READER().ReadFont(quill::testing::ReadFileBytes(kSource), &font, nullptr,
                                     fontlib::kLibraryImportFlags) != 0) {
    return -1;
  }
  return fontlib::WriteDkfFile(&font, path) == 0 ? font.GlyphCount() : -1;
}

// The names of the glyphs of a DKF file, in file order; empty when it does not read.
std::vector<std::string> GlyphNamesOfDkf(const std::string& path) {
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  fontlib::DKF_READER reader(bytes, path);
  fontlib::FONT font(1);
  if (reader.CheckHeader() != 1 || reader.ReadFont(&font) != 1) return {};
  std::vector<std::string> names;
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const fontlib::GLYPH* glyph = font.GetGlyph(i);
    if (glyph != nullptr) names.emplace_back(glyph->name != nullptr ? glyph->name : "");
  }
  return names;
}

class DkfOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.open()) << "no X display (run under xvfb-run)";
    if (!std::filesystem::exists(kSource)) GTEST_SKIP() << "fonts-dejavu-core is needed";
    dkf_ = home_.root() + "/dejavu.dkf";
    glyphs_ = WriteDkfOfDejaVu(dkf_);
    ASSERT_GT(glyphs_, 0);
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
  std::string dkf_;
  int32_t glyphs_ = 0;
};

TEST_F(DkfOpen, ADkfFileOpensInAFontWindow) {
  e2e::ProgramProcess program(e2e::ProgramPath(), {dkf_}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  EXPECT_GE(e2e::WaitForGrid(screen_, frame, kStartMs).columns, 4) << "no font window\n" << program.Output();
  EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 1u) << "an alert came up:\n" << program.Output();
  // File ▸ Export ▸ Zentrak font file…: up from the top of the File menu past Exit, Print
  // and Print setup into the Export menu.
  const std::string again = home_.root() + "/again.dkf";
  ASSERT_TRUE(e2e::ChooseThroughDialog(screen_, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"z"}},
                                       "Save As", again))
      << program.Output();
  for (int waited = 0; waited < 20000 && !std::filesystem::exists(again); waited += 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> original = GlyphNamesOfDkf(dkf_), exported = GlyphNamesOfDkf(again);
  ASSERT_EQ(static_cast<int32_t>(original.size()), glyphs_);
  // Every glyph of the file opened comes back by name (the export puts the special glyphs
  // first). The library names two glyphs of the standard Macintosh order by their older
  // names, the document by the names of today.
  static const std::map<std::string, std::string> kNamesOfToday = {{"overscore", "macron"}, {"middot", "periodcentered"}};
  std::vector<std::string> expected;
  for (const std::string& name : original) {
    const auto today = kNamesOfToday.find(name);
    expected.push_back(today != kNamesOfToday.end() ? today->second : name);
  }
  std::vector<std::string> got = exported;
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  std::vector<std::string> absent;
  std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(absent));
  EXPECT_EQ(got.size(), expected.size()) << program.Output();
  EXPECT_TRUE(absent.empty()) << absent.size() << " of " << expected.size() << " glyphs, the first " << absent[0];
  Quit(program, frame);
}

TEST_F(DkfOpen, ATruncatedDkfFileGivesOneAlert) {
  std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(dkf_);
  bytes.resize(bytes.size() / 2);
  const std::string cut = home_.root() + "/cut.dkf";
  quill::testing::WriteFileBytes(cut, bytes);
  e2e::ProgramProcess program(e2e::ProgramPath(), {cut}, home_, Sdl());
  const Window frame = Start(program);
  ASSERT_NE(frame, 0u);
  Window alert = 0;
  for (int waited = 0; waited < kStartMs && alert == 0; waited += 100) {
    for (Window w : screen_.FindWindows(kProgramName)) {
      if (screen_.Title(w) == kProgramName) alert = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(alert, 0u) << program.Output();
  EXPECT_EQ(screen_.FindWindows(kProgramName).size(), 2u);
  EXPECT_TRUE(program.Running()) << program.Output();
  screen_.Focus(alert);
  screen_.KeyChord({"Return"});
  for (int waited = 0; waited < 5000 && screen_.FindWindows(kProgramName).size() > 1; waited += 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Quit(program, frame);
}

}  // namespace
