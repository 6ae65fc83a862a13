// The Transform command's rotation over every glyph of DejaVuSans: for each glyph the
// character's edit command is made, the whole glyph turned by 30 degrees about the origin
// (the Transform dialog's glyph routine) and the command performed, one command per glyph,
// reported as glyphs per second. bench/edit_transform_fontforge.py times FontForge's
// font.transform() of the same rotation over the same font.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/tools/transform_steps.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_classes.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int16_t kTransformCommandNumber = 340;
constexpr int32_t kDegrees = 30;

void RotateEveryGlyph(benchmark::State& state) {
  RegisterEditRoadClasses();
  // Glyph edit commands keep their before-images as edit copies, as the program wires them.
  app::undo::SetCharCloneForEdit(&CharCloneForEdit);
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(kDejaVuSans);
  if (glyphs.empty()) {
    state.SkipWithError("cannot read the font");
    return;
  }
  SetFontUnitsScale(2048 << 16);
  SetInternalUnitsScale(1000 << 16);
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef manager = NewQlmDocMan(kClassQlmDocMan, kNullObject);
  const std::vector<ObjRef> characters = CharactersOfGlyphs(font, glyphs);
  app::tools::TransformSettings settings = app::tools::DefaultTransformSettings();
  settings.centre = app::tools::kCentreGlyphOrigin;
  for (app::tools::TransformStep& s : settings.steps) s.action = app::tools::kTransformNothing;
  settings.steps[0].action = app::tools::kTransformRotate;
  settings.steps[0].rotate = kDegrees << 16;
  int64_t done = 0;
  std::vector<ObjRef> commands;
  commands.reserve(characters.size());
  for (auto _ : state) {
    for (ObjRef c : characters) {
      const ObjRef command =
          static_cast<ObjRef>(SendToClass(kClassEDictCommand, kMsgNewECharCmd, c, manager, kTransformCommandNumber));
      app::tools::TransformGlyph(command, settings, true);
      Send(command, kMsgDoIt);
      commands.push_back(command);
      ++done;
    }
    // The next round starts from the same outlines.
    state.PauseTiming();
    for (ObjRef command : commands) {
      Send(command, kMsgUndoIt);
      SendFree(command);
    }
    commands.clear();
    state.ResumeTiming();
  }
  state.counters["glyphs_per_second"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(characters.size());
  for (ObjRef c : characters) Release(c);
  DisposeHandle(manager);
  Release(font);
  ResetEmUnitScales();
}

BENCHMARK(RotateEveryGlyph)->Unit(benchmark::kMillisecond);

}  // namespace
