// What the printing tests share: printed pages as Ghostscript (-dSAFER) rasterises them
// (Letter pages at 36 dots per inch in grey, and the share of dark dots in a box given in
// points), and a progress window whose Cancel is pressed at a given step.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "tests/support/run_program.h"

namespace generate {

struct SamplePages {
  int status = -1;
  std::string errors;
  std::vector<std::string> pages;  // grey bytes, top row first
  int dpi = 36;
  int Width() const { return 612 * dpi / 72; }
  // The grey of a dot (x from the left, y from the top).
  unsigned char Dot(size_t page, int x, int y) const {
    return static_cast<unsigned char>(pages[page][size_t(y) * size_t(Width()) + size_t(x)]);
  }
  // Share of dots darker than `level` in a box given in points from the page's bottom-left
  // corner.
  double Ink(size_t page, double left, double bottom, double right, double top, int level = 128) const {
    const double dot = 72.0 / dpi;
    int dark = 0, all = 0;
    for (int y = static_cast<int>((792 - top) / dot); y < static_cast<int>((792 - bottom) / dot); ++y)
      for (int x = static_cast<int>(left / dot); x < static_cast<int>(right / dot); ++x, ++all) dark += Dot(page, x, y) < level;
    return all > 0 ? static_cast<double>(dark) / all : 0;
  }
};

inline bool HaveGhostscript() {
  return quill::testing::RunProgram(std::vector<std::string>{"sh", "-c", "command -v gs"}).status == 0;
}

// The Letter pages of a PostScript or PDF file at `dpi` dots per inch (at 36 a dot is two
// points).
inline SamplePages RasterizePages(const std::string& path, int dpi = 36) {
  const int width = 612 * dpi / 72, height = 792 * dpi / 72;
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r" + std::to_string(dpi),
              "-g" + std::to_string(width) + "x" + std::to_string(height), "-sOutputFile=%stdout", path};
  run.separateErrors = true;
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  // Ghostscript reports a PostScript error on its output.
  SamplePages out{r.status, r.status == 0 ? r.errors : r.errors + r.output.substr(0, 4000), {}, dpi};
  // Each page: "P5", an optional comment line, the size, the maximum grey, then the dots.
  const std::string size_line = "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  const size_t size = size_t(width) * size_t(height);
  for (size_t at = r.output.find("P5\n"); at != std::string::npos; at = r.output.find("P5\n", at)) {
    const size_t dots = r.output.find(size_line, at);
    if (dots == std::string::npos || r.output.size() < dots + size_line.size() + size) break;
    out.pages.push_back(r.output.substr(dots + size_line.size(), size));
    at = dots + size_line.size() + size;
  }
  return out;
}

// Presses Cancel in the progress window at the given step.
class CancelAt : public ProgressService {
 public:
  explicit CancelAt(int step) : step_(step) {}
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  void Advance(int bar, int32_t amount) override {
    if (bar == 0 && amount > 0 && ++steps_ >= step_) Failure(kErrNone, kExtraCancel);
  }

 private:
  int step_;
  int steps_ = 0;
};

}  // namespace generate
