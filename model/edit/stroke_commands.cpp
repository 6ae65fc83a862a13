/*
 * Replaces contours of an outline with stroked or offset versions computed by the geometry engine.
 * Each command collects the chosen contours into an engine path with TakeContours, passes it
 * through Consuming to get a new path, and gives that to ReturnContours, which fills the list and
 * frees it. A path cleanup on the outline follows. ExpandStrokeChar and ChangeWeightOfChar are the
 * outer steps, which convert units and options, call the commands and announce the changed
 * outline.
 */
#include "model/edit/stroke_commands.h"

#include <algorithm>

#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_pen.h"
#include "geometry/engine/bez_stroke.h"
#include "geometry/engine/bez_winding.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/edit/path_list_walk.h"
#include "model/edit/selection_queries.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/outline_direction.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"

namespace {

// Set by every Change Weight call; no effect on the offset.
constexpr int32_t kWeightAlways = 0x02;
constexpr double kMiterLimit = 10.0;
constexpr double kWeightMergeTolerance = 0.002;

// Style flag bits: the paint mode (2 strokes) and the further paint flag.
constexpr int32_t kPaintModeBits = 0x03;
constexpr int32_t kPaintStroke = 0x02;
constexpr int32_t kPaintExtra = 0x40;

// The engine's codes for the 0-based cap and join.
int CapCode(int cap) { return cap == 1 ? 2 : cap == 2 ? 1 : 0; }
int JoinCode(int join) { return join == 0 ? 2 : join == 1 ? 1 : 0; }

// One selected point is enough to take the whole contour.
bool Taken(ObjRef path, bool whole) { return whole || PathCountSelected(path, nullptr) > 0; }

// Appends the path with the given width, or with the widths stored with its points.
void AppendStroke(BezPath* engine, ObjRef path, bool stored_widths) {
  if (stored_widths) {
    PathTriplesToEngine(engine, path);
  } else {
    PathToEngine(engine, path);
  }
}

// Hands the result's contours to the list and frees the result.
void ReturnContours(BezPath* result, ObjRef list, bool select) {
  // The result is freed once on either way out: by the cleanup when the transfer fails, or by the
  // line after it.
  WithCleanupOnFailure([&] { EngineToPath(result, list, select); }, [&] { BezPathFree(result); });
  BezPathFree(result);
}

// Runs `make` on the engine path and frees the engine path whatever happens.
template <class Make>
BezPath* Consuming(BezPath* engine, Make&& make) {
  BezPath* result = nullptr;
  WithCleanupOnFailure([&] { result = make(engine); }, [&] { BezPathFree(engine); });
  BezPathFree(engine);
  return result;
}

void UniteRect(Rect& into, const Rect& box, bool first) {
  // The first box replaces the start value, because a zeroed rectangle would pull the union to the
  // origin: a box from 100 to 200 would come out as 0 to 200.
  if (first) {
    into = box;
    return;
  }
  into.left = std::min(into.left, box.left);
  into.top = std::min(into.top, box.top);
  into.right = std::max(into.right, box.right);
  into.bottom = std::max(into.bottom, box.bottom);
}

void TransformOutline(ObjRef outline, const XformRecord& t) { Send(outline, kMsgTransform, &t); }

}  // namespace

// These two take 1-based values, so cap 2 becomes 1 inside and gives engine code 2.
int EngineCapCode(int16_t cap) { return CapCode(cap - 1); }
int EngineJoinCode(int16_t join) { return JoinCode(join - 1); }

BezPath* EngineExpandStroke(BezPath* engine, Fixed width, int join_code, int cap_code) {
  // Width 0 stands for the widths stored with the points; the engine then gets a pen of 1 instead
  // of 0.
  const Fixed pen = width == 0 ? kFixedOne : width;
  BezPath* result = Consuming(engine, [&](BezPath* e) {
    BezPathForAllContours(e);
    return BezPathStrokeOutline(e, FixedToDouble(pen), join_code, kMiterLimit, cap_code);
  });
  // The node pass gets a twentieth of the pen, so its tolerance follows the stroke: 2 for a pen of
  // 40, about 0.05 for a pen of 1.
  WithCleanupOnFailure([&] { BezPathForAllNodes(result, FixedToDouble(pen / 20), true); },
                       [&] { BezPathFree(result); });
  return result;
}

bool CharStrokeNormalPen(ObjRef character, Fixed width, int cap, int join, bool whole) {
  const ObjRef outline = CharOutline(character);
  if (outline == kNullObject) return false;
  const ObjRef list = CompPathList(outline);
  BezPath* engine = TakeContours(list, [&](ObjRef p) { return Taken(p, whole); },
                                 [&](BezPath* e, ObjRef p) { AppendStroke(e, p, width == 0); });
  // Leaving here, before the style is touched, keeps the paint settings of a character in which no
  // contour was taken.
  if (engine == nullptr) return false;
  if (const ObjRef style = TagObjectIfKnown(character, kTagStyle)) {
    // The stroke is about to become a filled shape, so the stroke paint bits go and the fill takes
    // over the gray of the line.
    PutLong(style, kTagFlags, 0, TagLong(style, kTagFlags) & ~(kPaintModeBits | kPaintExtra));
    PutReal(style, kTagFillGray, 0, TagReal(style, kTagLineGray));
  }
  BezPath* result = EngineExpandStroke(engine, width, JoinCode(join), CapCode(cap));
  // A run on the selection returns its contours selected; a run on the whole outline does not.
  ReturnContours(result, list, !whole);
  CharCleanupPaths(outline, CharFont(character));
  return true;
}

bool OutlineStrokeCalligraphic(ObjRef outline, Fixed angle, Fixed width, bool whole) {
  if (outline == kNullObject) return false;
  XformRecord rotation{};
  XformSetRotate(rotation, angle);
  FixedPoint nib{kFixedOne, 0};
  // The nib is a half-width vector turned to the pen angle: width 40 at angle 0 gives (20, 0).
  if (width != 0) XformVector(rotation, width / 2, 0, nib);
  XformSetRotate(rotation, angle - 90 * kFixedOne);
  FixedPoint cross{};
  // The second vector stands at a right angle to the nib and is a sixteenth of a unit long, which
  // gives the pen a slight thickness.
  XformVector(rotation, kFixedOne / 16, 0, cross);
  const ObjRef list = CompPathList(outline);
  // Contours with a single triple are not taken, even when the whole outline is stroked.
  BezPath* engine = TakeContours(list, [&](ObjRef p) { return Taken(p, whole) && PathCountTriples(p) > 1; },
                                 [&](BezPath* e, ObjRef p) { AppendStroke(e, p, width == 0); });
  if (engine == nullptr) return false;
  BezPath* result = Consuming(engine, [&](BezPath* e) {
    return BezPathExpandStroke(e, FixedToDouble(nib.x), FixedToDouble(nib.y), FixedToDouble(cross.x),
                               FixedToDouble(cross.y));
  });
  ReturnContours(result, list, !whole);
  CharCleanupPaths(outline, kNullObject);
  return true;
}

bool CharStrokeCalligraphic(ObjRef character, Fixed angle, Fixed width, bool whole) {
  return OutlineStrokeCalligraphic(CharOutline(character), angle, width, whole);
}

bool ExpandStrokeChar(ObjRef character, const ExpandStrokeRun& run) {
  const ExpandStrokeParams& p = run.params;
  const ObjRef style = TagObjectIfKnown(character, kTagStyle);
  // Read before the run, because CharStrokeNormalPen clears paint bits itself and the comparison
  // further down has to see the original value.
  const int32_t flags_before = style != kNullObject ? TagLong(style, kTagFlags) : 0;
  bool replaced = false;
  if (p.style == kStrokeCalligraphic) {
    if (p.calligraphic_width == 0) return false;
    replaced = CharStrokeCalligraphic(character, p.angle, InternalToFontUnits(p.calligraphic_width), run.whole);
  } else {
    // A zero width is refused here because the routine below would read it as a request for the
    // stored widths.
    if (p.normal_width == 0) return false;
    replaced = CharStrokeNormalPen(character, InternalToFontUnits(p.normal_width), p.cap - 1, p.join - 1, run.whole);
  }
  if (!replaced) return false;
  const ObjRef outline = CharOutline(character);
  CharCleanupPaths(outline, CharFont(character));
  if (style != kNullObject) {
    int32_t flags = TagLong(style, kTagFlags);
    // The paint mode is cleared only when it is exactly 2, so 0x42 becomes 0 while 0x41 becomes
    // 0x01.
    if ((flags & kPaintModeBits) == kPaintStroke) flags &= ~kPaintModeBits;
    flags &= ~kPaintExtra;
    if (flags != flags_before) {
      PutLong(style, kTagFlags, 0, flags);
      PutObject(character, kTagStyle, 0, style);
    }
  }
  PutObject(character, kTagPath, 0, outline);
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  return true;
}

void WeightBoundsTransform(XformRecord& out, const Rect& r, Fixed d, int32_t flags) {
  const Rect expected{r.left - d, r.top - d, r.right + d, r.bottom + d};
  Rect target = r;
  if ((flags & kWeightKeepWidth) == 0) {
    target.left = expected.left;
    target.right = expected.right;
  }
  if ((flags & kWeightKeepHeight) == 0) {
    target.top = expected.top;
    target.bottom = expected.bottom;
  }
  const Fixed ew = expected.right - expected.left, eh = expected.bottom - expected.top;
  out = IdentityXform;
  // A negative d can shrink the rectangle to nothing; the identity is answered then, before any
  // division by its size.
  if (ew < 1 || eh < 1) return;
  XformSetTranslate(out, -expected.left, -expected.top);
  XformRecord step{};
  XformSetScale(step, FixedDivide(target.right - target.left, ew), FixedDivide(target.bottom - target.top, eh));
  // XformConcat leaves the product in its second argument, hence the copy back into out after each
  // call.
  XformConcat(out, step);
  out = step;
  XformSetTranslate(step, target.left, target.top);
  XformConcat(out, step);
  out = step;
}

bool CharChangeWeight(ObjRef character, Fixed offset, int32_t flags, int join) {
  const ObjRef outline = CharOutline(character);
  if (outline == kNullObject) return false;
  // From here on the sign is the engine's, the reverse of the caller's.
  offset = -offset;
  const bool keep = (flags & (kWeightKeepWidth | kWeightKeepHeight)) != 0;
  const bool all = (flags & kWeightAllPaths) != 0;
  const ObjRef list = CompPathList(outline);
  Rect reference{};
  bool first = true;
  BezPath* engine = TakeContours(
      list,
      [&](ObjRef p) {
        if (!Taken(p, all)) return false;
        if (keep) {
          // The boxes are gathered while the contours are being chosen, since the kept size refers
          // to their shape before the offset.
          Rect box{};
          PathGetBBox(p, box);
          UniteRect(reference, box, first);
          first = false;
        }
        return true;
      },
      [&](BezPath* e, ObjRef p) { AppendStroke(e, p, offset == 0); });
  if (engine == nullptr) return false;
  // As with strokes, 0 selects the stored widths, and the engine gets a distance of 1.
  const double d = offset == 0 ? 1.0 : FixedToDouble(offset);
  BezPath* result = Consuming(engine, [&](BezPath* e) {
    BezPathForAllContours(e);
    return BezPathOffsetOutline(e, d, JoinCode(join), kMiterLimit, false);
  });
  XformRecord t = IdentityXform;
  WithCleanupOnFailure(
      [&] {
        BezPathForAllNodes(result, kWeightMergeTolerance, true);
        if (keep) {
          // The orientation of the result decides whether the offset grew or shrank the shape, so
          // the sign is matched to it before the expected bounds are computed.
          if (BezPathCommonOrientation(result) == 0) offset = -offset;
          WeightBoundsTransform(t, reference, offset, flags);
          XformRecord inverse{};
          // The final transform acts on the whole outline. Paths that were not taken get the
          // inverse first, so the two cancel for them and only the returned contours change size.
          if (!all && XformInvert(t, inverse)) TransformOutline(outline, inverse);
        }
      },
      [&] { BezPathFree(result); });
  ReturnContours(result, list, !all);
  if (keep) TransformOutline(outline, t);
  CharCleanupPaths(outline, CharFont(character));
  return true;
}

void ChangeWeightOfChar(ObjRef character, const ChangeWeightStep& step) {
  const ObjRef font = CharFont(character);
  // Set up before the weight is converted, so that the conversion runs under this font's em sizes.
  EmUnitScope scales(font != kNullObject ? TagReal(font, kTagEm) : GetFontUnitsPerEm(),
                     font != kNullObject ? TagReal(font, kTagUserEm) : GetInternalUnitsPerEm());
  // Directions are corrected first because the side to which the offset moves a contour depends on
  // its orientation.
  if (step.options.correct_direction != 0) CharCorrectDirection(character, nullptr);
  int32_t flags = kWeightAlways;
  if (step.options.preserve_vertical != 0) flags |= kWeightKeepHeight;
  if (step.options.preserve_horizontal != 0) flags |= kWeightKeepWidth;
  // A run limited to the selection falls back to all paths when no point is selected.
  if (step.selection_only == 0 || PathCountSelected(CharOutline(character), nullptr) == 0) flags |= kWeightAllPaths;
  // Each side moves by half the weight: 20 gives -10 here, which CharChangeWeight turns into 10.
  // The shift rounds down, so -5 becomes -3, and the 64-bit step keeps the negation from
  // overflowing.
  const Fixed offset = InternalToFontUnits(static_cast<Fixed>(-(int64_t{step.options.weight}) >> 1));
  if (CharChangeWeight(character, offset, flags, 0)) {
    PutObject(character, kTagPath, 0, CharOutline(character));
    Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  }
}
