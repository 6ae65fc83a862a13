// The main road of the editor, in one process on the headless back end (no display; the font
// is read on the reader thread, as in the program):
//   - StartUp: global initialisation and the application object with its frame, once;
//   - FirstPaint/<font>: opening a font file the way a file named on the command line opens,
//     then running the queue until its font window has painted; the window is closed between
//     runs.
// Counters: "rss_mb" is the resident memory after the open (the process's VmRSS),
// "rss_growth_mb" what it holds beyond the started editor (fonts opened earlier in the run are
// closed). Fonts: a TeX Gyre OpenType font and a TrueType font of 3,377 glyphs. Goals: first
// paint <= 1 s on one core, >= 3x faster than the outside reference for the same files,
// bench/app_main_road_fontforge.py.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/documents/documents.h"
#include "app/shell/application.h"
#include "app/shell/start_up.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "ui/platform/services/program_files.h"
#include "winapi/headless.h"

namespace {

constexpr const char* kOpenTypeFont = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

double ResidentMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return static_cast<double>(kilobytes) / 1024.0;
}

// The resident memory once the editor has started, before any font is opened.
double g_startedResident = 0;

// The editor stays up for the whole run: started on first use.
bool Started() {
  static const bool started = [] {
    // Without the program's data folder the editor still runs, on its built-in encodings only,
    // and paints a different window: a binary copied away from its build tree would time less
    // work than the program does.
    if (!ui::platform::FindProgramDataFile("Standard.enc", "Encoding")) return false;
    winapi::headless::UseHeadless();
    winapi::headless::SetScreenSize(1600, 1000);
    if (!app::shell::InitialiseGlobals().initialised) return false;
    app::shell::NewQKApp();
    winapi::headless::RunUntilIdle();
    g_startedResident = ResidentMegabytes();
    return true;
  }();
  return started;
}

void StartUp(benchmark::State& state) {
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const bool started = Started();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    if (!started) state.SkipWithError("start-up failed");
  }
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void FirstPaint(benchmark::State& state, const char* path) {
  if (!Started()) {
    state.SkipWithError("start-up failed (is the program's data folder beside the binary?)");
    return;
  }
  double afterFirst = 0;
  for (auto _ : state) {
    ObjRef window = kNullObject;
    std::string failure;
    const bool opened = TryWithFrame(
        [&] {
          const ObjRef font = app::documents::OpenDocumentFile(path);
          if (font != kNullObject) window = app::documents::WindowOfDocument(TagObject(font, kTagDocument));
          winapi::headless::RunUntilIdle();
        },
        [&](int16_t code, int32_t extra) { failure = std::to_string(code) + "/" + std::to_string(extra); });
    if (!opened || window == kNullObject) {
      state.SkipWithError(("the font did not open: failure " + failure).c_str());
      return;
    }
    if (afterFirst == 0) afterFirst = ResidentMegabytes();
    state.PauseTiming();
    // A font read from a font file is a new, unsaved document: closed without the save alert.
    DocMakeDirty(app::documents::DocumentOfWindow(window), false);
    TryWithFrame([&] { app::documents::CloseDocumentWindow(window); }, [](int16_t, int32_t) {});
    winapi::headless::RunUntilIdle();
    state.ResumeTiming();
  }
  state.counters["rss_mb"] = afterFirst;
  state.counters["rss_growth_mb"] = afterFirst - g_startedResident;
}
// The CPU column counts every thread of the process: the font is read on the reader thread.
BENCHMARK_CAPTURE(FirstPaint, texgyreheros_otf, kOpenTypeFont)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FirstPaint, dejavusansmono_ttf, kTrueTypeFont)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

}  // namespace
