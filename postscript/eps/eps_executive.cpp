#include "postscript/eps/eps_executive.h"

#include <algorithm>
#include <string>

#include "model/document/list_text.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_array.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "postscript/executive_state.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics_operators.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

using namespace graphics;

enum ReaderState : int16_t { kSkip = 0, kProlog = 1, kArtwork = 2, kSkipData = 3 };

// The reader's state for the one file being read (main thread only).
struct EpsReader {
  int16_t state = kSkip;
  int16_t creator = kCreatorNone;
  bool eomode = false;
  Fixed grey = 0;
  int16_t saved_state = kSkip;
  std::string marker;
  int32_t skip_count = 0;
  bool marker_read = false;
  int32_t point_limit = 0;
  // The executive's artwork: the composite path, its list, the current subpath, the style.
  ObjRef path = kNullObject;
  ObjRef list = kNullObject;
  ObjRef current = kNullObject;
  ObjRef style = kNullObject;
};
EpsReader& Reader() {
  static EpsReader reader;
  return reader;
}

struct OperatorName {
  int16_t code;
  const char* name;
};
// The dialect's operators: the structuring comments that set the creator and the state,
// then the path, paint and colour operators under their own and their abbreviated names.
// "v" takes the current point as its first control point and "y" its end point as its second,
// as the files of the illustration programs mean them (code 18 and code 17).
constexpr OperatorName kOperators[] = {
    {3, "%%BeginProcSet: Inkhaven_header 2 0"},  {4, "%%BeginProcSet: Inkhaven_header 3 0"},
    {8, "%%BeginProcSet: TypeStyler_header 1 0"}, {5, "%%BeginProcSet:Adobe_Illustrator_1.1 0 0"},
    {6, "%%Creator: Adobe Illustrator 88(TM) 1.2"}, {2, "%%Creator: Inkhaven"},
    {5, "%%Creator:Adobe Illustrator(TM) 1.1"},  {1, "%%EndProlog"},
    {9, "%%EndSetup"},
    {34, "A"},  {26, "B"},  {16, "C"},  {25, "F"},  {43, "G"},  {40, "K"},  {34, "Ka"}, {29, "L"},
    {31, "N"},  {31, "np"}, {34, "0"},  {34, "R"},  {45, "S"},  {28, "U"},  {18, "V"},  {11, "W"},
    {41, "X"},  {34, "xa"}, {17, "Y"},
    {10, "_noop_"}, {34, "a"}, {13, "b"}, {11, "clip"}, {11, "clp"}, {14, "closepath"}, {14, "cp"},
    {16, "c"},  {16, "cv"}, {16, "curveto"}, {42, "d"}, {42, "dsh"}, {34, "e"}, {19, "eoclip"},
    {20, "eofill"}, {21, "eomode"}, {22, "eoradialfill"}, {23, "eorectfill"}, {12, "f"}, {25, "fill"},
    {24, "fp"}, {24, "fps"}, {43, "g"}, {14, "h"}, {34, "I"}, {40, "k"}, {34, "ka"},
    {29, "l"},  {29, "li"}, {29, "lineto"}, {30, "m"}, {30, "mo"}, {30, "moveto"}, {31, "n"},
    {31, "newpath"}, {32, "pathbbox"}, {33, "pathforall"}, {34, "o"}, {34, "r"}, {35, "radialfill"},
    {36, "rectfill"}, {37, "rcurveto"}, {38, "rlineto"}, {39, "rmoveto"}, {15, "s"},
    {40, "setcmykcolor"}, {34, "setcolor"}, {42, "setdash"}, {43, "setgray"}, {44, "setrgbcolor"},
    {34, "show"}, {45, "stroke"}, {34, "tm"}, {27, "u"}, {18, "v"}, {41, "x"}, {17, "y"},
    {46, "filter"},
};

// Style bits.
constexpr int32_t kFillRuleMask = 0x3;
constexpr int32_t kStrokeOn = 0x40;

void CheckComplexity() {
  const EpsReader& r = Reader();
  if (r.point_limit > 0 && r.path != kNullObject && PathCountTriples(r.path) > r.point_limit) {
    Failure(kErrEpsTooComplex, 0);
  }
}

// A line, curve or close needs a subpath to add to.
void NeedSubpath() {
  if (Reader().current != kNullObject) return;
  FailWithExplanation(kErrEpsUnknownFormat, kExtraEpsReadingFile,
                      "The artwork draws a line, a curve or a close before it starts a path with a moveto.");
}

// Ends the current subpath: cleaned, dropped when it has fewer than two point triples or
// repeats an earlier subpath (artwork that fills and strokes one shape gives one outline).
void FinishSubpath() {
  EpsReader& r = Reader();
  const ObjRef sub = r.current;
  if (sub == kNullObject) return;
  r.current = kNullObject;
  PathCleanup(sub);
  bool drop = PathCountTriples(sub) <= 1;
  const int32_t n = MListSize(r.list);
  for (int32_t i = 0; !drop && i + 1 < n; ++i) {
    const ObjRef earlier = MListAt(r.list, i);
    drop = earlier != kNullObject && earlier != sub && PointArraysEqual(earlier, sub);
  }
  if (drop) MListDelItem(r.list, sub);
}

FixedPoint Mapped(Fixed x, Fixed y) {
  FixedPoint p;
  GTransformPoint(x, y, p);
  return p;
}

void MoveTo(FixedPoint p) {
  EpsReader& r = Reader();
  GMoveTo(p.x, p.y);
  FinishSubpath();
  const ObjRef sub = ObjectNew(kClassCubicPath);
  MListInsLast(r.list, sub);
  r.current = sub;
  const FixedPoint m = Mapped(p.x, p.y);
  PathMoveto(sub, m.x, m.y);
}

void LineTo(FixedPoint p) {
  NeedSubpath();
  GMoveTo(p.x, p.y);
  const FixedPoint m = Mapped(p.x, p.y);
  PathLineto(Reader().current, m.x, m.y);
}

void CurveTo(FixedPoint p1, FixedPoint p2, FixedPoint p3) {
  NeedSubpath();
  GMoveTo(p3.x, p3.y);
  const FixedPoint a = Mapped(p1.x, p1.y), b = Mapped(p2.x, p2.y), c = Mapped(p3.x, p3.y);
  PathCurveto(Reader().current, a.x, a.y, b.x, b.y, c.x, c.y);
}

void ClosePath() {
  NeedSubpath();
  PathSetClosed(Reader().current, 1);
}

FixedPoint CurrentPoint() {
  FixedPoint p;
  GGetCurrentPoint(p);
  return p;
}

FixedPoint Offset(FixedPoint base, FixedPoint d) { return {base.x + d.x, base.y + d.y}; }

void RecordFill(bool even_odd) {
  const ObjRef style = Reader().style;
  const int32_t flags = (TagLong(style, kTagFlags) & ~kFillRuleMask) | (even_odd ? 1 : 0);
  PutLong(style, kTagFlags, 0, flags);
  PutReal(style, kTagFillGray, 0, Reader().grey);
}

void RecordStroke() {
  const ObjRef style = Reader().style;
  int32_t flags = TagLong(style, kTagFlags) & ~(kStrokeOn | 0x3C);
  flags |= kStrokeOn | ((GGetLineCap() & 3) << 2) | ((GGetLineJoin() & 3) << 4);
  PutLong(style, kTagFlags, 0, flags);
  const Fixed w = GGetLineWidth();
  FixedPoint d;
  GTransformDistance(w, w, d);
  PutReal(style, kTagStrokeWidth, 0, FixedLength(d.x, d.y));
  PutReal(style, kTagLineGray, 0, Reader().grey);
}

// The grey of red, green and blue fractions, each term truncated.
void SetGreyFromRgb(int64_t r, int64_t g, int64_t b) {
  const int64_t grey = r * 3 / 10 + g * 59 / 100 + b * 11 / 100;
  Reader().grey = static_cast<Fixed>(std::clamp<int64_t>(grey, 0, kFixedOne));
  GSetGray(Reader().grey);
}

uint16_t Ink(Fixed v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

void SetGreyFromCmyk(Fixed c, Fixed m, Fixed y, Fixed k) {
  RgbColor rgb{};
  CmykToRgb(CmykColor{Ink(c), Ink(m), Ink(y), Ink(k)}, rgb);
  SetGreyFromRgb(rgb.r, rgb.g, rgb.b);
}

// The two points before the end point of a v or y curve come from the stack or the current
// point; then the curve runs as curveto.
void CurveFromStack(ObjRef executive) {
  const FixedPoint p3 = MGPopPoint(executive);
  const FixedPoint p2 = MGPopPoint(executive);
  const FixedPoint p1 = MGPopPoint(executive);
  CurveTo(p1, p2, p3);
}

void PathBBox(ObjRef executive) {
  Rect box = kEmptyRect;
  if (Reader().path != kNullObject) StylePathBBox(Reader().style, Reader().path, box);
  XPushMReal(executive, box.left);
  XPushMReal(executive, box.top);
  XPushMReal(executive, box.right);
  XPushMReal(executive, box.bottom);
}

struct ForAllProcs {
  ObjRef executive;
  ObjRef move, line, curve, close;
};
ForAllProcs& ProcsOf(PathWalkContext& c) { return *static_cast<ForAllProcs*>(c.user); }
void ForAllMove(Fixed x, Fixed y, PathWalkContext& c) {
  MGPushPoint(ProcsOf(c).executive, {x, y});
  XExecObject(ProcsOf(c).executive, ProcsOf(c).move, true);
}
void ForAllLine(Fixed x, Fixed y, PathWalkContext& c) {
  MGPushPoint(ProcsOf(c).executive, {x, y});
  XExecObject(ProcsOf(c).executive, ProcsOf(c).line, true);
}
void ForAllCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  const ObjRef e = ProcsOf(c).executive;
  MGPushPoint(e, {x1, y1});
  MGPushPoint(e, {x2, y2});
  MGPushPoint(e, {x3, y3});
  XExecObject(e, ProcsOf(c).curve, true);
}
void ForAllClose(PathWalkContext& c) { XExecObject(ProcsOf(c).executive, ProcsOf(c).close, true); }

void PathForAllOperator(ObjRef executive) {
  OwnedRef close(XPopObject(executive, kClassXProc));
  OwnedRef curve(XPopObject(executive, kClassXProc));
  OwnedRef line(XPopObject(executive, kClassXProc));
  OwnedRef move(XPopObject(executive, kClassXProc));
  if (Reader().path == kNullObject) return;
  ForAllProcs procs{executive, move, line, curve, close};
  PathWalkContext c;
  PathWalkInit(Reader().path, c, nullptr);
  c.moveto = ForAllMove;
  c.lineto = ForAllLine;
  c.curveto = ForAllCurve;
  c.closepath = ForAllClose;
  c.user = &procs;
  PathForAll(Reader().path, c);
}

void PopN(ObjRef executive, int32_t n) {
  for (int32_t i = 0; i < n; ++i) Release(XPopAny(executive));
}

// Token filtering: structuring comments run as names; other tokens run only in the prolog
// and artwork states; data after `filter` is skipped up to its marker.
int EPSTokenFilter(PSToken* token, void* context) {
  const auto* params = static_cast<XecutiveParams*>(context);
  const ObjRef executive = params->executive;
  EpsReader& r = Reader();
  const std::string_view text(token->text, size_t(std::max<int16_t>(token->length, 0)));
  if (r.state == kSkipData) {
    if (!r.marker_read) {
      r.marker = XPopString(executive).substr(0, 260);
      r.skip_count = XPopInteger(executive) + 1;
      r.marker_read = true;
    }
    if (text == r.marker && --r.skip_count <= 0) {
      r.state = r.saved_state;
      Release(XPopAny(executive));
      r.marker.clear();
      r.marker_read = false;
    }
    return 0;
  }
  const bool comment = token->kind == kTokenComment;
  TryWithFrame(
      [&] {
        if (comment) {
          if (text.size() > 1 && text[1] == '%') {
            OwnedRef name(Retain(FindMName(kClassMName, text)));
            XExecObject(executive, name, false);
          }
          return;
        }
        if (r.state == kSkip) return;
        const int result = XecutiveHandleToken(token, context);
        // Interpreter errors inside the artwork are passed over; the reader's own stop it.
        if (result != 0 && (result < kPsErrRange || result > kPsErrNoSave)) Failure(static_cast<int16_t>(result), 0);
      },
      [&](int16_t code, int32_t extra) {
        if (r.state == kProlog && !comment) r.state = kSkip;
        if (code >= kPsErrRange && code <= kPsErrNoSave && !StateOf(executive).exhausted) {
          SetLastFailure(0, 0);
          return;
        }
        Failure(code, extra);
      });
  return 0;
}

// Runs text through the filter (the built-in prolog).
void RunThroughFilter(ObjRef executive, std::string_view text) {
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(text.size());
  memory->Write(n, text.data());
  memory->SetPosition(0);
  OwnedRef stream(Retain(NewStreamObject(kClassFilter, std::make_shared<Filter>(memory))));
  XBatch(executive, stream, EPSTokenFilter);
}

std::string BuiltInProlog() {
  std::string text;
  for (int32_t item = 1;; ++item) {
    const std::string line = ListItemText("EPSHeader", item);
    if (line.empty()) break;
    text += line + "\r";
  }
  return text;
}

// The operator names join the interpreter's one operator dictionary, once for each
// dictionary the interpreter makes (a shutdown makes it afresh).
void RegisterEPSOperators() {
  InitPostScript();
  const ObjRef dict = Interpreter().operator_dict;
  if (Send(dict, kMsgMDictKnown, FindMName(kClassMName, "eomode")) != 0) return;
  for (const OperatorName& row : kOperators) {
    XDefinePrim(kClassEPSXecutive, row.name, kMsgEPSPrim, static_cast<uint16_t>(row.code));
  }
}

intptr_t EPSPrimMethod(uint32_t self, MessageArgs a) {
  EPSPrim(static_cast<ObjRef>(self), static_cast<int16_t>(a.Int(0)));
  return 1;
}

void FreeArtwork() {
  EpsReader& r = Reader();
  if (r.path != kNullObject) SendFree(r.path);
  if (r.style != kNullObject) SendFree(r.style);
  r.path = r.list = r.current = r.style = kNullObject;
}

}  // namespace

void EPSPrim(ObjRef executive, int16_t code) {
  EpsReader& r = Reader();
  const bool needs_path = code >= 11 && code <= 45 && code != 21 && code != 34 && code != 40 && code != 41 &&
                          code != 42 && code != 43 && code != 44;
  if (needs_path) CheckComplexity();
  switch (code) {
    case 1:
      if (r.creator == kCreatorInkhaven) r.state = kArtwork;
      return;
    case 2: r.creator = kCreatorInkhaven; r.state = kSkip; return;
    case 3: r.creator = kCreatorInkhaven2; r.state = kSkip; return;
    case 4: r.creator = kCreatorInkhaven3; r.state = kSkip; return;
    case 5: r.creator = kCreatorIllustrator11; r.state = kSkip; return;
    case 6: r.creator = kCreatorIllustrator88; r.state = kSkip; return;
    case 8: r.creator = kCreatorTypeStyler; r.state = kSkip; return;
    case 9: r.state = kArtwork; return;
    case 10: case 19: case 27: case 28: case 31: return;
    case 11:
      // Clipping paths do not become outline.
      if (r.current != kNullObject) {
        MListDelItem(r.list, r.current);
        r.current = kNullObject;
      }
      return;
    case 12:
      ClosePath();
      RecordFill(false);
      RecordFill(r.eomode);
      return;
    case 13: ClosePath(); RecordFill(false); RecordStroke(); return;
    case 14: ClosePath(); return;
    case 15: ClosePath(); RecordStroke(); return;
    case 16: CurveFromStack(executive); return;
    case 17:
      // v: the end point is also the second control point.
      XecutivePushPeek(executive, 1);
      XecutivePushPeek(executive, 1);
      CurveFromStack(executive);
      return;
    case 18: {
      // y: the current point is the first control point.
      MGPushPoint(executive, CurrentPoint());
      XecutiveRoll(executive, 2, 6);
      CurveFromStack(executive);
      return;
    }
    case 20: RecordFill(true); return;
    case 21: r.eomode = XPopBoolean(executive); return;
    case 22: case 35: RecordFill(code == 22); PopN(executive, r.creator == kCreatorInkhaven2 ? 5 : 4); return;
    case 23: case 36: RecordFill(code == 23); PopN(executive, r.creator == kCreatorInkhaven2 ? 10 : 8); return;
    case 24: {
      OwnedRef exec_name(Retain(FindMName(kClassMName, "exec")));
      XExecObject(executive, exec_name, false);
      return;
    }
    case 25: RecordFill(r.eomode); return;
    case 26: RecordFill(false); RecordStroke(); return;
    case 29: LineTo(MGPopPoint(executive)); return;
    case 30: MoveTo(MGPopPoint(executive)); return;
    case 32: PathBBox(executive); return;
    case 33: PathForAllOperator(executive); return;
    case 34: PopN(executive, 1); return;
    case 37: {
      const FixedPoint d3 = MGPopPoint(executive), d2 = MGPopPoint(executive), d1 = MGPopPoint(executive);
      const FixedPoint base = CurrentPoint();
      CurveTo(Offset(base, d1), Offset(base, d2), Offset(base, d3));
      return;
    }
    case 38: LineTo(Offset(CurrentPoint(), MGPopPoint(executive))); return;
    case 39: MoveTo(Offset(CurrentPoint(), MGPopPoint(executive))); return;
    case 40: {
      const Fixed k = XPopMReal(executive), y = XPopMReal(executive), m = XPopMReal(executive);
      const Fixed c = XPopMReal(executive);
      SetGreyFromCmyk(c, m, y, k);
      return;
    }
    case 41: {
      const Fixed t = XPopMReal(executive);
      Release(XPopAny(executive));  // the colour's name
      const Fixed k = XPopMReal(executive), y = XPopMReal(executive), m = XPopMReal(executive);
      const Fixed c = XPopMReal(executive);
      SetGreyFromCmyk(FixedMultiply(c, t), FixedMultiply(m, t), FixedMultiply(y, t), FixedMultiply(k, t));
      return;
    }
    case 42: PopN(executive, 2); return;
    case 43:
      r.grey = XPopMReal(executive);
      GSetGray(r.grey);
      return;
    case 44: {
      const Fixed b = XPopMReal(executive), g = XPopMReal(executive), red = XPopMReal(executive);
      SetGreyFromRgb(red, g, b);
      return;
    }
    case 45: RecordStroke(); return;
    case 46:
      PopN(executive, 1);
      r.saved_state = r.state;
      r.state = kSkipData;
      r.marker_read = false;
      return;
    default: Failure(kPsErrUnknownOperator, 0);
  }
}

int16_t EPSCreatorKind() { return Reader().creator; }

ObjRef NewEPSExecutive() {
  RegisterEPSClasses();
  return NewExecutive(kClassEPSXecutive, false);
}

ObjRef XReadEPSUnfitted(ObjRef executive, const StreamRef& stream, ObjRef* style, int32_t point_limit) {
  EpsReader& r = Reader();
  FreeArtwork();
  r = EpsReader{};  // the creator kind, the even-odd mode and the grey start afresh for every file
  r.point_limit = point_limit;
  r.state = kProlog;
  MGResetSaveDepth();
  GSave();
  ObjRef result = kNullObject;
  auto cleanup = [&] {
    GRestore();
    MGRestoreAll();
    MGSetDefaultMatrix(IdentityXform, false);
  };
  WithCleanupOnFailure(
      [&] {
        GSetMatrix(IdentityXform);
        MGSetDefaultMatrix(IdentityXform, true);
        RunThroughFilter(executive, BuiltInProlog());
        r.state = kSkip;
        r.path = NewCompPath();
        r.list = CompPathList(r.path);
        r.style = NewQlmStyle(kClassQlmStyle, 0, 0, false, 0, 0, 0, 0);
        OwnedRef source(Retain(NewStreamObject(kClassFilter, std::make_shared<Filter>(stream))));
        XBatch(executive, source, EPSTokenFilter);
        FinishSubpath();
      },
      [&] {
        cleanup();
        FreeArtwork();
      });
  cleanup();
  result = r.path;
  *style = r.style;
  r.path = r.list = r.current = r.style = kNullObject;
  return result;
}

ObjRef XReadEPS(ObjRef executive, const StreamRef& stream, ObjRef* style, Rect& rect, int32_t point_limit) {
  ObjRef path = XReadEPSUnfitted(executive, stream, style, point_limit);
  WithCleanupOnFailure(
      [&] {
        Rect b{};
        PathGetBBox(path, b);
        const int64_t height = int64_t{b.bottom} - b.top;
        // Nothing to fit, or no height to fit (only horizontal lines): no usable outline.
        if (PathCountTriples(path) < 2 || RectNormaliseEmpty(b) || height <= 0) {
          FailWithExplanation(kErrEpsNoPath, 0, "The artwork has no height to fit into the glyph.");
        }
        const Fixed s = FixedDivide(rect.bottom - rect.top, static_cast<Fixed>(height));
        XformRecord t, step;
        XformSetTranslate(t, -b.left, -b.top);
        XformSetScale(step, s, s);
        XformConcat(t, step);
        t = step;
        XformSetTranslate(step, rect.left, rect.top);
        XformConcat(t, step);
        t = step;
        PathTransform(path, t);
        Rect placed{};
        XformRectBounds(t, b, placed);
        rect = placed;
      },
      [&] {
        SendFree(path);
        SendFree(*style);
        *style = kNullObject;
      });
  return path;
}

void RegisterEPSClasses() {
  RegisterPostScriptClasses();
  DefineMethod(kClassEPSXecutive, kMsgEPSPrim, EPSPrimMethod);
  RegisterEPSOperators();
}
