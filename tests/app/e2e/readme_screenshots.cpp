// The README's pictures, made from the running program: the editor started on a font under
// the X display given (Xvfb), its font window captured; a glyph's cell double-clicked and the
// outline window with its tool palette captured; then, from the font window, the metrics window
// (Ctrl+K, a line of text typed), the bitmap window (Ctrl+J, strikes of 12 and 16 pixels made first
// through Bitmap Information) and the Generate Font Files dialog (Ctrl+Alt+G). Not a test:
// scripts/screenshots runs it.
//
// Usage: readme_screenshots PROGRAM FONT GLYPH_INDEX OUTPUT_FOLDER
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/program_process.h"
#include "tests/app/e2e/wait.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

int Fail(const char* what, const e2e::ProgramProcess& program) {
  std::fprintf(stderr, "readme_screenshots: %s\n%s", what, program.Output().c_str());
  return 1;
}

bool Save(XScreen& screen, const std::string& path) {
  if (!screen.Grab() || !screen.SavePng(path)) return false;
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PROGRAM FONT GLYPH_INDEX OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string program_path = argv[1], font = argv[2], folder = argv[4];
  const int glyph = std::atoi(argv[3]);
  XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "readme_screenshots: no X display (run under xvfb-run)\n");
    return 1;
  }
  e2e::ScratchHome home;
  e2e::ProgramProcess program(program_path, {font}, home, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = screen.WaitForWindow("Quillamander", 20000);
  if (frame == 0) return Fail("no frame appeared", program);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen, frame, 30000);
  if (grid.columns == 0) return Fail("no font window appeared", program);
  e2e::Settle(1000);  // the last cells painting
  if (!Save(screen, folder + "/font-window.png")) return Fail("the screen was not saved", program);

  screen.Focus(frame);
  screen.DoubleClick(grid.CentreX(glyph), grid.CentreY(glyph));
  e2e::Settle(3000);  // the outline window opening and drawing
  if (!Save(screen, folder + "/outline-window.png")) return Fail("the screen was not saved", program);
  screen.KeyChord({"Control_L", "F4"});  // back to the font window, the glyph still selected
  e2e::Settle(1500);

  screen.Focus(frame);
  screen.KeyChord({"Control_L", "k"});
  e2e::Settle(3000);
  screen.TypeText("AVATAR To Wa");  // over the selected glyph in the text line
  screen.KeyChord({"Return"});
  e2e::Settle(1500);
  if (!Save(screen, folder + "/metrics-window.png")) return Fail("the screen was not saved", program);
  screen.KeyChord({"Control_L", "F4"});
  e2e::Settle(1500);

  // The font has no strikes: Ctrl+J offers to make them, and Bitmap Information takes the sizes.
  screen.Focus(frame);
  screen.KeyChord({"Control_L", "j"});
  e2e::Settle(1500);
  screen.KeyChord({"Return"});
  const Window sizes = screen.WaitForWindow("Bitmap Information", 10000);
  if (sizes == 0) return Fail("no Bitmap Information dialog", program);
  screen.Focus(sizes);
  e2e::Settle(300);
  screen.TypeText("12,16");
  screen.KeyChord({"Return"});
  if (!screen.WaitUntilGone("Bitmap Information", 10000)) return Fail("Bitmap Information stayed", program);
  // Making the strikes may take long enough for a Please Wait window to show.
  if (screen.WaitForWindow("Please Wait", 5000) != 0 && !screen.WaitUntilGone("Please Wait", 180000)) {
    return Fail("the strikes were not made", program);
  }
  e2e::Settle(3000);  // the bitmap window opening and drawing
  if (!Save(screen, folder + "/bitmap-window.png")) return Fail("the screen was not saved", program);
  screen.KeyChord({"Control_L", "F4"});
  e2e::Settle(1500);

  screen.Focus(frame);
  screen.KeyChord({"Control_L", "Alt_L", "g"});
  if (screen.WaitForWindow("Generate Font Files", 10000) == 0) return Fail("no Generate Font Files dialog", program);
  e2e::Settle(1500);
  if (!Save(screen, folder + "/generate-dialog.png")) return Fail("the screen was not saved", program);
  screen.KeyChord({"Escape"});
  return 0;
}
