#include "generate/ps_path_writer.h"

#include <cstring>
#include <vector>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "generate/generation_context.h"

namespace generate {
namespace {

constexpr uint16_t kMarkedGlyph = 0x1;
constexpr int32_t kStrokeBit = 0x40;

MStream& StreamOf(PathWalkContext& c) { return *static_cast<MStream*>(c.user); }
double User(Fixed v) { return FixedToDouble(FontToInternalUnits(v)); }

void SetGlyphFlags(ObjRef glyph, uint16_t flags) { std::memcpy(HandleData(glyph) + 2, &flags, 2); }

}  // namespace

void WritePSMoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  StreamPrintf(StreamOf(c), "%g %g moveto\r", User(x), User(y));
}
void WritePSLineTo(Fixed x, Fixed y, PathWalkContext& c) {
  StreamPrintf(StreamOf(c), "%g %g lineto\r", User(x), User(y));
}
void WritePSCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  StreamPrintf(StreamOf(c), "%g %g %g %g %g %g curveto\r", User(x1), User(y1), User(x2), User(y2), User(x3),
               User(y3));
}
void WritePSClosePath(PathWalkContext& c) { StreamPrintf(StreamOf(c), "closepath\r"); }

void WritePSPath(MStream& stream, ObjRef path) {
  if (path == kNullObject) return;
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.moveto = WritePSMoveTo;
  c.lineto = WritePSLineTo;
  c.curveto = WritePSCurveTo;
  c.closepath = WritePSClosePath;
  c.user = &stream;
  PathForAll(path, c);
}

void WritePSPaint(MStream& stream, ObjRef style) {
  const Fixed stroke_width = TagReal(style, kTagStrokeWidth);
  const int32_t flags = TagLong(style, kTagFlags);
  const bool stroked = (flags & kStrokeBit) != 0;
  const int32_t fill = flags & 3;
  const bool filled = fill != 2;
  if (stroke_width != -kFixedOne && stroked) StreamPrintf(stream, "%g setlinewidth\r", FixedToDouble(stroke_width));
  if (filled) {
    StreamPrintf(stream, "%g setgray\r", FixedToDouble(TagReal(style, kTagFillGray)));
    if (stroked) StreamPrintf(stream, "gsave\r");
    StreamPrintf(stream, fill == 0 ? "fill\r" : "eofill\r");
    if (stroked) StreamPrintf(stream, "grestore\r");
  }
  if (stroked) StreamPrintf(stream, "%g setgray\rstroke\r", FixedToDouble(TagReal(style, kTagLineGray)));
  if (!filled && !stroked) StreamPrintf(stream, "newpath\r");
}

int32_t WritePSGlyphShow(MStream& stream, ObjRef glyph) {
  GenerationContext& g = Generation();
  StreamPrintf(stream, "%g 0 currentfont /FontMatrix get transform\r", User(TagReal(glyph, kTagWidth)));
  if (g.sample_counter > 0) StreamPrintf(stream, "1 index currentpoint pop add _GetRM gt{_NextLine}if\r");
  StreamPrintf(stream, "gsave\rcurrentfont /FontMatrix get concat currentpoint translate\r");
  WritePSPath(stream, TagObjectIfKnown(glyph, kTagPath));
  const ObjRef style = TagObjectIfKnown(glyph, kTagStyle);
  if (style != kNullObject) {
    WritePSPaint(stream, style);
  } else {
    StreamPrintf(stream, "fill\r");
  }
  StreamPrintf(stream, "grestore\rrmoveto\r");
  return ++g.sample_counter;
}

void MarkGlyphAndComponents(ObjRef glyph) {
  if (glyph == kNullObject || (GetAtomFlags(glyph) & kMarkedGlyph) != 0) return;
  SetGlyphFlags(glyph, static_cast<uint16_t>(GetAtomFlags(glyph) | kMarkedGlyph));
  std::vector<ObjRef> used;
  ForAllComps(glyph, [](ObjRef component, void* data, ObjRef) {
    static_cast<std::vector<ObjRef>*>(data)->push_back(component);
  }, &used);
  for (size_t i = used.size(); i-- > 0;) MarkGlyphAndComponents(used[i]);
}

void WriteType3GlyphAndComponents(ObjRef glyph, void (*write)(ObjRef glyph, void* state), void* state) {
  if (glyph == kNullObject || write == nullptr || (GetAtomFlags(glyph) & kMarkedGlyph) == 0) return;
  const uint16_t before = GetAtomFlags(glyph);
  WithCleanupOnFailure(
      [&] {
        write(glyph, state);
        SetGlyphFlags(glyph, static_cast<uint16_t>(GetAtomFlags(glyph) & ~kMarkedGlyph));
      },
      [&] { SetGlyphFlags(glyph, before); });
}

}  // namespace generate
