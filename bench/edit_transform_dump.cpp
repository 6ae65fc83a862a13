// Prints every point of every glyph after the Transform command, after its undo and after its
// redo, for a few settings (the benchmark's rotation, a flip about the centre of the glyph, a
// scale about the basepoint that carries the width, a skew, and a scale that leaves the edit
// area for large glyphs), so that a change to the command's speed can be checked to keep its
// results: run it before and after and compare the outputs.
//
// Usage: edit_transform_dump [FONT...]   (DejaVuSans and a Type 1 font when none is named)
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tools/transform_steps.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/edit_copy.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_classes.h"
#include "tests/model/edit/glyph_outline_paths.h"

namespace {

using app::tools::TransformSettings;

constexpr int16_t kTransformCommandNumber = 340;

struct Setting {
  const char* name;
  TransformSettings settings;
};

std::vector<Setting> Settings() {
  namespace t = app::tools;
  auto single = [](uint16_t centre, auto&& fill) {
    TransformSettings s = t::DefaultTransformSettings();
    s.centre = centre;
    for (t::TransformStep& step : s.steps) step.action = t::kTransformNothing;
    fill(s.steps[0]);
    return s;
  };
  return {
      {"rotate 30 about the origin", single(t::kCentreGlyphOrigin, [](t::TransformStep& s) {
         s.action = t::kTransformRotate;
         s.rotate = 30 << 16;
       })},
      {"flip about the centre", single(t::kCentreOfSelection, [](t::TransformStep& s) { s.action = t::kTransformFlip; })},
      {"scale 150 x 80 about the basepoint", single(t::kCentreBasepoint, [](t::TransformStep& s) {
         s.action = t::kTransformScale;
         s.scale_x = 150 << 16;
         s.scale_y = 80 << 16;
       })},
      {"skew -12 about the origin", single(t::kCentreGlyphOrigin, [](t::TransformStep& s) {
         s.action = t::kTransformSkew;
         s.skew_horizontal = -12 << 16;
       })},
      {"scale 700 about the origin", single(t::kCentreGlyphOrigin, [](t::TransformStep& s) {
         s.action = t::kTransformScaleUniformly;
         s.scale_uniform = 700 << 16;
       })},
  };
}

void DumpCharacter(ObjRef c, const char* state) {
  std::printf("%s width %" PRId32 "\n", state, TagReal(c, kTagWidth));
  const ObjRef outline = TagObjectIfKnown(c, kTagPath);
  if (outline == kNullObject) return;
  const ObjRef list = CompPathList(outline);
  for (int32_t m = 0; m < MListSize(list); ++m) {
    const ObjRef path = MListAt(list, m);
    const int32_t n = PathGetPointCount(path);
    std::printf(" contour %" PRId32 " flags %" PRIx32 " points %" PRId32 "\n", m, PathFlags(path), n);
    for (int32_t i = 0; i < n; ++i) {
      PathPoint p;
      PathGetPoint(path, i, p);
      std::printf("  %" PRId32 " %" PRId32 " %x %x\n", p.x, p.y, p.flags, p.type);
    }
  }
}

void DumpFont(const char* font_path, const std::vector<Setting>& settings) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font_path);
  std::printf("font %s glyphs %zu\n", font_path, glyphs.size());
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef manager = NewQlmDocMan(kClassQlmDocMan, kNullObject);
  const std::vector<ObjRef> characters = CharactersOfGlyphs(font, glyphs);
  for (size_t k = 0; k < characters.size(); ++k) {
    PutReal(characters[k], kTagWidth, 0, static_cast<Fixed>(glyphs[k].advance * 65536.0 / 2048.0 * 1000.0));
    TagDictPutPoint(characters[k], kTagBasePoint, 0, FixedPoint{50 << 16, 10 << 16});
  }
  for (const Setting& s : settings) {
    std::printf("setting %s\n", s.name);
    for (size_t k = 0; k < characters.size(); ++k) {
      const ObjRef c = characters[k];
      std::printf("glyph %zu\n", k);
      const ObjRef command =
          static_cast<ObjRef>(SendToClass(kClassEDictCommand, kMsgNewECharCmd, c, manager, kTransformCommandNumber));
      int16_t failure = 0;
      TryWithFrame([&] { app::tools::TransformGlyph(command, s.settings, true); },
                   [&](int16_t code, int32_t) { failure = code; });
      std::printf("failure %d entries %" PRId32 "\n", failure, app::undo::DictCommandCount(command));
      if (failure == 0) {
        Send(command, kMsgDoIt);
        DumpCharacter(c, "done");
        Send(command, kMsgUndoIt);
        DumpCharacter(c, "undone");
        Send(command, kMsgDoIt);
        DumpCharacter(c, "redone");
        Send(command, kMsgUndoIt);
      } else {
        DumpCharacter(c, "failed");
      }
      SendFree(command);
    }
  }
  for (ObjRef c : characters) Release(c);
  DisposeHandle(manager);
  Release(font);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterEditRoadClasses();
  app::undo::SetCharCloneForEdit(&CharCloneForEdit);
  SetFontUnitsScale(2048 << 16);
  SetInternalUnitsScale(1000 << 16);
  std::vector<std::string> fonts(argv + 1, argv + argc);
  if (fonts.empty()) {
    fonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"};
  }
  const std::vector<Setting> settings = Settings();
  for (const std::string& f : fonts) DumpFont(f.c_str(), settings);
  ResetEmUnitScales();
  return 0;
}
