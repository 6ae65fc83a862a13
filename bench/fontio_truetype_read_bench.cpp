// The program's own TrueType reader: DejaVu Sans (6,253 glyphs) read from memory into a new
// document font, with its characters, names and kerning; the font is freed outside the timing,
// as the reference closes its font outside its own. The reference is FontForge's scripted
// open() of the same file, bench/app_main_road_fontforge.py with the font named; the goal is
// to be at least as fast on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/fontio/truetype_font_read.h"
#include "bytes/whole_file.h"
#include "model/document/encoding_loader.h"
#include "model/hints/hints.h"
#include "model/truetype/glyph_objects.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/preferences.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void ReadTrueTypeFont(benchmark::State& state) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(kDejaVuSans, &file)) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  for (auto _ : state) {
    const ObjRef font = fontio::TrueTypeFontRead(file, {});
    benchmark::DoNotOptimize(font);
    state.PauseTiming();
    Release(font);
    state.ResumeTiming();
  }
}
BENCHMARK(ReadTrueTypeFont)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterStreamClasses();
  RegisterHintClasses();
  RegisterPostScriptClasses();
  RegisterGlyphClasses();
  InternTagNames();
  SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
  LoadEncodingLists();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
