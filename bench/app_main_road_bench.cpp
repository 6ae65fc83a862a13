// The main road of the editor, in one process on the headless back end (no display; the font
// is read on the reader thread, as in the program):
//   - StartUp: global initialisation and the application object with its frame, once;
//   - FirstPaint/<font>: opening a font file the way a file named on the command line opens,
//     then running the queue until its font window has painted; the window is closed between
//     runs.
// Counters: "rss_mb" is the resident memory after the open (the process's VmRSS),
// "rss_growth_mb" what it holds beyond the started editor (fonts opened earlier in the run are
// closed); "handles" and "block_mb" the objects the open left and the bytes their blocks
// take; "first_faults" the page faults of the process (every thread's) during the run's first
// open: in a fresh process (FirstOpen) the new memory an open touches. Fonts: a TeX Gyre OpenType font and a TrueType font of 3,377 glyphs; more with
// QUILL_OPEN_FONTS (paths joined by ':', for instance a CID-keyed font of many glyphs that
// tests/fontlib/formats/make_cid_font.py OUT.otf GLYPHS makes; each is also generated, as
// Generate/<file>/otf and /ttf). Goals: first paint <= 1 s on
// one core, >= 1.5x faster than the outside reference for the same files,
// bench/app_main_road_fontforge.py; bench/app_main_road_compare.py runs both and prints the
// table.
//   - FirstOpen/<font>: the first open of a process, its one-time costs included: run it alone
//     in a fresh process (--benchmark_filter=FirstOpen/...), once per measurement.
//   With QUILL_OPEN_KEEP=FOLDER each font's first open is kept there, to be compared across
//     builds: the document saved as <font>.qlm and the painted window as <font>.png.
//   - Save/<font>: an opened font saved as a document, as Save writes it (the graph into
//     memory, then the file replaced); the reference is bench/app_main_road_fontforge.py --save.
//   - Generate/<font>/<format>: an opened font generated as File ▸ Generate Font Files does
//     it once the dialog is answered (the dimensions computed, the font written by its writer
//     class into the output folder, the font development kit's time included for OpenType
//     PS), the best wall time of three rounds beside FontForge's generate() of the same font
//     to the same format (bench/fontlib_otf_generate_fontforge.py); x_FontForge is its time
//     over ours; "first_ms" is the first round alone, the one that calculates the hints a
//     font's hinting options ask for. Generate/<font>/bdf makes bitmap strikes of 12 and 24
//     pixels per em (or the sizes QUILL_GENERATE_BDF_SIZES lists) instead: every character
//     rendered again from its outline (Recalculate Bitmaps) and each strike written as File ▸
//     Export ▸ BDF writes it, beside FontForge's regenBitmaps() of every glyph at the same
//     sizes and generate() of the BDF files. Goals:
//     3x for Type 1, TrueType and BDF, 1x for OpenType PS. With QUILL_GENERATE_KEEP=FOLDER the
//     generated files are copied there, to be compared with FontForge's (ttx -l, fontTools) or
//     with another build's.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/documents/documents.h"
#include "app/fontio/bdf_export.h"
#include "app/outline/recalc_bitmaps_dialog.h"
#include "app/shell/application.h"
#include "app/shell/start_up.h"
#include "bench/bench_timing.h"
#include "fontlib/formats/bdf_writer.h"
#include "generate/generate_options.h"
#include "generate/generation_driver.h"
#include "generate/generation_run.h"
#include "model/document/characters.h"
#include "model/document/document_file.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/app/application.h"
#include "ui/platform/services/program_files.h"
#include "winapi/headless.h"

namespace {

constexpr const char* kOpenTypeFont = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kLargeTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kType1Font = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";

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

// The page faults of the process so far, every thread's.
double PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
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

// Opens the font file as one named on the command line opens and runs the queue until its
// window has painted: the window, or none with the failure in `failure`.
ObjRef OpenAndPaint(const char* path, std::string* failure) {
  ObjRef window = kNullObject;
  TryWithFrame(
      [&] {
        const ObjRef font = app::documents::OpenDocumentFile(path);
        if (font != kNullObject) window = app::documents::WindowOfDocument(TagObject(font, kTagDocument));
        winapi::headless::RunUntilIdle();
      },
      [&](int16_t code, int32_t extra) { *failure = std::to_string(code) + "/" + std::to_string(extra); });
  return window;
}

// Moves the outline of the font's character in the middle of its dictionary (one with an
// outline, as most are) 25 units right and marks it changed, as an edit of one glyph leaves it.
void EditOneCharacter(ObjRef document) {
  const ObjRef chars = TagObject(TagObject(document, kTagFont), kTagChars);
  if (chars == kNullObject || DictGetCount(chars) == 0) return;
  uint32_t key = 0, value = 0;
  DictElement(chars, DictGetCount(chars) / 2, &key, &value);
  XformRecord move{};
  XformSetTranslate(move, 25 << 16, 0);
  Send(static_cast<ObjRef>(value), kMsgTransform, &move);
  CharMakeDirty(static_cast<ObjRef>(value), true);
}

// With QUILL_OPEN_KEEP set, the opened document and the picture of its painted window are
// written into that folder, named by the font file, and the document once more after one of
// its characters was edited (<font>.edited.qlm).
void KeepFirstOpen(ObjRef window, const char* path) {
  const char* keep = std::getenv("QUILL_OPEN_KEEP");
  if (keep == nullptr) return;
  const std::filesystem::path stem = std::filesystem::path(keep) / std::filesystem::path(path).filename();
  std::filesystem::create_directories(keep);
  const ObjRef document = app::documents::DocumentOfWindow(window);
  TryWithFrame([&] { QlmDocSave(document, stem.string() + ".qlm"); }, [](int16_t, int32_t) {});
  winapi::headless::SaveWindowPng(ui::framework::WindowHandleOf(window), stem.string() + ".png");
  TryWithFrame(
      [&] {
        EditOneCharacter(document);
        QlmDocSave(document, stem.string() + ".edited.qlm");
      },
      [](int16_t, int32_t) {});
}

void CloseWindow(ObjRef window) {
  // A font read from a font file is a new, unsaved document: closed without the save alert.
  DocMakeDirty(app::documents::DocumentOfWindow(window), false);
  TryWithFrame([&] { app::documents::CloseDocumentWindow(window); }, [](int16_t, int32_t) {});
  winapi::headless::RunUntilIdle();
}

void FirstPaint(benchmark::State& state, const char* path) {
  if (!Started()) {
    state.SkipWithError("start-up failed (is the program's data folder beside the binary?)");
    return;
  }
  double afterFirst = 0;
  const size_t handlesBefore = LiveHandleCount(), bytesBefore = LiveBlockBytes();
  size_t handles = 0, bytes = 0;
  double firstFaults = -1;
  for (auto _ : state) {
    std::string failure;
    const double faultsBefore = firstFaults < 0 ? PageFaults() : 0;
    const ObjRef window = OpenAndPaint(path, &failure);
    if (window == kNullObject) {
      state.SkipWithError(("the font did not open: failure " + failure).c_str());
      return;
    }
    state.PauseTiming();
    if (afterFirst == 0) {
      firstFaults = PageFaults() - faultsBefore;
      afterFirst = ResidentMegabytes();
      handles = LiveHandleCount() - handlesBefore;
      bytes = LiveBlockBytes() - bytesBefore;
      KeepFirstOpen(window, path);
    }
    CloseWindow(window);
    state.ResumeTiming();
  }
  state.counters["rss_mb"] = afterFirst;
  state.counters["rss_growth_mb"] = afterFirst - g_startedResident;
  state.counters["handles"] = static_cast<double>(handles);
  state.counters["block_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["first_faults"] = firstFaults;
}

// FirstPaint once: alone in its process, the first open with the costs only it pays.
void FirstOpen(benchmark::State& state, const char* path) { FirstPaint(state, path); }

// The editor started and the font opened in its window for a run that times work on it; none
// (the run skipped, saying why) when either failed.
ObjRef OpenForTheRun(benchmark::State& state, const char* path) {
  if (!Started()) {
    state.SkipWithError("start-up failed (is the program's data folder beside the binary?)");
    return kNullObject;
  }
  std::string failure;
  const ObjRef window = OpenAndPaint(path, &failure);
  if (window == kNullObject) state.SkipWithError(("the font did not open: failure " + failure).c_str());
  return window;
}

void Save(benchmark::State& state, const char* path) {
  const ObjRef window = OpenForTheRun(state, path);
  if (window == kNullObject) return;
  const ObjRef document = app::documents::DocumentOfWindow(window);
  const std::string target = (std::filesystem::temp_directory_path() / "quill_save_bench.qlm").string();
  for (auto _ : state) {
    if (!TryWithFrame([&] { QlmDocSave(document, target); }, [](int16_t, int32_t) {})) {
      state.SkipWithError("the document was not saved");
      break;
    }
  }
  std::error_code ignored;
  state.counters["qlm_kb"] = static_cast<double>(std::filesystem::file_size(target, ignored)) / 1024.0;
  std::filesystem::remove(target, ignored);
  CloseWindow(window);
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
BENCHMARK_CAPTURE(FirstPaint, dejavusans_ttf, kLargeTrueTypeFont)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FirstPaint, nimbussans_pfb, kType1Font)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FirstOpen, nimbussans_pfb, kType1Font)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Save, texgyreheros_otf, kOpenTypeFont)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Save, dejavusans_ttf, kLargeTrueTypeFont)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime();

// A format of the generate dialog: its platform and format entries and the extension of the
// font file both programs write.
struct GeneratedFormat {
  int16_t platform, format;
  const char* extension;
};
constexpr GeneratedFormat kOpenTypePS{generate::kPlatformCrossEntry, 1, ".otf"};
constexpr GeneratedFormat kTrueType{generate::kPlatformCrossEntry, 2, ".ttf"};
constexpr GeneratedFormat kWindowsType1{generate::kPlatformWindowsEntry, 3, ".pfb"};

// The bitmap strikes generated as BDF files, in pixels per em: 12 and 24, or the sizes
// QUILL_GENERATE_BDF_SIZES lists ("9,12,17"), as the bitmap dialogs and FontForge take them.
std::string BitmapSizesText() {
  const char* listed = std::getenv("QUILL_GENERATE_BDF_SIZES");
  return listed != nullptr && *listed != '\0' ? listed : "12,24";
}
std::vector<int16_t> BitmapSizes(const std::string& text) {
  std::vector<int16_t> sizes;
  for (const char* at = text.c_str(); *at != '\0';) {
    char* end = nullptr;
    sizes.push_back(static_cast<int16_t>(std::strtol(at, &end, 10)));
    at = *end == ',' ? end + 1 : end + std::strlen(end);
  }
  return sizes;
}

// One round of generating the opened font into the folder: false when a file was not written
// (a failure raised says so too).
using GenerationRound = std::function<bool(ObjRef font, const std::string& folder)>;

// The timing the Generate runs share: the font opened, `round` run once and then twice more
// into a fresh folder (the best wall time kept), the bytes of the files of the extension
// written, and FontForge's time for the same work with the script's `fontforge_arguments`.
void TimeGeneration(benchmark::State& state, const char* path, const char* extension,
                    const std::string& fontforge_arguments, const GenerationRound& round) {
  const ObjRef window = OpenForTheRun(state, path);
  if (window == kNullObject) return;
  const ObjRef font = TagObject(app::documents::DocumentOfWindow(window), kTagFont);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quill-generate-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  bool generated = true;
  const auto once = [&] {
    bool written = false;
    generated = generated && TryWithFrame([&] { written = round(font, folder.string()); }, [](int16_t, int32_t) {}) &&
                written;
  };
  // The first round is the document's first generation: it alone calculates the characters'
  // hints when the font's hinting options ask for calculated stems.
  double ours = 0, first = 0;
  for (auto _ : state) {
    first = bench::BestSeconds(once, 1, bench::WallSeconds);
    ours = std::min(first, bench::BestSeconds(once, 2, bench::WallSeconds));
  }
  std::uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))  // Windows names may be upper case
    if (strcasecmp(entry.path().extension().c_str(), extension) == 0) bytes += entry.file_size();
  std::error_code ignored;
  if (const char* keep = std::getenv("QUILL_GENERATE_KEEP"))
    std::filesystem::copy(folder, keep, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ignored);
  std::filesystem::remove_all(folder, ignored);
  CloseWindow(window);
  if (!generated || bytes == 0) {
    state.SkipWithError("the font was not generated");
    return;
  }
  state.counters["ours_ms"] = ours * 1000;
  state.counters["first_ms"] = first * 1000;
  state.counters["kb"] = static_cast<double>(bytes) / 1024.0;
  const double fontforge = bench::ScriptSeconds(QUILL_GENERATE_FONTFORGE_SCRIPT, "3 " + fontforge_arguments + " " + path);
  if (fontforge > 0) {
    state.counters["fontforge_ms"] = fontforge * 1000;
    state.counters["x_FontForge"] = fontforge / ours;
  }
}

void Generate(benchmark::State& state, const char* path, GeneratedFormat format) {
  generate::GenerateFontsOptions options;
  generate::ResetGenerateFontsOptions(options);
  options.platform = format.platform;
  options.format = format.format;
  options.pfm = options.afm = options.inf = 0;  // the font file alone, as FontForge writes it
  options.overwrite = 1;
  generate::GenerationRun& run = generate::CurrentGenerationRun();
  run.options = &options;
  TimeGeneration(state, path, format.extension, format.extension,
                 [&](ObjRef font, const std::string& folder) {
                   // The writers name their files by the stored choice, whose preference exists
                   // only once the program has started (the font opened): stored here, not before
                   // the first open.
                   generate::StoreGenerateOptions(options);
                   run.font = font;
                   run.output_folder = folder;
                   FontAutocalcDimensions(font);
                   generate::GenerateSideFiles(font, options);
                   return true;
                 });
  generate::EndGenerationRun();
}

// The bitmap strikes of the sizes rendered again from the outlines for every character
// (Recalculate Bitmaps, all of them, keeping the glyph shapes), then each strike written as
// File > Export > BDF writes the size chosen in its dialog.
void GenerateBDF(benchmark::State& state, const char* path) {
  const std::string stem = std::filesystem::path(path).stem().string();
  const std::string sizes = BitmapSizesText();
  TimeGeneration(state, path, ".bdf", ".bdf --sizes=" + sizes,
                 [&](ObjRef font, const std::string& folder) {
                   app::outline::RecalcBitmapsRun(font, app::outline::RecalcChoices{}, sizes);
                   bool written = true;
                   for (int16_t size : BitmapSizes(sizes)) {
                     const std::filesystem::path file = std::filesystem::path(folder) / (stem + std::to_string(size) + ".bdf");
                     written = written && fontio::WriteBdfExport(font, file.string(), size) == fontlib::kBDFWritten;
                   }
                   return written;
                 });
}
BENCHMARK_CAPTURE(Generate, texgyreheros_otf/otf, kOpenTypeFont, kOpenTypePS)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, texgyreheros_otf/ttf, kOpenTypeFont, kTrueType)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, texgyreheros_otf/pfb, kOpenTypeFont, kWindowsType1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, dejavusans_ttf/otf, kLargeTrueTypeFont, kOpenTypePS)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, dejavusans_ttf/ttf, kLargeTrueTypeFont, kTrueType)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, dejavusans_ttf/pfb, kLargeTrueTypeFont, kWindowsType1)->Iterations(1)->Unit(benchmark::kMillisecond);
// The BDF runs are named as the dialog's formats are: Generate/<font>/bdf.
const bool g_bdfRuns = [] {
  for (const auto& [name, path] : {std::pair{"Generate/texgyreheros_otf/bdf", kOpenTypeFont},
                                   std::pair{"Generate/dejavusans_ttf/bdf", kLargeTrueTypeFont}}) {
    benchmark::RegisterBenchmark(name, GenerateBDF, path)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// The fonts QUILL_OPEN_FONTS names, each opened as FirstPaint opens its fonts, generated
// as OpenType PS and TrueType as Generate generates them and as BDF strikes as GenerateBDF does.
const bool g_listedFonts = [] {
  static std::vector<std::string> paths;
  const char* listed = std::getenv("QUILL_OPEN_FONTS");
  for (std::string_view rest = listed != nullptr ? listed : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    paths.emplace_back(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const std::string file = std::filesystem::path(path).filename().string();
    benchmark::RegisterBenchmark(("FirstPaint/" + file).c_str(), FirstPaint, path.c_str())
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->MeasureProcessCPUTime();
    for (const GeneratedFormat& format : {kOpenTypePS, kTrueType}) {
      benchmark::RegisterBenchmark(("Generate/" + file + "/" + (format.extension + 1)).c_str(), Generate,
                                   path.c_str(), format)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("Generate/" + file + "/bdf").c_str(), GenerateBDF, path.c_str())
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
