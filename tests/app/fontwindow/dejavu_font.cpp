/*
 * Builds an outline font of the document model from a font file that FreeType can open. The name
 * tables are loaded first, then each requested code gets a character with the glyph's advance
 * width and, if it has one, its outline. FreeType breaks the outline into moves, lines and curves
 * and hands them to four callbacks, which add them to one cubic path through a shared Walk.
 * Lengths are read in font units, scaled to 125 per em and stored as 16.16 fixed point. If the
 * file cannot be opened, the result holds no font.
 */
#include "tests/app/fontwindow/dejavu_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "model/document/encoding_loader.h"
#include "model/document/fonts.h"
#include "model/document/unicode_names.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

namespace fontwindow::testing {
namespace {

// The document's 125 units per em.
constexpr double kModelUnitsPerEm = 125.0;

// The state the callbacks share through FreeType's user pointer. The current point is kept in
// unscaled font units because a quadratic segment needs its start point, which FreeType does not
// pass. F scales and rounds in one step: with 2048 units per em, 1024 becomes 62.5, stored as
// 4096000.
struct Walk {
  ObjRef path;
  double scale;  // document units per font unit
  FT_Vector at{};
  bool open = false;
  Fixed F(double units) const { return static_cast<Fixed>(std::lround(units * scale * 65536.0)); }
};

// FreeType reports no end of a contour, so the next move closes the one before it, and AddOutline
// closes the last. Like the other callbacks it returns 0, since any other value would stop the
// decomposition.
int MoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  if (w->open) PathClose(w->path);
  PathMoveto(w->path, w->F(to->x), w->F(to->y));
  w->at = *to;
  w->open = true;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  PathLineto(w->path, w->F(to->x), w->F(to->y));
  w->at = *to;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  const double x0 = w->at.x, y0 = w->at.y;
  // Raising a quadratic to a cubic without changing its shape puts each control point two thirds
  // of the way from its end point to the quadratic's control point. From 0 to 300 with control 150
  // this gives 100 and 200.
  const double c1x = x0 + 2.0 / 3 * (c->x - x0), c1y = y0 + 2.0 / 3 * (c->y - y0);
  const double c2x = to->x + 2.0 / 3 * (c->x - to->x), c2y = to->y + 2.0 / 3 * (c->y - to->y);
  PathCurveto(w->path, w->F(c1x), w->F(c1y), w->F(c2x), w->F(c2y), w->F(to->x), w->F(to->y));
  w->at = *to;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* w = static_cast<Walk*>(user);
  PathCurveto(w->path, w->F(c1->x), w->F(c1->y), w->F(c2->x), w->F(c2->y), w->F(to->x), w->F(to->y));
  w->at = *to;
  return 0;
}

void AddOutline(ObjRef character, const FT_Outline& outline, double scale) {
  const ObjRef path = ObjectNew(kClassCubicPath);
  Walk walk{path, scale};
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &walk);
  if (walk.open) PathClose(path);
  MListInsLast(CompPathList(TagObject(character, kTagPath)), path);
}

}  // namespace

void LoadModelTables() {
  LoadEncodingLists();
  if (!UnicodeDatabaseLoaded()) LoadUnicodeData(kSystemUnicodeData);
}

ModelFont MakeDejaVuFont(int32_t first, int32_t last, int32_t max_chars, int32_t repeat_from) {
  return MakeModelFont(kDejaVuSans, first, last, max_chars, repeat_from);
}

ModelFont MakeModelFont(const char* font_path, int32_t first, int32_t last, int32_t max_chars, int32_t repeat_from) {
  ModelFont made;
  LoadModelTables();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return made;
  if (FT_New_Face(library, font_path, 0, &face) != 0 || face->units_per_EM == 0) {
    // A face can open and still have no units per em, which would divide by zero below. It is
    // released before the library that owns it.
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return made;
  }
  made.font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  PutLong(made.font, kTagMaxChars, 0, max_chars);
  PutLong(made.font, kTagAscent, 0, 100);
  PutLong(made.font, kTagDescent, 0, -25);
  const double scale = kModelUnitsPerEm / face->units_per_EM;
  auto add = [&](int32_t code, FT_ULong unicode) {
    const FT_UInt index = FT_Get_Char_Index(face, unicode);
    // Index 0 is the font's missing glyph, so such a code gets no character and is not counted.
    // Loading without scaling keeps the metrics and points in font units, as scale expects.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return;
    const ObjRef ch = FontGetChar(made.font, code, nullptr, true);
    PutReal(ch, kTagWidth, 0, static_cast<Fixed>(std::lround(face->glyph->metrics.horiAdvance * scale * 65536.0)));
    // A glyph without points, such as the space, keeps its width and gets no path.
    if (face->glyph->outline.n_points > 0) AddOutline(ch, face->glyph->outline, scale);
    ++made.glyphs;
  };
  for (int32_t code = first; code <= last && code < max_chars; ++code) add(code, static_cast<FT_ULong>(code));
  if (repeat_from >= 0) {
    for (int32_t code = last + 1; code < max_chars; ++code) add(code, static_cast<FT_ULong>(repeat_from));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return made;
}

}  // namespace fontwindow::testing
