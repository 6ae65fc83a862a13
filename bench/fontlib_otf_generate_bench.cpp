// Generating OpenType (CFF) fonts through the font development kit: NimbusSans-Regular (read
// from Type 1) and TeX Gyre Heros (read from OpenType), each beside the bare kit compiling the
// Type 1 font our writer makes for it and FontForge's generate() of the same source. The
// counter steps_pct is what our steps add to the kit's own time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_timing.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/otf_generation.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/library_options.h"

namespace {

namespace fs = std::filesystem;

class FontHolder : public fontlib::zt2qlm_transfer {
 public:
  explicit FontHolder(fontlib::FONT* font) : font_(font) {}
  fontlib::FONT* GetFont() override { return font_; }

 private:
  fontlib::FONT* font_;
};

std::unique_ptr<fontlib::FONT> Read(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!bytes::ReadWholeFile(path, &bytes)) return nullptr;
  fontlib::FONT* font = nullptr;
  if (path.ends_with(".t1")) {
    fontlib::T1_PARSER parser(bytes);
    fontlib::Type1Reader::ImportFont(&parser, &font, nullptr);
    return std::unique_ptr<fontlib::FONT>(font);
  }
  fontlib::CreateLibraryOptions();
  auto otf = std::make_unique<fontlib::FONT>(1);
  fontlib::OTF_READER reader;
  if (reader.ReadFont(bytes, otf.get(), nullptr, fontlib::kLibraryImportFlags & ~0x280u) != 0) return nullptr;
  return otf;
}

double FontForgeSeconds(const std::string& source) {
  return bench::ScriptSeconds(QUILL_OTF_GENERATE_FONTFORGE_SCRIPT, "3 " + source);
}

void Generate(benchmark::State& state, const std::string& source) {
  std::optional<std::string> kit = fontlib::LocateKit();
  std::unique_ptr<fontlib::FONT> font = Read(source);
  if (!kit || font == nullptr) {
    state.SkipWithError("the kit or the font is missing");
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("quill-otf-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string output = (folder / "out.otf").string();
  fontlib::ExportOptions options;
  fontlib::ClearExportOptions(&options);
  options.kernTable = 0;
  auto ours = [&] {
    FontHolder transfer(font.get());
    return fontlib::GenerateOpenTypeFont(output.c_str(), nullptr, &transfer, &options);
  };
  for (auto _ : state) benchmark::DoNotOptimize(ours());
  // The bare kit compiles the Type 1 font our writer makes, subroutinized as ours is.
  const std::string type1 = (folder / "bare.pfb").string(), bare = (folder / "bare.otf").string();
  {
    fontlib::T1ESTREAM writer(type1, 0);
    writer.Generate(font.get(), 0x598 | 0x400, nullptr, nullptr, nullptr);
    writer.Close();
  }
  auto kitAlone = [&] {
    std::error_code ec;
    fs::remove(bare, ec);
    fs::remove(folder / "bare.log", ec);
    return fontlib::RunProgram(*kit, {"-f", type1, "-o", bare, "-S"}, (folder / "bare.log").string());
  };
  // FontForge's script reports wall time, so ours and the bare kit are timed so too.
  const double ourSeconds = bench::BestSeconds(ours, 3, bench::WallSeconds);
  const double kitSeconds = bench::BestSeconds(kitAlone, 3, bench::WallSeconds);
  const double fontForge = FontForgeSeconds(source);
  state.counters["ours_ms"] = ourSeconds * 1000;
  state.counters["kit_ms"] = kitSeconds * 1000;
  state.counters["steps_pct"] = (ourSeconds / kitSeconds - 1) * 100;
  if (fontForge > 0) {
    state.counters["fontforge_ms"] = fontForge * 1000;
    state.counters["x_FontForge"] = fontForge / ourSeconds;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

void GenerateNimbusSans(benchmark::State& state) {
  Generate(state, "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
}
void GenerateTexGyreHeros(benchmark::State& state) {
  Generate(state, "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf");
}
BENCHMARK(GenerateNimbusSans)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(GenerateTexGyreHeros)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
