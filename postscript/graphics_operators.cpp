#include "postscript/graphics_operators.h"

#include "postscript/executive.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/xstack.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace {

enum GraphicsCode : int16_t {
  kConcat = 0,
  kCurrentFlat,
  kCurrentLineCap,
  kCurrentLineJoin,
  kCurrentLineWidth,
  kCurrentMatrix,
  kCurrentMiterLimit,
  kCurrentPoint,
  kDefaultMatrix,
  kDTransform,
  kIDTransform,
  kITransform,
  kGRestore,
  kGSave,
  kRotate,
  kScale,
  kSetFlat,
  kSetLineCap,
  kSetLineJoin,
  kSetLineWidth,
  kSetMiterLimit,
  kTransform,
  kTranslate,
  kMetricsFileName,
};

struct OperatorName {
  int16_t code;
  const char* name;
};

// The operator names and the abbreviations illustration programs give them.
constexpr OperatorName kOperators[] = {
    {kMetricsFileName, "QlmMetricsFile"},
    {kSetLineCap, "J"},          {kSetLineCap, "lc"},
    {kSetMiterLimit, "M"},       {kSetMiterLimit, "ml"},
    {kGRestore, "Q"},            {kCurrentFlat, "cf"},
    {kConcat, "concat"},         {kCurrentFlat, "currentflat"},
    {kCurrentLineCap, "currentlinecap"},
    {kCurrentLineJoin, "currentlinejoin"},
    {kCurrentLineWidth, "currentlinewidth"},
    {kCurrentMatrix, "currentmatrix"},
    {kCurrentMiterLimit, "currentmiterlimit"},
    {kCurrentPoint, "currentpoint"},
    {kDefaultMatrix, "defaultmatrix"},
    {kDTransform, "dtransform"}, {kIDTransform, "idtransform"},
    {kITransform, "itransform"}, {kGRestore, "grestore"},
    {kGSave, "gsave"},           {kSetFlat, "i"},
    {kSetLineJoin, "j"},         {kSetLineJoin, "lj"},
    {kGSave, "q"},               {kRotate, "rotate"},
    {kScale, "scale"},           {kSetFlat, "setflat"},
    {kSetLineCap, "setlinecap"}, {kSetLineJoin, "setlinejoin"},
    {kSetLineWidth, "setlinewidth"},
    {kSetMiterLimit, "setmiterlimit"},
    {kSetFlat, "sf"},            {kTransform, "transform"},
    {kTranslate, "translate"},   {kSetLineWidth, "w"},
    {kSetLineWidth, "lw"},
};

// Saves made by the operators and not yet undone, and the defaultmatrix override; shared
// by every executive (main thread only).
struct GraphicsOperatorState {
  int16_t save_depth = 0;
  bool override_on = false;
  XformRecord override_matrix = IdentityXform;
};
GraphicsOperatorState& State() {
  static GraphicsOperatorState state;
  return state;
}

bool IsMatrixArray(ObjRef obj) {
  return obj != kNullObject && IsKindOf(obj, kClassSharedArray) && ContainerLength(obj) == 6;
}

using PointMap = void (*)(Fixed, Fixed, FixedPoint&);

// transform, itransform, dtransform, idtransform: an optional matrix operand stands in for
// the current matrix while the point is mapped.
void MapPoint(ObjRef executive, PointMap map) {
  XformRecord saved;
  graphics::GGetMatrix(saved);
  XformRecord given;
  if (MGPeekMatrix(executive, given) != kNullObject) {
    Release(XPopAny(executive));
    graphics::GSetMatrix(given);
  }
  FixedPoint mapped{};
  TryWithFrame(
      [&] {
        const FixedPoint p = MGPopPoint(executive);
        map(p.x, p.y, mapped);
      },
      [&](int16_t code, int32_t extra) {
        graphics::GSetMatrix(saved);
        Failure(code, extra);
      });
  graphics::GSetMatrix(saved);
  MGPushPoint(executive, mapped);
}

// scale, translate and rotate: with a matrix operand the matrix is filled and pushed back
// and the current matrix stays; without one the current matrix changes.
template <class FillMatrix, class ChangeCurrent>
void MatrixOperator(ObjRef executive, int operands, FillMatrix fill, ChangeCurrent change) {
  XformRecord ignored;
  OwnedRef array(MGPeekMatrix(executive, ignored) != kNullObject ? XPopAny(executive) : kNullObject);
  FixedPoint values{};
  if (operands == 2) {
    values = MGPopPoint(executive);
  } else {
    values.x = XPopMReal(executive);
  }
  if (array.get() == kNullObject) {
    change(values);
    return;
  }
  XformRecord made;
  fill(made, values);
  MGStoreMatrix(array, made);
  XPushObject(executive, array);
}

// Runs `body` on the matrix operand on top of the stack (1003 without one).
template <class Body>
void WithMatrixOperand(ObjRef executive, Body body) {
  XformRecord m;
  const ObjRef array = MGPeekMatrix(executive, m);
  if (array == kNullObject) Failure(kPsErrType, 0);
  body(array, m);
}

intptr_t MGPrimMethod(uint32_t self, MessageArgs a) {
  MGPrim(static_cast<ObjRef>(self), static_cast<int16_t>(a.Int(0)));
  return 1;
}

}  // namespace

void MGPrim(ObjRef executive, int16_t code) {
  using namespace graphics;
  switch (code) {
    case kConcat:
      WithMatrixOperand(executive, [&](ObjRef, const XformRecord& m) {
        GConcat(m);
        Release(XPopAny(executive));
      });
      return;
    case kCurrentFlat: XPushMReal(executive, GGetFlat()); return;
    case kCurrentLineCap: XPushInteger(executive, GGetLineCap()); return;
    case kCurrentLineJoin: XPushInteger(executive, GGetLineJoin()); return;
    case kCurrentLineWidth: XPushMReal(executive, GGetLineWidth()); return;
    case kCurrentMatrix:
      WithMatrixOperand(executive, [](ObjRef array, const XformRecord&) {
        XformRecord current;
        GGetMatrix(current);
        MGStoreMatrix(array, current);
      });
      return;
    case kCurrentMiterLimit: XPushMReal(executive, GGetMiterLimit()); return;
    case kCurrentPoint: {
      FixedPoint user;
      GGetCurrentPoint(user);
      MGPushPoint(executive, user);
      return;
    }
    case kDefaultMatrix:
      WithMatrixOperand(executive, [](ObjRef array, const XformRecord&) {
        XformRecord m;
        if (State().override_on) {
          m = State().override_matrix;
        } else {
          GGetDefaultMatrix(m);
        }
        MGStoreMatrix(array, m);
      });
      return;
    case kDTransform: MapPoint(executive, GTransformDistance); return;
    case kIDTransform: MapPoint(executive, GITransformDistance); return;
    case kITransform: MapPoint(executive, GITransformPoint); return;
    case kTransform: MapPoint(executive, GTransformPoint); return;
    case kGRestore:
      if (State().save_depth == 0) Failure(kPsErrNoSave, 0);
      GRestore();
      --State().save_depth;
      return;
    case kGSave:
      if (GSave() == nullptr) {
        GClearPendingError();
        Failure(kErrStackFull, 0);
      }
      ++State().save_depth;
      return;
    case kRotate:
      MatrixOperator(
          executive, 1, [](XformRecord& m, FixedPoint v) { XformSetRotate(m, v.x); },
          [](FixedPoint v) { GRotate(v.x); });
      return;
    case kScale:
      MatrixOperator(
          executive, 2, [](XformRecord& m, FixedPoint v) { XformSetScale(m, v.x, v.y); },
          [](FixedPoint v) { GScale(v.x, v.y); });
      return;
    case kTranslate:
      MatrixOperator(
          executive, 2, [](XformRecord& m, FixedPoint v) { XformSetTranslate(m, v.x, v.y); },
          [](FixedPoint v) { GTranslate(v.x, v.y); });
      return;
    case kSetFlat: GSetFlat(XPopMReal(executive)); return;
    // A cap or join outside 0..2 is refused by the graphics state (its pending error) and
    // does not stop the run.
    case kSetLineCap: GSetLineCap(static_cast<int16_t>(XPopInteger(executive))); return;
    case kSetLineJoin: GSetLineJoin(static_cast<int16_t>(XPopInteger(executive))); return;
    case kSetLineWidth: GSetLineWidth(XPopMReal(executive)); return;
    case kSetMiterLimit: GSetMiterLimit(XPopMReal(executive)); return;
    case kMetricsFileName: Failure(kPsErrPassOn, 0); return;
    default: Failure(kPsErrUnknownOperator, 0);
  }
}

void MGSetDefaultMatrix(const XformRecord& transform, bool on) {
  State().override_matrix = transform;
  State().override_on = on;
}

void MGResetSaveDepth() { State().save_depth = 0; }
int16_t MGSaveDepth() { return State().save_depth; }

void MGRestoreAll() {
  for (; State().save_depth > 0; --State().save_depth) graphics::GRestore();
}

void MGPushPoint(ObjRef executive, const FixedPoint& point) {
  XPushMReal(executive, point.x);
  XPushMReal(executive, point.y);
}

FixedPoint MGPopPoint(ObjRef executive) {
  FixedPoint p;
  p.y = XPopMReal(executive);
  p.x = XPopMReal(executive);
  return p;
}

void MGStoreMatrix(ObjRef array, const XformRecord& t) {
  const int32_t values[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
  const bool floating = (t.flags & kXformFloat) != 0;
  for (int32_t i = 0; i < 6; ++i) {
    const ObjRef number = floating ? NewXReal(XformFloat(values[i])) : NewMReal(values[i]);
    OwnedRef hold(Retain(number));
    ContainerPut(array, i, number);
  }
}

void MGArrayToMatrix(ObjRef array, XformRecord& out) {
  Fixed values[6];
  for (int32_t i = 0; i < 6; ++i) {
    const ObjRef element = ContainerGet(array, i);
    if (element == kNullObject || !IsKindOf(element, kClassXNumber)) Failure(kPsErrType, 0);
    values[i] = NumGetMReal(element);
  }
  out = IdentityXform;
  out.flags = 0;
  out.a = values[0];
  out.b = values[1];
  out.c = values[2];
  out.d = values[3];
  out.tx = values[4];
  out.ty = values[5];
  XformUpdateFlags(out, true);
}

ObjRef MGPeekMatrix(ObjRef executive, XformRecord& out) {
  if (XStackDepth(OperandStack(executive)) == 0) return kNullObject;
  const ObjRef top = XecutivePeek(executive, 0);
  if (!IsMatrixArray(top)) return kNullObject;
  MGArrayToMatrix(top, out);
  return top;
}

void RegisterGraphicsOperators() {
  for (const OperatorName& row : kOperators) {
    XDefinePrim(kClassMGXecutive, row.name, kMsgMGPrim, static_cast<uint16_t>(row.code));
  }
}

void InstallGraphicsOperatorMethods() { DefineMethod(kClassMGXecutive, kMsgMGPrim, MGPrimMethod); }
