// The strike update of every glyph of DejaVu Sans, read as the program opens it, at 12, 16, 24
// and 72 pixels per em (the whole update: each character's outline rendered into the strike's
// bitmap character), beside FreeType loading and rendering the same font's glyphs in
// monochrome, unhinted, at the same sizes. Each run reports glyphs per second; the update also
// reports FreeType's time over its own ("ratio_vs_freetype", goal 0.5 or more). Both sides are
// timed in this thread's processor time, as the machine may be shared.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <time.h>

#include <vector>

#include "app/fontio/font_rw.h"
#include "app/fontio/truetype_font_read.h"
#include "bytes/whole_file.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/encoding_loader.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "model/truetype/glyph_objects.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int64_t steps = 0;  // characters the last update rendered, as its progress counts them

// The document holding DejaVu Sans as the program reads it, made once.
ObjRef Document() {
  static const ObjRef document = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterStreamClasses();
    RegisterHintClasses();
    RegisterGlyphClasses();
    RegisterPostScriptClasses();
    bitmaps::RegisterBitmapClasses();
    bitmaps::InstallStrikeMethods();
    bitmaps::InstallStrikeUpdate();
    fontio::RegisterFontRWMethods();
    InternTagNames();
    SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; },
                        []() -> int16_t { return 0; }});
    LoadEncodingLists();
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(kFont, &bytes)) return kNullObject;
    const ObjRef font = fontio::TrueTypeFontRead(bytes, {});
    if (font == kNullObject) return kNullObject;
    NormalizeFontEm(font, kInternalEm);
    PutReal(font, kTagEm, 0, kInternalEm);
    const ObjRef made = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    QlmDocReplaceFont(made, font);
    Release(font);  // the document holds it
    return made;
  }();
  return document;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double FreeTypeSeconds(int ppem, int* glyphs) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFont, 0, &face) != 0) return 0;
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
  *glyphs = int(face->num_glyphs);
  constexpr int kPasses = 3;
  const double start = CpuSeconds();
  for (int pass = 0; pass < kPasses; ++pass) {
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
      if (FT_Load_Glyph(face, FT_UInt(i), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0) {
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
      }
    }
  }
  const double seconds = (CpuSeconds() - start) / kPasses;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return seconds;
}

void BM_StrikeUpdate(benchmark::State& state) {
  const ObjRef document = Document();
  if (document == kNullObject) {
    state.SkipWithError("DejaVu Sans could not be read");
    return;
  }
  const ObjRef font = TagObject(document, kTagFont);
  const int ppem = static_cast<int>(state.range(0));
  int freetype_glyphs = 0;
  const double freetype = FreeTypeSeconds(ppem, &freetype_glyphs);
  double ours = 0;
  bitmaps::SetStrikeProgressHost({[](int32_t, const char*) { steps = 0; }, [] { ++steps; }, [] {}, nullptr});
  for (auto _ : state) {
    bitmaps::StrikeUpdateRequest request;
    request.sizes = {int16_t(ppem)};
    const double start = CpuSeconds();
    bitmaps::UpdateStrikesFromOutlines(font, &request);
    ours += CpuSeconds() - start;
  }
  bitmaps::SetStrikeProgressHost({});
  const int64_t glyphs = steps;
  state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
  state.counters["glyphs"] = double(glyphs);
  state.counters["freetype_glyphs"] = double(freetype_glyphs);
  // Per glyph, so that the two counts of glyphs do not weigh in.
  const double ours_per_glyph = ours / double(state.iterations()) / double(glyphs > 0 ? glyphs : 1);
  state.counters["ratio_vs_freetype"] = freetype / double(freetype_glyphs > 0 ? freetype_glyphs : 1) / ours_per_glyph;
}
BENCHMARK(BM_StrikeUpdate)->Arg(12)->Arg(16)->Arg(24)->Arg(72)->Unit(benchmark::kMillisecond);

}  // namespace
