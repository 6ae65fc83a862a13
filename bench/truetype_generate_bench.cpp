// DejaVuSans read once into a library FONT, then generated as a TrueType font in memory:
// argument 0 without hinting (the glyphs converted from their outlines), 1 with the font's
// own programs and instructions kept (autohinting has its own benchmark beside ttfautohint,
// truetype_autohint_bench). FontForge's generate() of the same font opened once is
// timed in the same run; the counter x_FontForge is its time over ours (above 1, we are
// faster). Run it on one core (taskset) so that both are measured alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/ttf_file.h"
#include "truetype/tt_writer.h"

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// FontForge's best rounds, without and with instructions; zeros when it could not run.
std::pair<double, double> FontForgeSeconds(int rounds) {
  const std::string command =
      std::string("/usr/bin/python3 ") + QUILL_TT_GENERATE_SCRIPT + " " + kFont + " " + std::to_string(rounds);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {0, 0};
  double plain = 0, hinted = 0;
  if (std::fscanf(pipe, "%lf %lf", &plain, &hinted) != 2) plain = hinted = 0;
  ::pclose(pipe);
  return {plain, hinted};
}

void GenerateDejaVuSans(benchmark::State& state) {
  const bool hinted = state.range(0) == 1;
  fontlib::CreateLibraryOptions();
  std::vector<uint8_t> bytes;
  bytes::ReadWholeFile(kFont, &bytes);
  fontlib::TrueTypeReader reader(bytes, 0);
  fontlib::FONT* read = nullptr;
  if (reader.ReadFont(&read, nullptr, hinted ? fontlib::kTTKeepData : 0) != 0) {
    state.SkipWithError("DejaVuSans could not be read");
    return;
  }
  std::unique_ptr<fontlib::FONT> font(read);
  const uint32_t flags = truetype::kTTWUnicodeGlyphs | truetype::kTTWKeepLayoutTables |
                         (hinted ? truetype::kTTWHinting | truetype::kTTWStoredTrueType : 0);
  std::string messages;
  truetype::SetWriterMessageStream(&messages);
  double best = 1e30;
  int64_t written = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    truetype::TTF_FILE_RAM out(1 << 20);
    out.SetGrowthStep(1 << 20);
    truetype::TTF_WRITER writer(&out);
    benchmark::DoNotOptimize(writer.Generate(font.get(), nullptr, flags));
    written = out.GetLength();
    best = std::min(best, CpuSeconds() - start);
  }
  truetype::SetWriterMessageStream(nullptr);
  const auto [plainFontForge, hintedFontForge] = FontForgeSeconds(3);
  const double other = hinted ? hintedFontForge : plainFontForge;
  state.counters["glyphs"] = font->GlyphCount();
  state.counters["bytes"] = static_cast<double>(written);
  state.counters["ours_ms"] = best * 1000;
  if (other > 0) state.counters["x_FontForge"] = other / best;
}
BENCHMARK(GenerateDejaVuSans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
