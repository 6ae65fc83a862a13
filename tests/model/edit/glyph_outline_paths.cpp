#include "tests/model/edit/glyph_outline_paths.h"

#include <cmath>

#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"

namespace {

Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

bool IsLine(const BezCurve& s) { return s.p1 == s.p3 && s.p2 == s.p3; }

}  // namespace

ObjRef OutlineOfGlyph(const GlyphOutline& glyph) {
  const ObjRef outline = NewCompPath();
  for (const GlyphContour& c : glyph.contours) {
    const ObjRef path = ObjectNew(kClassCubicPath);
    PathMoveto(path, F(c.start.x), F(c.start.y));
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const BezCurve& s = c.segments[i];
      if (IsLine(s)) {
        if (i + 1 == c.segments.size() && s.p3 == c.start) break;  // the close draws it
        PathLineto(path, F(s.p3.x), F(s.p3.y));
      } else {
        PathCurveto(path, F(s.p1.x), F(s.p1.y), F(s.p2.x), F(s.p2.y), F(s.p3.x), F(s.p3.y));
      }
    }
    PathClose(path);
    MListInsLast(CompPathList(outline), path);
  }
  CharCleanupPaths(outline, kNullObject);
  return outline;
}

std::vector<ObjRef> CharactersOfGlyphs(ObjRef font, const std::vector<GlyphOutline>& glyphs) {
  std::vector<ObjRef> characters;
  characters.reserve(glyphs.size());
  for (const GlyphOutline& g : glyphs) {
    const ObjRef c = Retain(FontGetChar(font, static_cast<int32_t>(characters.size()) + 1, nullptr, true));
    PutObject(c, kTagPath, 0, OutlineOfGlyph(g));
    characters.push_back(c);
  }
  return characters;
}
