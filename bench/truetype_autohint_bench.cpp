// DejaVuSans read once into a library FONT and generated as a TrueType font in memory,
// autohinted by the library (stem hints, the TrueType autohinter and compiled glyph programs),
// beside ttfautohint hinting the same font file in the same run (its processor time as a child
// process, reading and writing its files included). The counter x_ttfautohint is its time over
// ours (above 1, we are faster). Run it on one core (taskset) so that both are measured alike.
//
// The two hinted fonts are then rendered by FreeType (grey, its own autohinter off) at 9 to
// 16 pixels per em, with interpreter 35 (both directions) and 40 (vertical only): the counters
// partial_* give the share of a sample of glyphs' inked pixels that are only partly covered.
// Stems of whole pixels leave few of them, so lower is crisper; "unhinted" is the same glyphs
// rendered without hinting, for scale.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/ttf_file.h"
#include "truetype/tt_writer.h"

namespace {

const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSample[] = "HOnmieoaEl";

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ttfautohint's best round over the font, its output left in `out`; 0 when it could not run.
double TtfautohintSeconds(const std::string& out, int rounds) {
  double best = 0;
  const std::string command = std::string("ttfautohint ") + kFont + " " + out + " 2>/dev/null";
  for (int i = 0; i < rounds; ++i) {
    const double start = ChildrenSeconds();
    if (std::system(command.c_str()) != 0) return 0;
    const double spent = ChildrenSeconds() - start;
    best = best == 0 ? spent : std::min(best, spent);
  }
  return best;
}

// The share of the sample's inked pixels that are partly covered, over 9-16 ppem, with the
// interpreter version given (0: no hinting); -1 when FreeType cannot read the font.
double PartialShare(const std::vector<uint8_t>& font, FT_UInt interpreter) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return -1;
  if (interpreter != 0) FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return -1;
  }
  const FT_Int32 load = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | FT_LOAD_TARGET_NORMAL |
                        (interpreter == 0 ? FT_LOAD_NO_HINTING : 0);
  int64_t partial = 0, inked = 0;
  for (FT_UInt ppem = 9; ppem <= 16; ++ppem) {
    FT_Set_Pixel_Sizes(face, 0, ppem);
    for (const char* c = kSample; *c != 0; ++c) {
      if (FT_Load_Char(face, static_cast<FT_ULong>(*c), load) != 0) continue;
      const FT_Bitmap& b = face->glyph->bitmap;
      for (unsigned row = 0; row < b.rows; ++row) {
        for (unsigned column = 0; column < b.width; ++column) {
          const uint8_t level = b.buffer[static_cast<int64_t>(row) * b.pitch + column];
          if (level == 0) continue;
          ++inked;
          if (level < 255) ++partial;
        }
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return inked > 0 ? static_cast<double>(partial) / static_cast<double>(inked) : -1;
}

void AutohintDejaVuSans(benchmark::State& state) {
  fontlib::CreateLibraryOptions();
  std::vector<uint8_t> bytes;
  bytes::ReadWholeFile(kFont, &bytes);
  fontlib::TrueTypeReader reader(bytes, 0);
  fontlib::FONT* read = nullptr;
  if (reader.ReadFont(&read, nullptr, 0) != 0) {
    state.SkipWithError("DejaVuSans could not be read");
    return;
  }
  std::unique_ptr<fontlib::FONT> font(read);
  const uint32_t flags = truetype::kTTWUnicodeGlyphs | truetype::kTTWKeepLayoutTables | truetype::kTTWHinting |
                         truetype::kTTWAutohint;
  std::string messages;
  truetype::SetWriterMessageStream(&messages);
  double best = 1e30;
  std::vector<uint8_t> ours;
  for (auto _ : state) {
    const double start = bench::CpuSeconds();
    truetype::TTF_FILE_RAM out(1 << 20);
    out.SetGrowthStep(1 << 20);
    truetype::TTF_WRITER writer(&out);
    benchmark::DoNotOptimize(writer.Generate(font.get(), nullptr, flags));
    best = std::min(best, bench::CpuSeconds() - start);
    const std::span<const uint8_t> written = out.Contiguous();
    ours.assign(written.begin(), written.end());
  }
  truetype::SetWriterMessageStream(nullptr);
  state.counters["glyphs"] = font->GlyphCount();
  state.counters["ours_ms"] = best * 1000;

  const std::string theirsPath = "/tmp/quill_bench_ttfautohint_" + std::to_string(getpid()) + ".ttf";
  const double theirsSeconds = TtfautohintSeconds(theirsPath, 3);
  std::vector<uint8_t> theirs;
  if (theirsSeconds > 0) {
    state.counters["ttfautohint_ms"] = theirsSeconds * 1000;
    state.counters["x_ttfautohint"] = theirsSeconds / best;
    bytes::ReadWholeFile(theirsPath, &theirs);
  }
  std::remove(theirsPath.c_str());
  state.counters["partial_unhinted"] = PartialShare(ours, 0);
  state.counters["partial_v35_ours"] = PartialShare(ours, 35);
  state.counters["partial_v40_ours"] = PartialShare(ours, 40);
  if (!theirs.empty()) {
    state.counters["partial_v35_ttfautohint"] = PartialShare(theirs, 35);
    state.counters["partial_v40_ttfautohint"] = PartialShare(theirs, 40);
  }
}
BENCHMARK(AutohintDejaVuSans)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
