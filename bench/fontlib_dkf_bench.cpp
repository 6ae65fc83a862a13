// Every TeX Gyre OpenType font, read once by the library, then written as a DKF file and read
// back from it, against FontForge saving the same fonts as .sfd files and opening them again
// in the same run. The counter x_FontForge is its time over ours: above 1, we are faster. Run
// it on one core (taskset) so that both are measured alike.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/fontlib_bench_fonts.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/otf_reader.h"

namespace {

const char kFolder[] = "/usr/share/texmf/fonts/opentype/public/tex-gyre";

std::vector<std::unique_ptr<fontlib::FONT>>& Fonts() {
  static std::vector<std::unique_ptr<fontlib::FONT>> fonts = [] {
    std::vector<std::unique_ptr<fontlib::FONT>> out;
    for (const bench::FontFile& f : bench::LoadFontFiles(kFolder, ".otf")) {
      auto font = std::make_unique<fontlib::FONT>(1);
      if (fontlib::OTF_READER().ReadFont(f.bytes, font.get(), nullptr, fontlib::kLibraryImportFlags) == 0) {
        out.push_back(std::move(font));
      }
    }
    return out;
  }();
  return fonts;
}

// Writes every font to a file and reads it back; the glyphs read.
int64_t WriteAndReadAll() {
  const std::string folder = std::filesystem::temp_directory_path().string();
  int64_t glyphs = 0;
  for (size_t i = 0; i < Fonts().size(); ++i) {
    const std::string path = folder + "/quill-dkf-bench-" + std::to_string(i) + ".dkf";
    if (fontlib::WriteDkfFile(Fonts()[i].get(), path) != 0) continue;
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(path, &bytes)) continue;
    fontlib::FONT again(1);
    if (fontlib::ReadDkfFile(bytes, 1, &again, path, nullptr)) glyphs += again.GlyphCount();
    std::filesystem::remove(path);
  }
  return glyphs;
}

void WriteAndReadEveryTexGyreFontAsDkf(benchmark::State& state) {
  int64_t glyphs = 0;
  for (auto _ : state) glyphs = WriteAndReadAll();
  const double ours = bench::BestSeconds(WriteAndReadAll, 3);
  const double fontForge = bench::ScriptSeconds(QUILL_DKF_SFD_SCRIPT, "2");
  state.counters["fonts"] = static_cast<double>(Fonts().size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["ours_ms"] = ours * 1000;
  if (fontForge > 0) state.counters["x_FontForge"] = fontForge / ours;
}
BENCHMARK(WriteAndReadEveryTexGyreFontAsDkf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
