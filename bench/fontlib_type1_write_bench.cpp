// Writing every URW base 35 Type 1 font as a PFB from the library's fonts (read beforehand),
// with FontForge's generate() of the same fonts (opened beforehand) measured in the same run.
// The counter x_FontForge is its processor time over ours: above 1, we are faster. Run it on
// one core (taskset) so that both are measured alike.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/fontlib_bench_fonts.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/formats/t1_writer.h"

namespace {

const std::vector<std::unique_ptr<fontlib::FONT>>& Fonts() {
  static const std::vector<std::unique_ptr<fontlib::FONT>> fonts = [] {
    std::vector<std::unique_ptr<fontlib::FONT>> out;
    for (const bench::FontFile& f : bench::LoadFontFiles("/usr/share/fonts/type1/urw-base35", ".t1")) {
      fontlib::T1_PARSER parser(f.bytes);
      fontlib::FONT* font = nullptr;
      fontlib::Type1Reader::ImportFont(&parser, &font, nullptr);
      if (font != nullptr) out.emplace_back(font);
    }
    return out;
  }();
  return fonts;
}

// Every font written as a PFB (in memory, as the file would hold it); the bytes written.
int64_t WriteAllOurs() {
  int64_t bytes = 0;
  for (const auto& font : Fonts()) {
    fontlib::T1ESTREAM writer("unused.pfb", 0);
    writer.Generate(font.get(), 0x400 | 0x20 | 0x2, nullptr, nullptr, nullptr);
    bytes += static_cast<int64_t>(writer.Bytes().size());
  }
  return bytes;
}

void WriteEveryUrwFontAsPfb(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) bytes = WriteAllOurs();
  state.SetBytesProcessed(state.iterations() * bytes);
  const double ours = bench::BestSeconds(WriteAllOurs, 3);
  const double fontForge = bench::ScriptSeconds(QUILL_TYPE1_WRITE_FONTFORGE_SCRIPT, "3");
  state.counters["fonts"] = static_cast<double>(Fonts().size());
  state.counters["ours_ms"] = ours * 1000;
  if (fontForge > 0) {
    state.counters["fontforge_ms"] = fontForge * 1000;
    state.counters["x_FontForge"] = fontForge / ours;
  }
}
BENCHMARK(WriteEveryUrwFontAsPfb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
