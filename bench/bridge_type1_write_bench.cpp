// Writing every URW base 35 Type 1 font as a PFB from its document: the fonts are opened into
// documents beforehand (through the library, as the editor opens them); each round sends every
// document font to a library font and writes it with the library's Type 1 generation, the
// road of the generate dialog's Windows Type 1. FontForge's generate() of the same fonts
// (opened beforehand) is measured in the same run. The counter x_FontForge is its processor
// time over ours: above 1, we are faster. Run it on one core (taskset) so that both are
// measured alike.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/fontlib_bench_fonts.h"
#include "bridge/document_sender.h"
#include "bridge/library_open.h"
#include "bridge/library_write_reports.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_write.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/encoding_loader.h"
#include "model/hints/hints.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/xform.h"

namespace {

const char kFolder[] = "/usr/share/fonts/type1/urw-base35";

// The object runtime and the library as the program sets them up, then every font opened.
const std::vector<ObjRef>& Fonts() {
  static const std::vector<ObjRef> fonts = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();
    bitmaps::RegisterBitmapClasses();
    InternTagNames();
    SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; },
                        []() -> int16_t { return 0; }});
    LoadEncodingLists();
    fontlib::InstallLibraryGenerators();
    bridge::InstallLibraryWriteReports();
    std::vector<ObjRef> out;
    // The library knows a font file by its extension: each is opened from a copy named with
    // the extension of its kind (".pfb" for the binary Type 1 files).
    const auto open = [&](const std::string& path, const std::string& extension) {
      const std::filesystem::path copy = std::filesystem::temp_directory_path() / ("quill-type1-bench-source" + extension);
      std::error_code error;
      std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
      int32_t status = 1;
      const ObjRef list = error ? kNullObject : bridge::OpenFontThroughLibrary(copy.c_str(), &status, 0);
      if (status == 0 && list != kNullObject && ArrayGetCount(list) == 1) out.push_back(OidArrayGet(list, 0));
      std::filesystem::remove(copy, error);
    };
    for (const bench::FontFile& f : bench::LoadFontFiles(kFolder, ".t1")) open(f.path, ".pfb");
    // More fonts to compare across builds, after the URW ones (QUILL_TYPE1_WRITE_EXTRA: paths
    // joined by ':'), each opened by its own extension.
    const char* extra = std::getenv("QUILL_TYPE1_WRITE_EXTRA");
    for (std::string_view rest = extra != nullptr ? extra : ""; !rest.empty();) {
      const size_t colon = rest.find(':');
      const std::string path(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      if (!path.empty()) open(path, std::filesystem::path(path).extension().string());
    }
    return out;
  }();
  return fonts;
}

// Document font i sent and written to `path` in the Type 1 form `kind` with its hints and no
// side files, as FontForge's generate() writes it; false when it was not written.
bool WriteFromDocument(size_t i, const std::string& path, int32_t kind) {
  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  settings.encodingRange = 1;
  settings.twoSpecialGlyphs = 1;
  settings.noSmoothFlags = 1;
  const std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(Fonts()[i], &settings));
  if (transfer == nullptr) return false;
  fontlib::ExportOptions options;
  fontlib::ClearExportOptions(&options);
  options.type1Hints = 1;
  options.type1NoPfmInf = 1;
  options.type1WriteAfm = 0;
  return fontlib::WriteFontFile(nullptr, path.c_str(), kind, nullptr, transfer.get(), &options) == 0;
}

// Every document font written as a PFB; the bytes written.
int64_t WriteAllFromDocuments() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  int64_t bytes = 0;
  for (size_t i = 0; i < Fonts().size(); ++i) {
    const std::string path = (folder / ("quill-type1-bench-" + std::to_string(i) + ".pfb")).string();
    if (!WriteFromDocument(i, path, fontlib::kWriteKindType1Binary)) continue;
    std::error_code error;
    bytes += static_cast<int64_t>(std::filesystem::file_size(path, error));
    std::filesystem::remove(path, error);
  }
  return bytes;
}

// With QUILL_TYPE1_WRITE_KEEP naming a folder, every font is written there once as PFB and as
// PFA (<index>.pfb, <index>.pfa), to compare the bytes of two builds.
void KeepEveryFont() {
  const char* keep = std::getenv("QUILL_TYPE1_WRITE_KEEP");
  if (keep == nullptr || *keep == 0) return;
  const std::filesystem::path folder = keep;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (size_t i = 0; i < Fonts().size(); ++i) {
    WriteFromDocument(i, (folder / (std::to_string(i) + ".pfb")).string(), fontlib::kWriteKindType1Binary);
    WriteFromDocument(i, (folder / (std::to_string(i) + ".pfa")).string(), fontlib::kWriteKindType1Ascii);
  }
}

void WriteEveryUrwFontAsPfbFromItsDocument(benchmark::State& state) {
  KeepEveryFont();
  int64_t bytes = 0;
  for (auto _ : state) bytes = WriteAllFromDocuments();
  state.SetBytesProcessed(state.iterations() * bytes);
  const double ours = bench::BestSeconds(WriteAllFromDocuments, 3);
  const double fontForge = bench::ScriptSeconds(QUILL_TYPE1_WRITE_FONTFORGE_SCRIPT, "3");
  state.counters["fonts"] = static_cast<double>(Fonts().size());
  state.counters["ours_ms"] = ours * 1000;
  if (fontForge > 0) {
    state.counters["fontforge_ms"] = fontForge * 1000;
    state.counters["x_FontForge"] = fontForge / ours;
  }
}
BENCHMARK(WriteEveryUrwFontAsPfbFromItsDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
