#include "app/tools/freehand_tool.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "app/tools/drawing_helpers.h"
#include "app/tools/free_draw_settings.h"
#include "app/tools/freehand_feedback.h"
#include "app/tools/freehand_setup.h"
#include "app/tools/freehand_stroke.h"
#include "app/tools/path_insertion.h"
#include "app/tools/tool_framework.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_pen.h"
#include "model/bitmaps/contour_tracer.h"
#include "model/edit/stroke_commands.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::tools {
namespace {

constexpr size_t kToolSwitchesOffset = 16, kPressureSwitch = 1, kCalligraphicSwitch = 2,
                 kCapSwitch = 4, kJoinSwitch = 5;
constexpr Fixed kSampleScale = 0x2000;  // 1/8: sample units back to path units
constexpr int kSampleShift = 13;
constexpr int16_t kSpacingPixels = 3;
constexpr int32_t kPlainID = 106, kVariableID = 137, kCalligraphicID = 138;

// The state every stroke shares: the samples of the stroke in hand, the widths, the pressure
// level and the width kept from the last stroke.
struct FreehandState {
  StrokeRecorder recorder;
  Fixed current = 0, previous = 0, saved = 0;
  int32_t level = 0;
};

FreehandState& State() {
  static FreehandState state;
  return state;
}

uint8_t* SettingsRecord() {
  uint8_t* record = nullptr;
  TryWithFrame([&] { record = static_cast<uint8_t*>(GetPrefPtr(kFreeDrawPreference)); }, [](int16_t, int32_t) {});
  return record;
}

FreeDrawSettings Settings() {
  const uint8_t* record = SettingsRecord();
  return record != nullptr ? ReadFreeDrawSettings(std::span<const uint8_t>(record, kFreeDrawSettingsSize))
                           : FreeDrawSettings{};
}

Fixed NextWidth(const FreehandMode& mode) {
  FreehandState& s = State();
  s.previous = s.current;
  s.current = StrokeWidthNext(mode, s.level);
  return s.current;
}

// About three device pixels, in sample units.
int16_t MinimumSpacing() {
  FixedPoint d{};
  graphics::GITransformDistance(GetFontUnitsRatio(), 0, d);
  const Fixed pixel_unit = 8 * std::abs(d.x != 0 ? d.x : d.y);
  return static_cast<int16_t>(((pixel_unit / 8) >> kSampleShift) * kSpacingPixels);
}

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  FreehandState& s = State();
  s.current = s.saved;
  const FreehandMode mode = FreehandModeOf(Settings());
  const FixedPoint at{a.Int(0), a.Int(1)};
  s.recorder.Begin(at, MinimumSpacing());
  NextWidth(mode);
  s.recorder.Add(at, NextWidth(mode));
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  const ToolPoints p = GetToolPoints(self);
  State().recorder.Add(p.current, NextWidth(FreehandModeOf(Settings())));
  return 0;
}

FixedPoint PointOf(const StrokeSample& s) { return {s.x << kSampleShift, s.y << kSampleShift}; }

// The newest piece of the stroke: with a pen, the pen's shape over the last two segments (or at
// the last sample for a dotted line), its extent included in the bounds; with the plain tool a
// dot per sample for a dotted line, else the last segment.
intptr_t FeedbackMethod(uint32_t, MessageArgs a) {
  const auto samples = State().recorder.Samples();
  Rect bounds = kEmptyRect;
  if (!samples.empty()) {
    const size_t n = samples.size();
    const FixedPoint last = PointOf(samples[n - 1]);
    const FixedPoint before = n > 1 ? PointOf(samples[n - 2]) : last;
    bounds = OrderedRect(before, last);
    const bool highlight = a.Int(1) != 0;
    const FreehandMode mode = FreehandModeOf(Settings());
    const FreehandState& s = State();
    if (mode.pressure || mode.calligraphic) {
      if (mode.dotted) {
        StrokeDrawSegment(mode, last, last, s.previous, s.current, bounds);
      } else if (n == 1 || !(before == last)) {
        if (n > 2) StrokeDrawSegment(mode, PointOf(samples[n - 3]), before, s.previous, s.current, bounds);
        StrokeDrawSegment(mode, before, last, s.previous, s.current, bounds);
      }
    } else if (mode.dotted) {
      DrawPointMarker(7, last.x, last.y, highlight);
    } else if (!(before == last)) {
      DrawDragFrame(before, last, highlight);
    }
  }
  if (Rect* out = a.Ptr<Rect>(2)) *out = bounds;
  return 0;
}

// A fitted stroke: its centre line in path units with each point's width (eighths of a unit)
// in its outgoing handle's flag word, and the outline of the pen around it, if the pen has one.
struct FittedStroke {
  ObjRef path = kNullObject;
  BezPath* outline = nullptr;
};

// The fitter's path with its handles made smooth (and lined up with a calligraphic nib) and its
// on-curve flags cleared, still in sample units.
ObjRef FitCentreLine(const FreehandMode& mode, std::span<const StrokeSample> samples, bool* widths) {
  const ObjRef fitted = FitStrokeSamples(StrokeFitParamsFor(mode.tight, mode.calligraphic, mode.pen_angle), samples,
                                         widths);
  if (fitted == kNullObject) return kNullObject;
  const ObjRef path = Retain(fitted);
  WithCleanupOnFailure(
      [&] {
        bitmaps::AlignSmoothHandles(path);
        if (mode.calligraphic) StrokeAlignHandles(path, mode.pen_angle);
        uint32_t on_curve = kClearPointFlags;
        PathTripleForAll(path, ClearTripleFlags, &on_curve);
      },
      [&] { Release(path); });
  return path;
}

// The flat nib's sweep: half the pen's width along the pen angle (one unit when the width is
// 0) and a sixteenth of a unit across it.
BezPath* CalligraphicOutline(const FreehandMode& mode, ObjRef path) {
  const Fixed width = InternalToFontUnits(mode.pen_width);
  XformRecord rotation{};
  XformSetRotate(rotation, mode.pen_angle);
  FixedPoint nib{};
  XformVector(rotation, width != 0 ? width / 2 : kFixedOne, 0, nib);
  XformSetRotate(rotation, mode.pen_angle - 90 * kFixedOne);
  FixedPoint cross{};
  XformVector(rotation, kFixedOne / 16, 0, cross);
  BezPath* engine = BezPathNew();
  BezPath* outline = nullptr;
  WithCleanupOnFailure(
      [&] {
        if (mode.pressure) {
          PathTriplesToEngine(engine, path);
        } else {
          PathToEngine(engine, path);
        }
        outline = BezPathExpandStroke(engine, FixedToDouble(nib.x), FixedToDouble(nib.y), FixedToDouble(cross.x),
                                      FixedToDouble(cross.y));
      },
      [&] { BezPathFree(engine); });
  BezPathFree(engine);
  return outline;
}

// The variable-weight pen's outline: the centre line stroked with its points' widths, with the
// settings' cap and join.
BezPath* VariableWeightOutline(ObjRef path) {
  const FreeDrawSettings settings = Settings();
  BezPath* engine = BezPathNew();
  Fixed width = 0;
  WithCleanupOnFailure([&] { width = PathTriplesToEngine(engine, path); }, [&] { BezPathFree(engine); });
  return EngineExpandStroke(engine, width, EngineJoinCode(settings.switches[kJoinSwitch]),
                            EngineCapCode(settings.switches[kCapSwitch]));
}

FittedStroke FitStroke(const FreehandMode& mode, std::span<const StrokeSample> samples) {
  bool widths = false;
  FittedStroke stroke;
  stroke.path = FitCentreLine(mode, samples, &widths);
  if (stroke.path == kNullObject) return stroke;
  WithCleanupOnFailure(
      [&] {
        StrokeRescaleWidths(stroke.path, kSampleScale);
        XformRecord eighth{};
        XformSetScale(eighth, kSampleScale, kSampleScale);
        PathTransform(stroke.path, eighth);
        if (mode.calligraphic) {
          stroke.outline = CalligraphicOutline(mode, stroke.path);
        } else if (mode.pressure && widths) {
          stroke.outline = VariableWeightOutline(stroke.path);
        }
        ClearFlagsAndCleanup(stroke.path, kNullObject,
                             kClearIncomingFlags | kClearPointFlags | kClearOutgoingFlags | kClearThenCleanup);
      },
      [&] {
        if (stroke.outline != nullptr) BezPathFree(stroke.outline);
        Release(stroke.path);
      });
  return stroke;
}

intptr_t EndMethod(uint32_t, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  FreehandState& s = State();
  s.saved = s.current;
  const std::vector<StrokeSample> samples(s.recorder.Samples().begin(), s.recorder.Samples().end());
  s.recorder.Clear();
  if (samples.empty()) return 0;
  const FreehandMode mode = FreehandModeOf(Settings());
  if (samples.size() == 1) {
    const ObjRef shape = StrokeClickShape(mode, PointOf(samples[0]), samples[0].width << kSampleShift);
    if (shape != kNullObject) AddPathAsCommand(manager, Retain(shape), kFreehandCommandNumber);
    return 0;
  }
  const FittedStroke stroke = FitStroke(mode, samples);
  if (stroke.path == kNullObject) return 0;
  AddStrokeAsCommand(manager, stroke.path, stroke.outline, ToolHitTolerance(true), kFreehandCommandNumber);
  return 0;
}

// Plain → variable weight → calligraphic → calligraphic with pressure → plain.
intptr_t ToggleMethod(uint32_t, MessageArgs) {
  uint8_t* record = SettingsRecord();
  if (record == nullptr) return 0;
  FreeDrawSettings settings = ReadFreeDrawSettings(std::span<const uint8_t>(record, kFreeDrawSettingsSize));
  const int mode = (settings.switches[kPressureSwitch] ? 1 : 0) | (settings.switches[kCalligraphicSwitch] ? 2 : 0);
  const int next = (mode + 1) & 3;
  settings.switches[kPressureSwitch] = static_cast<int16_t>(next & 1);
  settings.switches[kCalligraphicSwitch] = static_cast<int16_t>((next >> 1) & 1);
  std::memcpy(record + kToolSwitchesOffset, settings.switches.data(), sizeof settings.switches);
  return FreehandDisplayID(next & 1, next & 2);
}

intptr_t DisplayIDMethod(uint32_t, MessageArgs) {
  const FreehandMode mode = FreehandModeOf(Settings());
  return FreehandDisplayID(mode.pressure, mode.calligraphic);
}

intptr_t EditParmsMethod(uint32_t, MessageArgs) { return FreehandEditParms() ? 1 : 0; }

intptr_t TrueMethod(uint32_t, MessageArgs) { return 1; }
intptr_t NothingMethod(uint32_t, MessageArgs) { return 0; }

}  // namespace

int32_t FreehandDisplayID(bool pressure, bool calligraphic) {
  return calligraphic ? kCalligraphicID : pressure ? kVariableID : kPlainID;
}

void ResetFreehandState() { State() = FreehandState{}; }

void InstallFreehandToolMethods() {
  DefineMethod(kClassFreehandTool, kMsgToolBegin, BeginMethod);
  DefineMethod(kClassFreehandTool, kMsgToolMoved, MovedMethod);
  DefineMethod(kClassFreehandTool, kMsgToolGrafFeedback, FeedbackMethod);
  DefineMethod(kClassFreehandTool, kMsgToolEnd, EndMethod);
  DefineMethod(kClassFreehandTool, kMsgToolToggleParms, ToggleMethod);
  DefineMethod(kClassFreehandTool, kMsgToolGetDisplayID, DisplayIDMethod);
  DefineMethod(kClassFreehandTool, kMsgToolEditParms, EditParmsMethod);
  DefineMethod(kClassFreehandTool, kMsgToolDrawsHandles, TrueMethod);
  DefineMethod(kClassFreehandTool, kMsgToolDoesntWantBuffers, TrueMethod);
  DefineMethod(kClassFreehandTool, kMsgToolWantsErase, NothingMethod);
  DefineMethod(kClassFreehandTool, kMsgToolWantsAutoscroll, NothingMethod);
  DefineMethod(kClassFreehandTool, kMsgToolKeyDown, NothingMethod);
}

}  // namespace app::tools
