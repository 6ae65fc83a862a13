// The Remove overlap command over every glyph of a Type 1 font and of DejaVuSans: for each
// glyph the character's command is made (the outline copied, merged by the curve engine and
// cleaned up) and performed, as the Element menu does it, reported as glyphs per second.
// bench/geometry_fontforge_overlap.py with the same font files times FontForge's
// removeOverlap() on the same glyphs (its "alone" line).
#include <benchmark/benchmark.h>

#include <vector>

#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/edit/whole_path_commands.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/edit/edit_classes.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

struct Font {
  const char* name;
  const char* path;
};

constexpr Font kFonts[] = {
    {"NimbusSansType1", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
};

void SetUpModel() {
  static bool done = false;
  if (done) return;
  RegisterEditRoadClasses();
  done = true;
}

void RemoveOverlapCommand(benchmark::State& state, const Font& font) {
  SetUpModel();
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font.path);
  if (glyphs.empty()) {
    state.SkipWithError("cannot read the font");
    return;
  }
  const ObjRef doc_font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef manager = NewQlmDocMan(kClassQlmDocMan, kNullObject);
  const std::vector<ObjRef> characters = CharactersOfGlyphs(doc_font, glyphs);
  int64_t done = 0;
  for (auto _ : state) {
    for (ObjRef c : characters) {
      const ObjRef command = CharRemoveOverlapCommand(c, manager, true);
      if (command != kNullObject) {
        Send(command, kMsgDoIt);
        Send(command, kMsgUndoIt);  // the next round starts from the same outline
        SendFree(command);
      }
      ++done;
    }
  }
  state.counters["glyphs_per_second"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(characters.size());
  for (ObjRef c : characters) Release(c);
  DisposeHandle(manager);
  Release(doc_font);
}

BENCHMARK_CAPTURE(RemoveOverlapCommand, NimbusSansType1, kFonts[0])->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RemoveOverlapCommand, DejaVuSans, kFonts[1])->Unit(benchmark::kMillisecond);

}  // namespace
