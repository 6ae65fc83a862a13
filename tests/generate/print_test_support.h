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

// Letter paper at 36 dots per inch: a dot is two points.
constexpr int kSampleWidth = 306, kSampleHeight = 396;

struct SamplePages {
  int status = -1;
  std::string errors;
  std::vector<std::string> pages;  // grey bytes, top row first
  // Share of dots darker than `level` in a box given in points from the page's bottom-left
  // corner.
  double Ink(size_t page, double left, double bottom, double right, double top, int level = 128) const {
    int dark = 0, all = 0;
    for (int y = static_cast<int>((792 - top) / 2); y < static_cast<int>((792 - bottom) / 2); ++y)
      for (int x = static_cast<int>(left / 2); x < static_cast<int>(right / 2); ++x, ++all)
        dark += static_cast<unsigned char>(pages[page][size_t(y) * kSampleWidth + x]) < level;
    return all > 0 ? static_cast<double>(dark) / all : 0;
  }
};

inline bool HaveGhostscript() {
  return quill::testing::RunProgram(std::vector<std::string>{"sh", "-c", "command -v gs"}).status == 0;
}

// The pages of a PostScript or PDF file.
inline SamplePages RasterizePages(const std::string& path) {
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r36",
              "-g" + std::to_string(kSampleWidth) + "x" + std::to_string(kSampleHeight), "-sOutputFile=%stdout", path};
  run.separateErrors = true;
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  // Ghostscript reports a PostScript error on its output.
  SamplePages out{r.status, r.status == 0 ? r.errors : r.errors + r.output.substr(0, 4000), {}};
  // Each page: "P5", an optional comment line, the size, the maximum grey, then the dots.
  const std::string size_line = "\n" + std::to_string(kSampleWidth) + " " + std::to_string(kSampleHeight) + "\n255\n";
  const size_t size = size_t{kSampleWidth} * kSampleHeight;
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
