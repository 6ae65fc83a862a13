// The README's pictures, made from the running program: the editor started on a font under
// the X display given (Xvfb), its font window captured, then a glyph cell double-clicked and
// the outline window captured. Not a test: scripts/screenshots runs it.
//
// Usage: readme_screenshots PROGRAM FONT OUTPUT_FOLDER
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/app/e2e/program_process.h"
#include "tests/support/x_screen.h"

namespace {

using quill::testing::XScreen;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int Fail(const char* what, const e2e::ProgramProcess& program) {
  std::fprintf(stderr, "readme_screenshots: %s\n%s", what, program.Output().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM FONT OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string program_path = argv[1], font = argv[2], folder = argv[3];
  XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "readme_screenshots: no X display (run under xvfb-run)\n");
    return 1;
  }
  e2e::ScratchHome home;
  e2e::ProgramProcess program(program_path, {font}, home, {"QUILL_WINAPI_BACKEND=sdl"});
  const Window frame = screen.WaitForWindow("Quillamander", 20000);
  if (frame == 0) return Fail("no frame appeared", program);
  int left, top, width, height;
  if (!screen.Geometry(frame, &left, &top, &width, &height)) return Fail("the frame has no geometry", program);
  // The font window is up when the middle of the frame is no longer the empty client's grey.
  for (int waited = 0; waited < 30000; waited += 250) {
    Pause(250);
    if (screen.Grab() && screen.Pixel(left + width / 2, top + height / 2) != 0x808080) break;
  }
  Pause(1000);  // the cells still painting
  if (!screen.Grab() || !screen.SavePng(folder + "/font-window.png")) return Fail("the screen was not saved", program);
  std::printf("%s/font-window.png\n", folder.c_str());
  return 0;
}
