/*
 * Lays character outlines onto the graphics layer's current path and paints them as a style's
 * flags, greys and line width say; it also measures, hit-tests and checks characters for colour.
 * Drawing goes from a character to its style by message, then down through composite paths and
 * components, where each component is drawn in its own saved graphics state with its own
 * character's style. Laying a path and painting it are separate steps that share the current path,
 * so the order of saves, new paths and paints matters. Character boxes are cached in the
 * character's own tags.
 */
#include "model/document/styles.h"

#include <algorithm>

#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_procs.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "model/document/characters.h"
#include "model/paths/flatten_bezier.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/method_generation.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr uint16_t kKeep = kTagKeep;
// A style with this stroke width strokes with whatever line width the graphics state already has,
// such as the font's width set by DrawChar.
constexpr Fixed kLeaveWidth = static_cast<Fixed>(0xFFFF0000);  // -1.0

using graphics::GraphicsProcs;

// Styles draw only through the graphics layer's routine table, whose entries an output
// device may replace.
const GraphicsProcs& CurrentGraphicsProcs() { return graphics::TheGraphicsProcs(); }

// A style without flags reads as 0: non-zero fill and no stroke.
int32_t StyleFlags(ObjRef style) { return TagKnown(style, kTagFlags) ? TagLong(style, kTagFlags) : 0; }

// A missing style and an object that is not a tag dictionary both give none, so callers can read
// tags from the result after a null test alone.
ObjRef StyleOf(ObjRef character) {
  const ObjRef style = TagKnown(character, kTagStyle) ? TagObject(character, kTagStyle) : kNullObject;
  return style != kNullObject && IsKindOf(style, kClassTagDict) ? style : kNullObject;
}

// ----- the walk onto the current path ---------------------------------------------------------

void ToMove(Fixed x, Fixed y, PathWalkContext& c) {
  CurrentGraphicsProcs().moveto(x, y);
  c.current = {x, y};
}
void ToLine(Fixed x, Fixed y, PathWalkContext& c) {
  CurrentGraphicsProcs().lineto(x, y);
  c.current = {x, y};
}
void ToCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  CurrentGraphicsProcs().curveto(x1, y1, x2, y2, x3, y3);
  c.current = {x3, y3};
}
// The context's current point stays at the last point laid; it does not go back to the start of
// the subpath.
void ToClose(PathWalkContext&) { CurrentGraphicsProcs().closepath(); }

// ----- drawing --------------------------------------------------------------------------------

void DrawPath(ObjRef style, ObjRef path, int32_t mode);

void DrawChar(ObjRef style, ObjRef character, Rect* out) {
  const GraphicsProcs& g = CurrentGraphicsProcs();
  // Slots 44 and 45 are the begin- and end-character hooks; the layer's hooks take no
  // character.
  if (g.unused44 != nullptr) g.unused44();
  const ObjRef font = TagKnown(character, kTagFont) ? TagObject(character, kTagFont) : kNullObject;
  // The font's width has to be set before the style draws, because StyleApply leaves it alone for
  // a style whose own width is -1.0. A negative font width is ignored.
  if (font != kNullObject && TagKnown(font, kTagStrokeWidth) && TagReal(font, kTagStrokeWidth) >= 0) {
    g.setlinewidth(TagReal(font, kTagStrokeWidth));
  }
  // Sent as a message so that the style's class decides how to draw. Without a style nothing is
  // drawn, yet the box below is still delivered.
  if (style != kNullObject) Send(style, kMsgDrawPathWithStyle, TagObject(character, kTagPath));
  if (out != nullptr) CharGetBBox(character, out);
  if (g.unused45 != nullptr) g.unused45();
}

void DrawComponent(ObjRef comp) {
  const ObjRef ch = CharCompChar(comp);
  if (ch == kNullObject) return;
  const GraphicsProcs& g = CurrentGraphicsProcs();
  XformRecord m{};
  CharCompMatrix(comp, &m, nullptr);
  // The save encloses the component's matrix, line width and grey as well as its path, so the
  // composite around it goes on with its own. The cleanup runs only on failure, hence the second
  // grestore after it.
  g.gsave();
  WithCleanupOnFailure(
      [&] {
        // Outlines the surrounding composite has already laid must not be painted in the
        // component's style.
        g.newpath();
        g.concat(m);
        DrawChar(StyleOf(ch), ch, nullptr);
      },
      [&] { g.grestore(); });
  g.grestore();
}

void DrawPath(ObjRef style, ObjRef path, int32_t mode) {
  if (path == kNullObject) return;
  const bool composite = IsKindOf(path, kClassCompPath), component = IsKindOf(path, kClassCharCompPath);
  // Mode 0 lays even a composite or a component as one path and paints nothing. Simple outlines
  // take this way in any mode; painting them is left to the composite that holds them, or to the
  // caller.
  if (mode == 0 || (!composite && !component)) {
    PathToCallbacks(path);
    return;
  }
  // Lives until the return, so it spans the recursion into a component's character or a
  // composite's members.
  ComponentNesting nesting;
  if (component) {
    DrawComponent(path);
    return;
  }
  const ObjRef list = CompPathList(path);
  const int32_t n = list != kNullObject ? MListSize(list) : 0;
  // Outlines gather on the current path and are painted together once, after the last one with
  // more than one triple, so that inner and outer contours meet in one fill. With outline,
  // component, outline, `last` is 2: the component paints itself in between and both outlines are
  // painted at the end. If no member qualifies, `last` stays -1 and StyleApply is not called at
  // this level.
  int32_t last = -1;
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef m = MListAt(list, i);
    if (m != kNullObject && !IsKindOf(m, kClassCharCompPath) && RespondsTo(m, kMsgPathCountTriples) &&
        PathCountTriples(m) > 1) {
      last = i;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef m = MListAt(list, i);
    if (m != kNullObject && IsKindOf(m, kClassGenericPath)) DrawPath(style, m, mode);
    if (i == last) StyleApply(style);
  }
}

// ----- methods --------------------------------------------------------------------------------

intptr_t NewMethod(uint32_t cls, MessageArgs) {
  // All zeros mean a black non-zero fill without a stroke.
  return NewQlmStyle(static_cast<ClassId>(cls), 0, 0, false, 0, 0, 0, 0);
}
intptr_t NewQlmStyleMethod(uint32_t cls, MessageArgs a) {
  // The join comes before the cap in the arguments, although the cap takes the lower bits in the
  // flags.
  return NewQlmStyle(static_cast<ClassId>(cls), a.Int(0), a.Int(1), a.Bool(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6));
}
intptr_t DictInitMethod(uint32_t self, MessageArgs) {
  PutReal(self, kTagFillGray, kKeep, 0);
  PutLong(self, kTagFlags, kKeep, 0);
  PutReal(self, kTagLineGray, kKeep, 0);
  PutReal(self, kTagStrokeWidth, kKeep, 0);
  return 0;
}
intptr_t DrawPathWithStyleMethod(uint32_t self, MessageArgs a) {
  DrawPath(self, a.Obj(0), 1);
  return 0;
}
intptr_t DrawPathMethod(uint32_t self, MessageArgs a) {
  // Only the low 16 bits of the argument count as the mode.
  DrawPath(self, a.Obj(0), static_cast<int16_t>(a.Int(1)));
  return 0;
}
intptr_t CharBBoxMethod(uint32_t, MessageArgs a) {
  CharGetBBox(a.Obj(0), a.Ptr<Rect>(1));
  return 0;
}
intptr_t DrawCharWithStyleMethod(uint32_t self, MessageArgs a) {
  DrawChar(self, a.Obj(0), a.Ptr<Rect>(1));
  return 0;
}
intptr_t DrawCharKeylineMethod(uint32_t self, MessageArgs a) {
  // The style's flags and greys play no part: the outline is stroked in the grey given. Nothing is
  // saved here, so the grey stays set and anything already on the current path is stroked too;
  // callers that mind must save and start a new path first.
  const GraphicsProcs& g = CurrentGraphicsProcs();
  g.setgray(a.Int(1));
  DrawPath(self, TagObject(a.Obj(0), kTagPath), 0);
  g.stroke();
  if (auto* out = a.Ptr<Rect>(2)) CharGetBBox(a.Obj(0), out);
  return 0;
}

// A component's box needs the character box of the document model, so the method lives here.
intptr_t FindCompBBoxMethod(uint32_t self, MessageArgs a) {
  auto* box = a.Ptr<Rect>(0);
  auto* placed = a.Ptr<Rect>(1);
  const ObjRef ch = CharCompChar(self);
  // Both boxes stay empty for a component without a character. Otherwise `own` is in the
  // character's coordinates and `moved` is that box taken through the component's matrix.
  Rect own = kEmptyRect, moved = kEmptyRect;
  if (ch != kNullObject) {
    CharGetBBox(ch, &own);
    XformRecord m{};
    CharCompMatrix(self, &m, nullptr);
    TransformRectByRecord(&m, own, moved);
  }
  if (box != nullptr) *box = own;
  if (placed != nullptr) *placed = moved;
  return 0;
}

// The winding number of the current path around (x, y), curves flattened, in user space.
struct Winding {
  Fixed x, y;
  FixedPoint start{}, at{};
  int32_t count = 0;
  void Edge(FixedPoint a, FixedPoint b) {
    // An edge counts only if one end is at or below y and the other above it, so a vertex on the
    // ray is not counted twice. With y = 0, an edge rising from 0 to 5 counts and one rising from
    // -5 to 0 does not. Level edges drop out here as well, which keeps the division below from
    // dividing by zero.
    if ((a.y <= y) == (b.y <= y)) return;
    const double t = (double(y) - a.y) / (double(b.y) - a.y);
    const double cross_x = a.x + t * (double(b.x) - a.x);
    // Only crossings to the right of the point count, +1 for a rising edge and -1 for a falling
    // one; opposite contours therefore cancel to 0 inside a hole.
    if (cross_x > x) count += b.y > a.y ? 1 : -1;
  }
};

int32_t CurrentPathWinding(Fixed x, Fixed y) {
  Winding w{x, y};
  graphics::PathVisitor v;
  v.context = &w;
  v.move = [](void* c, FixedPoint p) {
    auto& s = *static_cast<Winding*>(c);
    // A new subpath first closes the one before it if that was left open. At the very first move
    // both points are still equal, so no edge is added.
    if (!(s.at == s.start)) s.Edge(s.at, s.start);
    s.start = s.at = p;
  };
  v.line = [](void* c, FixedPoint p) {
    auto& s = *static_cast<Winding*>(c);
    s.Edge(s.at, p);
    s.at = p;
  };
  v.curve = [](void* c, FixedPoint a, FixedPoint b, FixedPoint e) {
    auto& s = *static_cast<Winding*>(c);
    FixedPoint pieces[kFlattenMaxPoints];
    const int16_t n = FlattenBezierFixed(pieces, s.at.x, s.at.y, a.x, a.y, b.x, b.y, e.x, e.y);
    // Each piece runs from the previous point; a first piece equal to the current point would be a
    // level edge and add nothing.
    for (int16_t i = 0; i < n; ++i) {
      s.Edge(s.at, pieces[i]);
      s.at = pieces[i];
    }
  };
  v.close = [](void* c) {
    auto& s = *static_cast<Winding*>(c);
    s.Edge(s.at, s.start);
    // Puts the point back at the start, so neither the next move nor the check after the walk
    // closes the subpath again.
    s.at = s.start;
  };
  graphics::GPathForAll(v);
  if (!(w.at == w.start)) w.Edge(w.at, w.start);  // an open subpath fills as if closed
  return w.count;
}

}  // namespace

bool StylePathHitTest(ObjRef style, ObjRef path, Fixed x, Fixed y, bool vertical, ObjRef character) {
  // PathToCallbacks goes through the replaceable routine table while the tests below ask the
  // graphics layer directly, so the default routines must be in the table for the path to arrive
  // there.
  graphics::GInstallProcs(&graphics::TheGraphicsProcs());
  graphics::GSave();
  bool hit = false;
  WithCleanupOnFailure(
      [&] {
        graphics::GNewPath();
        graphics::GInitMatrix();
        if (vertical) {
          // The angle is 90 degrees in 16.16 fixed point. The shift comes after the turn and so
          // runs along the turned axes; `character` is read only in this branch.
          graphics::GRotate(90 << 16);
          graphics::GTranslate(0, -CharVertTop(character));
        }
        PathToCallbacks(path);
        // The path keeps the turn it was laid with, while x and y are tested in the default
        // coordinates.
        graphics::GInitMatrix();
        const int32_t flags = StyleFlags(style);
        // Modes 2 and 3 match neither test, which leaves only the stroke to hit.
        const int32_t mode = flags & kStyleFillMask;
        bool fill_hit = false;
        if (mode == 0) fill_hit = CurrentPathWinding(x, y) != 0;
        if (mode == 1) fill_hit = graphics::GInFill(x, y);
        const bool stroke_hit = (flags & kStyleStroke) != 0 && graphics::GInStroke(x, y);
        hit = fill_hit || stroke_hit;
      },
      [] { graphics::GRestore(); });
  graphics::GRestore();
  return hit;
}

void StylePathBBox(ObjRef, ObjRef path, Rect& out) { PathDrawnBounds(path, out); }

ObjRef NewQlmStyle(ClassId cls, int32_t fill_mode, Fixed fill_gray, bool stroke, Fixed line_gray,
                   int32_t line_join, int32_t line_cap, Fixed stroke_width) {
  // Made with room for the four values it takes, so taking them does not move its block.
  const ObjRef style = NewTagDictWithRoom(cls, 4);
  // Bits 0-1 hold the fill mode, 2-3 the cap, 4-5 the join and 0x40 the stroke; StyleApply unpacks
  // them the same way. Fill 1, cap 2, join 1 with a stroke gives 1 + 8 + 16 + 64 = 89. Values
  // above 3 lose their high bits.
  const int32_t flags =
      (fill_mode & 3) | ((line_cap & 3) << 2) | ((line_join & 3) << 4) | (stroke ? kStyleStroke : 0);
  // A style of this class with the tag dictionary's own puts holds exactly the four values
  // given, whatever its initialisation put first: it is made with them in one step (every
  // character has a style, so this runs once per character).
  static MethodTablesAnswer plain;
  // The shortcut sends no messages, so it is open only to the exact class, and only while its
  // initialisation and puts are the expected ones.
  const bool whole = cls == kClassQlmStyle && plain.Get([] {
    return AnswersWith(kClassQlmStyle, kMsgDictInit, &DictInitMethod) &&
           KeepsMethodsOf(kClassQlmStyle, kClassTagDict, kMsgTagDictPutLong, kMsgTagDictPutMReal);
  });
  WithCleanupOnFailure(
      [&] {
        if (whole) {
          // These are the same four tags DictInitMethod puts. A tag added there must be added here
          // too, along with both counts of 4, or styles made this way will lack it.
          const TagEntry entries[] = {
              {kTagFillGray, kTagReal, static_cast<uint32_t>(fill_gray)},
              {kTagFlags, kTagLong, static_cast<uint32_t>(flags)},
              {kTagLineGray, kTagReal, static_cast<uint32_t>(line_gray)},
              {kTagStrokeWidth, kTagReal, static_cast<uint32_t>(stroke_width)},
          };
          TagDictFill(style, entries, 4);
          return;
        }
        // Initialisation comes first, so the values given replace its defaults and a subclass can
        // add tags of its own.
        Send(style, kMsgDictInit);
        PutLong(style, kTagFlags, 0, flags);
        PutReal(style, kTagFillGray, 0, fill_gray);
        PutReal(style, kTagLineGray, 0, line_gray);
        PutReal(style, kTagStrokeWidth, 0, stroke_width);
      },
      [&] { SendFree(style); });
  return style;
}

void StyleApply(ObjRef style) {
  const int32_t flags = StyleFlags(style);
  const int32_t mode = flags & kStyleFillMask;
  const bool stroke = (flags & kStyleStroke) != 0;
  if (mode == kStyleNoFill && !stroke) return;
  const GraphicsProcs& g = CurrentGraphicsProcs();
  const bool fills = mode == 0 || mode == 1;
  if (fills) {
    // Filling uses up the current path, as in PostScript, so it is saved for the stroke. The
    // grestore below also brings back the grey from before the fill, which the stroke uses if the
    // style has no line grey.
    if (stroke) g.gsave();
    if (TagKnown(style, kTagFillGray)) g.setgray(TagReal(style, kTagFillGray));
    if (mode == 0) g.fill(); else g.eofill();
  }
  if (stroke) {
    if (fills) g.grestore();
    if (TagKnown(style, kTagLineGray)) g.setgray(TagReal(style, kTagLineGray));
    g.setlinecap(static_cast<int16_t>((flags >> 2) & 3));
    const Fixed width = TagReal(style, kTagStrokeWidth);
    if (width != kLeaveWidth) g.setlinewidth(width);
    g.setlinejoin(static_cast<int16_t>((flags >> 4) & 3));
    g.stroke();
  }
}

// Adds to whatever current path there is; callers that want this path alone must start a new one.
void PathToCallbacks(ObjRef path, const XformRecord* transform) {
  PathWalkContext c;
  PathWalkInit(path, c, transform);
  c.moveto = ToMove;
  c.lineto = ToLine;
  c.curveto = ToCurve;
  c.closepath = ToClose;
  PathForAll(path, c);
}

void PathDrawnBounds(ObjRef path, Rect& out) {
  graphics::GInstallProcs(&graphics::TheGraphicsProcs());
  graphics::GSave();
  WithCleanupOnFailure(
      [&] {
        PathToCallbacks(path);
        out = graphics::GPathBBox();
      },
      [] { graphics::GRestore(); });
  graphics::GRestore();
}

void CharGetBBox(ObjRef character, Rect* out) {
  Rect box = kEmptyRect;
  // While bit 1 of the flags is set the stored box is returned without a look at the path, so code
  // that changes an outline has to clear the bit.
  if (TagKnown(character, kTagBboxFlags) && (TagLong(character, kTagBboxFlags) & 1) &&
      TagDictGetRect(character, kTagBbox, box)) {
    if (out != nullptr) *out = box;
    return;
  }
  if (const ObjRef path = TagObject(character, kTagPath)) PathGetBBox(path, box);
  TagDictPutRect(character, kTagBbox, 0, box);
  // Set after the box is stored, so a failure before this point does not mark a missing box as
  // valid. A null `out` just fills the cache.
  PutLong(character, kTagBboxFlags, kTagCombineOr, 1);
  if (out != nullptr) *out = box;
}

void CharInkBBox(ObjRef character, ObjRef style, Rect& out) {
  CharGetBBox(character, &out);
  // A style passed in takes precedence over the character's own.
  if (style == kNullObject) style = StyleOf(character);
  if (style == kNullObject || !(StyleFlags(style) & kStyleStroke)) return;
  const Fixed width = TagReal(style, kTagStrokeWidth);
  // The outset is the whole stroke width, not half of it. Widths of 0 and -1.0 add nothing.
  if (width > 0) RectOutset(out, width, width);
}

int32_t FontGetBBox(ObjRef font, Rect& out, int32_t* count) {
  out = kEmptyRect;
  int32_t n = 0, highest = 0;
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) {
    if (count != nullptr) *count = 0;
    return 0;
  }
  if (TagKnown(font, kTagBboxFlags) && (TagLong(font, kTagBboxFlags) & 1) && TagDictGetRect(font, kTagBbox, out)) {
    n = DictGetCount(chars);
    if (n > 0) {
      uint32_t key = 0, value = 0;
      // Takes the last entry's key as the highest code, which relies on the entries being in
      // ascending key order.
      DictElement(chars, n - 1, &key, &value);
      highest = static_cast<int32_t>(key);
    }
  } else {
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      // Entries without a character affect neither the count, the highest code nor the box.
      if (value == 0) continue;
      highest = std::max(highest, static_cast<int32_t>(key));
      Rect r;
      CharGetBBox(value, &r);
      Rect u;
      RectUnion(out, r, u);
      out = u;
      ++n;
    }
    TagDictPutRect(font, kTagBbox, 0, out);
  }
  if (count != nullptr) *count = n;
  return highest;
}

int32_t FontCharRangeBBox(ObjRef font, int32_t first, int32_t end, Rect& rect) {
  rect = kEmptyRect;
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    const auto number = static_cast<int32_t>(key);
    // The range is half open: 65 and 91 take codes 65 to 90. Unlike FontGetBBox, this returns the
    // number of characters found and leaves the font's stored box alone.
    if (number < first || number >= end || value == 0) continue;
    Rect r, u;
    CharGetBBox(value, &r);
    RectUnion(rect, r, u);
    rect = u;
    ++n;
  }
  return n;
}

// Calls itself for the members of a composite and CharIsPlainBlack for a component's character, so
// one grey component at any depth makes the whole path not plain. Simple outlines carry no style
// and pass.
bool PathIsPlainBlack(ObjRef path) {
  if (path == kNullObject) return true;
  if (IsKindOf(path, kClassCharCompPath)) return CharIsPlainBlack(CharCompChar(path));
  if (!IsKindOf(path, kClassCompPath)) return true;
  ComponentNesting nesting;
  const ObjRef list = CompPathList(path);
  for (int32_t i = 0, n = list != kNullObject ? MListSize(list) : 0; i < n; ++i) {
    if (!PathIsPlainBlack(MListAt(list, i))) return false;
  }
  return true;
}

bool CharIsPlainBlack(ObjRef character) {
  if (character == kNullObject) return true;
  if (const ObjRef style = StyleOf(character)) {
    const int32_t flags = StyleFlags(style);
    // A grey counts only if it is painted: flags 0x42 with a fill grey of 0.5 and a line grey of 0
    // still pass, because the fill is off.
    if (TagReal(style, kTagFillGray) != 0 && (flags & kStyleFillMask) != kStyleNoFill) return false;
    if (TagReal(style, kTagLineGray) != 0 && (flags & kStyleStroke)) return false;
  }
  return PathIsPlainBlack(TagObject(character, kTagPath));
}

// Has to run before styles are drawn or made by message, since those messages reach the functions
// above only through these rows.
void InstallStyleMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassNonStyle, kMsgDrawPathWithStyle, ZeroMethod},
      {kClassNonStyle, kMsgDrawPath, ZeroMethod},
      {kClassQlmStyle, kMsgNew, NewMethod},
      {kClassQlmStyle, kMsgDictInit, DictInitMethod},
      {kClassQlmStyle, kMsgDrawPathWithStyle, DrawPathWithStyleMethod},
      {kClassQlmStyle, kMsgDrawPath, DrawPathMethod},
      {kClassQlmStyle, kMsgNewQlmStyle, NewQlmStyleMethod},
      {kClassQlmStyle, kMsgCharBBox, CharBBoxMethod},
      {kClassQlmStyle, kMsgDrawCharWithStyle, DrawCharWithStyleMethod},
      {kClassQlmStyle, kMsgDrawCharKeyline, DrawCharKeylineMethod},
      {kClassCharCompPath, kMsgFindCompBBox, FindCompBBoxMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
