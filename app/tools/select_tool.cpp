#include "app/tools/select_tool.h"

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
#include "ui/framework/canvas/drawing_helpers.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr int32_t kHitCharacterOffset = 48;
constexpr int32_t kHitKindOffset = 52;
constexpr int32_t kHitDetailOffset = 56;
constexpr int32_t kReferenceOffset = 60;

constexpr int32_t kNothingHit = -1;
constexpr int32_t kSelectionHit = 0;
constexpr int kSelectedMarker = 2;  // a filled square

// Hit modes.
enum class Mode { kSelected, kAny, kToggle, kContour };

void StoreHit(ObjRef tool, const SelectToolHit& hit) {
  StoreInstanceI32(tool, kHitCharacterOffset, static_cast<int32_t>(hit.character));
  StoreInstanceI32(tool, kHitKindOffset, hit.kind);
  StoreInstanceI32(tool, kHitDetailOffset, hit.detail);
  StoreInstanceI32(tool, kReferenceOffset, hit.reference.x);
  StoreInstanceI32(tool, kReferenceOffset + 4, hit.reference.y);
}

// The characters being edited (not retained), or none.
ObjRef EditedCharacters() { return app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kCharSelection)); }

// The contours of a character's path (components are not contours).
template <class Routine>
void ForEachContour(ObjRef character, Routine&& routine) {
  const ObjRef path = character != kNullObject ? TagObject(character, kTagPath) : kNullObject;
  const ObjRef list = path != kNullObject ? CompPathList(path) : kNullObject;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef contour = MListAt(list, i);
    if (contour != kNullObject && IsKindOf(contour, kClassPointArray)) routine(contour, i);
  }
}

template <class Routine>
void ForEachTriple(ObjRef contour, Routine&& routine) {
  const int32_t n = PathCountTriples(contour);
  for (int32_t i = 0; i < n; ++i) {
    PathTriple t{};
    PathGetTriple(contour, i, t);
    if (routine(t, i)) PathSetTriple(contour, i, t);
  }
}

bool Inside(const Rect& r, const PathPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

void SetSelected(PathPoint& p, bool on) {
  p.flags = on ? p.flags | kPointSelected : p.flags & ~kPointSelected;
}

void SelectAll(ObjRef character, bool on) {
  ForEachContour(character, [&](ObjRef contour, int32_t) {
    ForEachTriple(contour, [&](PathTriple& t, int32_t) {
      if (((t.on.flags & kPointSelected) != 0) == on) return false;
      SetSelected(t.on, on);
      return true;
    });
  });
}

// The first on-curve point of the characters inside the rectangle (only selected ones when
// asked); the selection changes as the mode says.
SelectToolHit PickPoint(ObjRef characters, const Rect& area, Mode mode) {
  SelectToolHit hit;
  for (int32_t c = 0; characters != kNullObject && c < MListSize(characters) && hit.character == kNullObject; ++c) {
    const ObjRef character = MListAt(characters, c);
    ForEachContour(character, [&](ObjRef contour, int32_t index) {
      if (hit.character != kNullObject) return;
      ForEachTriple(contour, [&](PathTriple& t, int32_t triple) {
        if (hit.character != kNullObject || !Inside(area, t.on)) return false;
        if (mode == Mode::kSelected && !(t.on.flags & kPointSelected)) return false;
        hit = {character, kSelectionHit, (index << 16) | triple, {t.on.x, t.on.y}};
        if (mode == Mode::kToggle) SetSelected(t.on, !(t.on.flags & kPointSelected));
        if (mode == Mode::kAny) SetSelected(t.on, true);
        return mode == Mode::kToggle || mode == Mode::kAny;
      });
      if (hit.character != kNullObject && mode == Mode::kContour) {
        ForEachTriple(contour, [](PathTriple& t, int32_t) {
          SetSelected(t.on, true);
          return true;
        });
      }
    });
  }
  return hit;
}

// Every selected point of the path moves with its handles.
void MoveSelected(ObjRef path, FixedPoint d) {
  const ObjRef list = CompPathList(path);
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef contour = MListAt(list, i);
    if (contour == kNullObject || !IsKindOf(contour, kClassPointArray)) continue;
    ForEachTriple(contour, [&](PathTriple& t, int32_t) {
      if (!(t.on.flags & kPointSelected)) return false;
      for (PathPoint* p : {&t.in, &t.on, &t.out}) {
        p->x += d.x;
        p->y += d.y;
      }
      return true;
    });
  }
}

FixedPoint Delta(const ToolPoints& p) { return {p.current.x - p.start.x, p.current.y - p.start.y}; }

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  uint32_t flags = ToolGetFlags(self) & ~kToolConstrained;
  const FixedPoint at{a.Int(0), a.Int(1)};
  const FixedPoint d = ToolHitTolerancePoint();
  const Rect area{at.x - d.x, at.y - d.y, at.x + d.x, at.y + d.y};
  const ObjRef characters = EditedCharacters();
  const bool shift = CurrentModifiers() & kToolShift;
  const Mode mode = a.Int(3) >= 2 ? Mode::kContour : shift ? Mode::kToggle : Mode::kSelected;
  SelectToolHit hit = PickPoint(characters, area, mode);
  if (hit.character == kNullObject && mode == Mode::kSelected) {
    // A plain click off the selection starts afresh: everything deselected, then the point
    // under the pointer (if any) selected.
    for (int32_t c = 0; characters != kNullObject && c < MListSize(characters); ++c) {
      SelectAll(MListAt(characters, c), false);
    }
    hit = PickPoint(characters, area, Mode::kAny);
  }
  if (hit.character != kNullObject) {
    // The drag starts exactly on the point.
    SetToolPoints(self, hit.reference, hit.reference, hit.reference);
  } else {
    hit.reference = at;
  }
  StoreHit(self, hit);
  ToolSetFlags(self, flags | kToolConstrained);
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  ToolSetFlags(self, ToolGetFlags(self) | kToolConstrained);
  return 0;
}

intptr_t DrawsHandlesMethod(uint32_t self, MessageArgs) {
  return GetSelectToolHit(self).character == kNullObject || (ToolGetFlags(self) & kToolConstrained) != 0;
}

Rect OrderedRect(FixedPoint a, FixedPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Releasing a marquee selects the points inside it.
void SelectInside(const Rect& area) {
  const ObjRef characters = EditedCharacters();
  for (int32_t c = 0; characters != kNullObject && c < MListSize(characters); ++c) {
    ForEachContour(MListAt(characters, c), [&](ObjRef contour, int32_t) {
      ForEachTriple(contour, [&](PathTriple& t, int32_t) {
        if (!Inside(area, t.on) || (t.on.flags & kPointSelected)) return false;
        SetSelected(t.on, true);
        return true;
      });
    });
  }
}

intptr_t EndMethod(uint32_t self, MessageArgs a) {
  const ObjRef manager = a.Obj(0);
  const SelectToolHit hit = GetSelectToolHit(self);
  const ToolPoints points = GetToolPoints(self);
  if (hit.character == kNullObject) {
    SelectInside(OrderedRect(points.start, points.current));
    return 0;
  }
  const FixedPoint d = Delta(points);
  if (d.x == 0 && d.y == 0) return 0;
  const ObjRef path = TagObject(hit.character, kTagPath);
  if (path == kNullObject) return 0;
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, kMoveCommandNumber);
  WithCleanupOnFailure(
      [&] {
        const ObjRef moved = static_cast<ObjRef>(Send(path, kMsgClone));
        MoveSelected(moved, d);
        app::undo::TDCPutObj(command, hit.character, kTagPath, 0, moved);
        app::undo::TDCDictChanged(command, hit.character, app::undo::kWholeDictionaryTag);
        DMPerformCommand(manager, command);
      },
      [&] { Send(command, kMsgFree); });
  return 0;
}

// While dragging, the moved contours are stroked and their selected points marked.
intptr_t GrafFeedbackMethod(uint32_t self, MessageArgs a) {
  Rect* out = a.Ptr<Rect>(2);
  if (out != nullptr) *out = kEmptyRect;
  const SelectToolHit hit = GetSelectToolHit(self);
  const ToolPoints points = GetToolPoints(self);
  if (!(ToolGetFlags(self) & kToolConstrained)) return 0;
  if (hit.character == kNullObject) {
    const Rect marquee = OrderedRect(points.start, points.current);
    GraphicsStateScope saved;
    graphics::GSetGray(0x8000);
    graphics::GSetLineWidth(0);
    graphics::GNewPath();
    graphics::GMoveTo(marquee.left, marquee.top);
    graphics::GLineTo(marquee.right, marquee.top);
    graphics::GLineTo(marquee.right, marquee.bottom);
    graphics::GLineTo(marquee.left, marquee.bottom);
    graphics::GClosePath();
    graphics::GStroke();
    if (out != nullptr) {
      *out = marquee;
      ui::framework::OutsetRectByHandle(*out);
    }
    return 0;
  }
  const ObjRef path = TagObject(hit.character, kTagPath);
  const FixedPoint d = Delta(points);
  if (path == kNullObject) return 0;
  const ObjRef moved = Retain(static_cast<ObjRef>(Send(path, kMsgClone)));
  Rect area = kEmptyRect;
  WithCleanupOnFailure(
      [&] {
        MoveSelected(moved, d);
        GraphicsStateScope saved;
        graphics::GSetGray(0);
        graphics::GSetLineWidth(0);
        graphics::GNewPath();
        PathToCallbacks(moved);
        graphics::GStroke();
        ForEachContour(hit.character, [&](ObjRef contour, int32_t) {
          ForEachTriple(contour, [&](PathTriple& t, int32_t) {
            if (!(t.on.flags & kPointSelected)) return false;
            const Fixed x = t.on.x + d.x, y = t.on.y + d.y;
            DrawPointMarker(kSelectedMarker, x, y, true);
            Rect dot{x, y, x, y};
            ui::framework::OutsetRectByHandle(dot);
            Rect grown{};
            RectUnion(area, dot, grown);
            area = grown;
            return false;
          });
        });
      },
      [&] { Release(moved); });
  Release(moved);
  if (out != nullptr) *out = area;
  return 0;
}

// The bar shows where the point is and how far and in which direction it moved.
intptr_t InfoFeedbackMethod(uint32_t self, MessageArgs a) {
  const ObjRef info = a.Obj(0);
  const SelectToolHit hit = GetSelectToolHit(self);
  const ToolPoints p = GetToolPoints(self);
  if (!(ToolGetFlags(self) & kToolConstrained)) {
    Send(info, kMsgTIShowPosition, p.current.x, p.current.y);
  } else if (hit.character == kNullObject) {
    Send(info, kMsgTIShowPositionSize, p.current.x, p.current.y, p.current.x - p.start.x, p.current.y - p.start.y);
  } else {
    Send(info, kMsgTIShowPositionDistAngle, p.current.x, p.current.y, hit.reference.x, hit.reference.y);
  }
  return 0;
}

}  // namespace

SelectToolHit GetSelectToolHit(ObjRef tool) {
  return {static_cast<ObjRef>(LoadInstanceI32(tool, kHitCharacterOffset)), LoadInstanceI32(tool, kHitKindOffset),
          LoadInstanceI32(tool, kHitDetailOffset),
          {LoadInstanceI32(tool, kReferenceOffset), LoadInstanceI32(tool, kReferenceOffset + 4)}};
}

void InstallSelectToolMethods() {
  DefineMethod(kClassSelectTool, kMsgToolBegin, BeginMethod);
  DefineMethod(kClassSelectTool, kMsgToolMoved, MovedMethod);
  DefineMethod(kClassSelectTool, kMsgToolEnd, EndMethod);
  DefineMethod(kClassSelectTool, kMsgToolDrawsHandles, DrawsHandlesMethod);
  DefineMethod(kClassSelectTool, kMsgToolGrafFeedback, GrafFeedbackMethod);
  DefineMethod(kClassSelectTool, kMsgToolInfoFeedback, InfoFeedbackMethod);
}
