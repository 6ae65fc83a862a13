// DejaVu Sans' layout turned into feature blocks with their text (the step every open of a
// font with layout runs), beside the whole open of the font by the library and feaLib's
// parse of the text written, in processor time on one core (run it under taskset). The
// counter blocks_per_open is the share of the open the blocks take; the goal is 0.10 or less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/library_context.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_data.h"
#include "sfnt/table_directory.h"

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const std::vector<uint8_t>& FontBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(kDejaVu, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

std::span<const uint8_t> Table(const char* tag) {
  const sfnt::TableDirectory directory = sfnt::ReadTableDirectory(FontBytes());
  const uint32_t wanted = static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 |
                          static_cast<uint8_t>(tag[1]) << 16 | static_cast<uint8_t>(tag[2]) << 8 |
                          static_cast<uint8_t>(tag[3]);
  const sfnt::DirectoryEntry* entry = directory.Find(wanted);
  if (entry == nullptr || !entry->inBounds) return {};
  return {FontBytes().data() + entry->offset, entry->length};
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Work>
double BestSeconds(Work&& work, int rounds) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    const double start = CpuSeconds();
    work();
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

void OpenDejaVu() {
  auto font = std::make_unique<fontlib::FONT>(1);
  auto layout = std::make_unique<fontlib::layout::OT_DATA>();
  fontlib::OTF_READER reader(layout.get());
  benchmark::DoNotOptimize(reader.ReadFont(FontBytes(), font.get(), nullptr, fontlib::kLibraryImportFlags));
}

void DejaVuLayoutIntoFeatureBlocks(benchmark::State& state) {
  fontlib::InitLibrary(nullptr);
  auto font = std::make_unique<fontlib::FONT>(1);
  {
    fontlib::OTF_READER reader(nullptr);
    reader.ReadFont(FontBytes(), font.get(), nullptr, fontlib::kLibraryImportFlags);
  }
  // The layout as the open reads it, kept whole (the open drops it again for a font with a
  // 'kern' table, after the blocks would have been built).
  fontlib::layout::OT_DATA layout;
  layout.ReadTable(fontlib::layout::kTableGpos, Table("GPOS"), font.get());
  layout.ReadTable(fontlib::layout::kTableGsub, Table("GSUB"), font.get());
  layout.NameClasses();
  auto build = [&] {
    layout.ClassText().clear();
    layout.LanguageSystemText().clear();
    layout.BuildFeatureBlocks(true);
  };
  for (auto _ : state) build();
  const double blocks = BestSeconds(build, 5);
  const double open = BestSeconds(OpenDejaVu, 5);

  std::string text;
  fontlib::layout::WriteLanguageSystems(text, layout);
  layout.WriteFeaturesExcept(text, "");
  const std::string path = "/tmp/quill-bench-dejavu.fea";
  std::ofstream(path, std::ios::binary) << text;
  double feaLib = 0;
  const std::string command = std::string("/usr/bin/python3 ") + QUILL_FEALIB_PARSE_SCRIPT + " " + path;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &feaLib) != 1) feaLib = 0;
    ::pclose(pipe);
  }
  std::remove(path.c_str());
  state.counters["blocks_ms"] = blocks * 1000;
  state.counters["open_ms"] = open * 1000;
  state.counters["blocks_per_open"] = blocks / open;
  state.counters["text_kb"] = static_cast<double>(text.size()) / 1024;
  if (feaLib > 0) state.counters["feaLib_parse_ms"] = feaLib * 1000;
}
BENCHMARK(DejaVuLayoutIntoFeatureBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
