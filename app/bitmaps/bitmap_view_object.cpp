/*
 * Connects the framework's messages for a bitmap view, its information bar and its lock box to the
 * BitmapWindow that does the work. Mouse events are turned into glyph points and passed to the
 * view's tool as begin, moved and end, while keys and modifiers change the tool, the glyph or the
 * lock. The tool, drag and key state of each view lives in one map, reached through InputOf and
 * dropped by BitmapViewForget. While a view is key it posts its tool, font and size as application
 * facts and owns the menu bar's state. InstallBitmapViewObjectMethods registers the handlers.
 */
#include "app/bitmaps/bitmap_view_object.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_clipboard.h"
#include "app/bitmaps/bitmap_magnification.h"
#include "app/bitmaps/bitmap_tool_keys.h"
#include "app/bitmaps/bitmap_view_menus.h"
#include "app/bitmaps/bitmap_window.h"
#include "app/bitmaps/bitmap_window_layout.h"
#include "app/bitmaps/marquee_tool.h"
#include "app/documents/document_view.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "model/document/doc_manager.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace fw = ui::framework;
using app::facts::Fact;
using app::facts::FactName;

namespace bitmaps {
namespace {

// The same number stands in the list of items UpdateBitmapViewMenus enables, so the two must
// change together.
constexpr uint16_t kMagnifyMenu = 700;
constexpr char kMagnifyList[] = "BitmapMagnifyMenu";

// Key codes as the framework delivers them.
constexpr int32_t kKeyBackspace = 0x1008, kKeyDelete = 0x102E, kKeyTab = 0x1009, kKeyEnter = 0x100A,
                  kKeyReturn = 0x100D, kKeySpace = 0x1020;

// The drag and the tools of each pixel view.
struct ViewInput {
  ObjRef tool = kNullObject;   // the tool the mouse goes to
  ObjRef saved = kNullObject;  // the tool to come back to when the modifier keys are let go
  // Set once the tool has accepted the press, cleared at mouse up; moves reach the tool as a drag
  // only in between.
  bool tracking = false;
  // The press began in the lock box, so the next mouse up belongs to the box and not to the tool.
  bool lock_pressed = false;
  bool key = false;  // the view is the application's key view
};
// Keyed by view. A std::map keeps references valid while other views are added, so a handler may
// hold its ViewInput across calls, but not past BitmapViewForget for the same view.
std::map<ObjRef, ViewInput>& Inputs() {
  static std::map<ObjRef, ViewInput> inputs;
  return inputs;
}

struct ToolRow {
  BitmapTool tool;
  ClassId cls;
  // Picks the second instance of a class that serves two tools: the Marquee's move form and the
  // magnifier's Zoom out.
  bool second;
};
// Each tool other than kNone has exactly one row, which makes InstanceOf and KindOf inverses of
// each other. A new tool needs a row here before keys or facts can select it.
constexpr ToolRow kToolRows[] = {
    {BitmapTool::kLine, kClassBMLineTool, false},         {BitmapTool::kRuler, kClassBMRulerTool, false},
    {BitmapTool::kTranspose, kClassTransposeTool, false}, {BitmapTool::kPencil, kClassPencilTool, false},
    {BitmapTool::kEraser, kClassEraserTool, false},       {BitmapTool::kMarqueeSelect, kClassMarqueeTool, false},
    {BitmapTool::kMarqueeMove, kClassMarqueeTool, true},  {BitmapTool::kZoomIn, kClassBMMagnifyTool, false},
    {BitmapTool::kZoomOut, kClassBMMagnifyTool, true},    {BitmapTool::kHand, kClassBMHandTool, false},
};

ObjRef InstanceOf(BitmapTool tool) {
  for (const ToolRow& row : kToolRows) {
    if (row.tool == tool) return ToolInstance(row.cls, row.second);
  }
  return kNullObject;
}

// Compares instances, not classes, because Zoom in and Zoom out share a class. Null and tools that
// are not in the table give kNone, which BBReceiver uses to pass over other tools.
BitmapTool KindOf(ObjRef instance) {
  for (const ToolRow& row : kToolRows) {
    if (instance != kNullObject && ToolInstance(row.cls, row.second) == instance) return row.tool;
  }
  return BitmapTool::kNone;
}

BitmapWindow* WindowOf(uint32_t self) { return BitmapWindow::FromView(static_cast<ObjRef>(self)); }
ObjRef Manager(uint32_t self) { return app::documents::DVGetDocMan(static_cast<ObjRef>(self)); }

// Makes the entry on first use, with the Pencil as its tool. Code that must not bring a forgotten
// view back has to search Inputs() itself, as BitmapViewResignKey does.
ViewInput& InputOf(ObjRef view) {
  ViewInput& in = Inputs()[view];
  if (in.tool == kNullObject) in.tool = ToolInstance(kClassPencilTool);
  return in;
}

// The point is 16.16 fixed, counted from the bottom of the window, while the rectangle counts rows
// from the top. With a client height of 400, y = 0 is row 399 and y = 399 is row 0. The right and
// bottom edges are outside.
bool Inside(const RECT& r, FixedPoint window_point, int client_height) {
  const int x = window_point.x >> 16, y = client_height - 1 - (window_point.y >> 16);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int ClientHeight(const BitmapWindow& w) {
  RECT client{};
  GetClientRect(w.Handle(), &client);
  return client.bottom;
}

// The tool becomes the view's and, while the view is key, the application's.
void UseTool(ObjRef view, ObjRef tool) {
  // InstanceOf gives null for kNone, so a request for no tool leaves the present one in place.
  if (tool == kNullObject) return;
  InputOf(view).tool = tool;
  if (app::facts::FactApplication() != kNullObject && InputOf(view).key) {
    app::facts::PostAppFact(FactName(Fact::kCurTool), tool);
  }
}

// The origin is the lower left corner in glyph units, and the pixel size is divided by the scale:
// an area 300 pixels wide at scale 4 shows 75 units.
Rect VisibleRect(const BitmapWindow& w) {
  const RECT area = w.PixelArea();
  const FixedPoint o = w.Origin();
  return {o.x, o.y, o.x + FixedDivide((area.right - area.left) << 16, w.Scale()),
          o.y + FixedDivide((area.bottom - area.top) << 16, w.Scale())};
}

// The glyph point under a window point, kept inside the view's scroll range.
FixedPoint GlyphAt(const BitmapWindow& w, FixedPoint window_point) {
  const FixedPoint p = w.WindowToGlyph(window_point);
  return {std::clamp(p.x, kBitmapViewLeft * kWhole, kBitmapViewRight * kWhole),
          std::clamp(p.y, kBitmapViewBottom * kWhole, kBitmapViewTop * kWhole)};
}

void RefreshMenus(uint32_t self);

// ---- mouse ----

intptr_t MouseDown(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  const auto* event = a.Ptr<const fw::MouseEvent>(0);
  if (w == nullptr || event == nullptr) return 0;
  ViewInput& in = InputOf(self);
  const FixedPoint at{event->x, event->y};
  // The lock box is tested first and only notes the press. MouseUp toggles the lock if the button
  // also comes up inside the box.
  if (Inside(w->LockBox(), at, ClientHeight(*w))) {
    in.lock_pressed = true;
    return 0;
  }
  const RECT area = w->PixelArea();
  if (!Inside(area, at, ClientHeight(*w)) || in.tool == kNullObject) return 0;
  const FixedPoint p = GlyphAt(*w, at);
  // Temporary bits left from an earlier drag are dropped before the tool starts, so they are not
  // drawn over the glyph.
  w->SetTemporary(kNullObject, kNullObject);
  TryWithFrame(
      [&] {
        Send(in.tool, kMsgToolBegin, p.x, p.y, Manager(self), int32_t(event->clicks));
        // Reached only when the tool's begin did not raise. After a failure the drag never starts,
        // and the later moves and mouse up send the tool no drag messages.
        in.tracking = true;
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  w->Redraw();
  return 0;
}

// The pointer with the button up: the Marquee shows its move instance over the selection, and
// the tool hears where the pointer is and reports it in the information bar.
void Hover(BitmapWindow& w, uint32_t self, FixedPoint at) {
  ViewInput& in = InputOf(self);
  if (in.tool == kNullObject) return;
  const FixedPoint p = GlyphAt(w, at);
  const BitmapTool kind = KindOf(in.tool);
  if (kind == BitmapTool::kMarqueeSelect || kind == BitmapTool::kMarqueeMove) {
    // Changing instance while hovering means the next press already goes to the right one. As in
    // refers to the map entry, the messages below go to the new instance too.
    const BitmapTool wanted = MarqueeHoverMoves(w.BitmapCharacter(), p) ? BitmapTool::kMarqueeMove : BitmapTool::kMarqueeSelect;
    if (wanted != kind) UseTool(self, InstanceOf(wanted));
  }
  TryWithFrame(
      [&] {
        Send(in.tool, kMsgToolUp, p.x, p.y, Manager(self));
        Send(in.tool, kMsgToolInfoFeedback, w.InfoObject(), 0);
      },
      [](int16_t, int32_t) {});
}

// Argument 0 is the kind of event and 1 and 2 are the window point. Without a drag only points
// inside the pixel area count. During a drag there is no such test: GlyphAt clamps the point, so
// the drag can run on past the edge.
intptr_t MouseMoved(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr) return 0;
  ViewInput& in = InputOf(self);
  const FixedPoint at{a.Int(1), a.Int(2)};
  if (!in.tracking) {
    if (int16_t(a.Int(0)) != fw::kMouseLeft && Inside(w->PixelArea(), at, ClientHeight(*w))) Hover(*w, self, at);
    return 0;
  }
  if (int16_t(a.Int(0)) == fw::kMouseLeft) return 0;
  const FixedPoint p = GlyphAt(*w, at);
  TryWithFrame(
      [&] {
        Send(in.tool, kMsgToolMoved, p.x, p.y, Manager(self));
        Send(in.tool, kMsgToolInfoFeedback, w->InfoObject(), 0);
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  w->Redraw();
  return 0;
}

intptr_t MouseUp(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr) return 0;
  ViewInput& in = InputOf(self);
  // A press that began in the lock box ends here wherever the button comes up. Releasing outside
  // the box cancels the toggle.
  if (in.lock_pressed) {
    in.lock_pressed = false;
    if (Inside(w->LockBox(), {a.Int(0), a.Int(1)}, ClientHeight(*w))) w->ToggleLock();
    return 0;
  }
  if (!in.tracking) return 0;
  // Cleared before the tool is told, so a tool that raises while ending cannot leave the drag
  // running.
  in.tracking = false;
  w->SetTemporary(kNullObject, kNullObject);
  TryWithFrame([&] { Send(in.tool, kMsgToolEnd, Manager(self)); },
               [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  // BitmapViewRedraw can put up temporary bits while the tool ends, so they are cleared again
  // before the final drawing shows the glyph's own bits.
  w->SetTemporary(kNullObject, kNullObject);
  ToolSetCursor(in.tool);
  w->Redraw();
  RefreshMenus(self);
  return 0;
}

// While the button is held and the pointer rests outside the pixel area, the drag goes on
// towards it.
intptr_t MouseIdle(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  // The resting pointer is sent on as a move at the same point, with kMouseMoved as its kind
  // because MouseMoved ignores kMouseLeft during a drag. In all other cases the base view's idle
  // method runs.
  if (w != nullptr && InputOf(self).tracking && !Inside(w->PixelArea(), {a.Int(0), a.Int(1)}, ClientHeight(*w))) {
    Send(self, kMsgMRespMouseMoved, int32_t(fw::kMouseMoved), a.Int(0), a.Int(1));
    return 0;
  }
  return LookupMethod(kClassQKView, kMsgMRespMouseIdle)(self, a);
}

// ---- keys ----

// The glyph a typed character names: the one holding its Unicode value, else the character
// number of that code.
int32_t GlyphOfTypedCode(ObjRef font, int32_t code) {
  // The framework's special keys have codes from 0x1000 up, such as 0x1020 for Space, and name no
  // glyph. The -1 given for them is refused by SwitchToGlyph.
  if (font == kNullObject || code <= 0 || code >= 0x1000) return -1;
  const int32_t n = FontGetCharNumByUnicode(font, code);
  // If no glyph holds code 65, glyph number 65 is taken. SwitchToGlyph still checks that number
  // against the font's size.
  return n >= 0 ? n : code;
}

void SwitchToGlyph(BitmapWindow& w, int32_t n) {
  const ObjRef font = TagObject(w.OutlineCharacter(), kTagFont);
  const ObjRef strike = w.Strike();
  // A number outside 0 to the outline font's kTagMaxChars - 1, or a window without a font or
  // strike, leaves the window as it is.
  if (font == kNullObject || strike == kNullObject || n < 0 || n >= TagLong(font, kTagMaxChars)) return;
  const ObjRef outline = FontGetChar(font, n, nullptr, true);
  const ObjRef bitmap = FontGetChar(strike, n, nullptr, true);
  // Both characters are fetched with the same number and set together, so the outline and the
  // bitmap in the window stay the same glyph. The facts posted afterwards announce the new pair.
  w.SetCharacters(outline, bitmap);
  if (app::facts::FactApplication() != kNullObject) {
    app::facts::PostCharSelection(outline);
    app::facts::PostAppFact(FactName(Fact::kBMCharSelection), bitmap);
  }
}

intptr_t KeyDown(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr) return 0;
  const int32_t code = a.Int(0);
  // Space is a modifier here: ModifiersChanged brings in the Hand while it is held, so the key
  // itself must not also pick a glyph.
  if (code == kKeySpace) return 0;
  if (code == kKeyBackspace || code == kKeyDelete) {
    Send(self, kMsgDoClear);
  } else if (code == kKeyTab) {
    // The same call as SelectAll, which passes true as the last argument.
    CommitPasteAndSelect(w->BitmapCharacter(), Manager(self), false);
  } else if (code == kKeyReturn || code == kKeyEnter) {
    w->ToggleLock();
  } else if (!w->Locked()) {
    SwitchToGlyph(*w, GlyphOfTypedCode(TagObject(w->OutlineCharacter(), kTagFont), code));
  } else if (const BitmapTool tool = ToolForNumberKey(code); tool != BitmapTool::kNone) {
    UseTool(self, InstanceOf(tool));
  } else if (CurrentModifiers() & kToolCapsLock) {
    if ((code & 0xFF) == 'G') w->ToggleGuides();
    if ((code & 0xFF) == 'O') w->ToggleOutline();
  }
  w->Redraw();
  RefreshMenus(self);
  return 0;
}

intptr_t ModifiersChanged(uint32_t self, MessageArgs a) {
  ViewInput& in = InputOf(self);
  // The switch works on kinds, so the instances are translated on the way in and back on the way
  // out. From the Pencil, Ctrl+Space+Alt makes Zoom in and then Zoom out current and saves the
  // Pencil. Letting go makes the Pencil current and sets the saved tool to null.
  const ModifierToolSwitch change = SwitchToolForModifiers(static_cast<uint32_t>(a.Int(0)), KindOf(in.tool), KindOf(in.saved));
  for (BitmapTool tool : change.make_current) UseTool(self, InstanceOf(tool));
  in.saved = InstanceOf(change.saved);
  return 0;
}

// ---- key view ----

void SetKeyViewFact(ObjRef view, bool key) {
  const ObjRef app = app::facts::FactApplication();
  // Clearing the fact is skipped once the fact names are gone, since FactName could not be used
  // for the lookup.
  if (app == kNullObject || (!key && !app::facts::FactNamesReady())) return;
  const ObjRef name = FactName(Fact::kKeyView);
  // Another view may have become key already. Its entry must survive the late resignation of this
  // one.
  if (!key && app::facts::PeekAppFact(name) != view) return;
  app::facts::BlackBoardPut(app::facts::AAppGetBlackBoard(app), name, key ? view : kNullObject);
}

intptr_t ViewBecomeKey(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr || app::facts::FactApplication() == kNullObject) return 0;
  ViewInput& in = InputOf(self);
  // Must come before UseTool below, which posts the tool to the application only for a key view.
  in.key = true;
  app::facts::AppRequestAdd(FactName(Fact::kCurTool), self, kMsgBBReceiver);
  app::facts::EnableAppFacts(true);
  app::facts::PostAppFactNumber(FactName(Fact::kPointSize), w->PointSize());
  app::facts::PostAppFact(FactName(Fact::kFont), TagObject(w->OutlineCharacter(), kTagFont));
  // RefreshMenus compares this fact with the view and does nothing on a mismatch, so it has to be
  // set before the call at the end.
  SetKeyViewFact(self, true);
  app::facts::PostAppFact(FactName(Fact::kKeyViewType), FactName(Fact::kBitmapView));
  UseTool(self, in.tool);
  if (const ObjRef menu = fw::MenuBar()) {
    // The submenu's items are replaced by the bitmap list before ShowMagnificationItem selects one
    // of them.
    Send(menu, kMsgMMenuDeleteAll, int32_t(kMagnifyMenu));
    Send(menu, kMsgQKMenuInsStrMenu, int32_t(kMagnifyMenu), kMagnifyList);
  }
  ShowMagnificationItem(w->Scale());
  RefreshMenus(self);
  return 0;
}

intptr_t ViewResignKey(uint32_t self, MessageArgs) {
  BitmapViewResignKey(self);
  return 0;
}

// The application's current tool changed: a bitmap tool becomes the view's. A change of the
// window's characters, their fonts or the outline font's em: the window is drawn again.
intptr_t BBReceiver(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  // The tool is stored directly, not through UseTool, so that receiving the fact does not post it
  // again. Tools that are not bitmap tools leave the view's own tool unchanged.
  if (key == FactName(Fact::kCurTool) && KindOf(value) != BitmapTool::kNone) {
    InputOf(self).tool = value;
    ToolSetCursor(value);
    return 0;
  }
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr || value == kNullObject) return 0;
  const ObjRef outline_font = TagObject(w->OutlineCharacter(), kTagFont);
  // The bitmap character and its strike count as well as the outline character, because the window
  // draws from both fonts.
  const bool ours = value == w->OutlineCharacter() || value == w->BitmapCharacter() || value == w->Strike();
  if ((key == FactName(Fact::kDictChanged) && ours) || (key == FactName(Fact::kEmChanged) && value == outline_font)) {
    w->Redraw();
  }
  return 0;
}

// The view's cursor is its tool's.
intptr_t GetCursor(uint32_t self, MessageArgs) {
  const ObjRef tool = InputOf(self).tool;
  return tool != kNullObject ? static_cast<intptr_t>(ToolCursor(tool)) : 0;
}

constexpr Fact kDocumentFacts[] = {Fact::kDictChanged, Fact::kEmChanged};

// ---- drawing and zoom ----

intptr_t Draw(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  const ObjRef window = fw::ViewWindow(self);
  const ObjRef canvas = window != kNullObject ? static_cast<ObjRef>(Send(window, kMsgMWinGetCanvas)) : kNullObject;
  // The window is painted only when its canvas can hand out a device context; other canvases are
  // passed over.
  if (w == nullptr || canvas == kNullObject || !RespondsTo(canvas, kMsg_MCanvasGetDC)) return 0;
  w->Paint(reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC)));
  return 0;
}

intptr_t ViewUpdate(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) w->Redraw();
  RefreshMenus(self);
  return 0;
}

// Fills whichever of the four results the caller gave a pointer for: the least scale 1, the
// present scale, the scale of the top magnification level and a step of 2. Without a window the
// present scale is 1.
intptr_t GetScale(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  const Fixed s = w != nullptr ? w->Scale() : kWhole;
  if (auto* minimum = a.Ptr<FixedPoint>(0)) *minimum = {kWhole, kWhole};
  if (auto* current = a.Ptr<FixedPoint>(1)) *current = {s, s};
  if (auto* maximum = a.Ptr<FixedPoint>(2)) *maximum = {MagnifyLevelScale(kMagnifyLevels - 1), MagnifyLevelScale(kMagnifyLevels - 1)};
  if (auto* step = a.Ptr<Fixed>(3)) *step = 2 * kWhole;
  return 0;
}

intptr_t Zoom(uint32_t self, MessageArgs a) {
  if (BitmapWindow* w = WindowOf(self)) {
    w->ZoomTo(a.Int(0), {a.Int(1), a.Int(2)});
    w->Redraw();
  }
  return 0;
}

// Answers 0 only when the view has no window. A null pointer still gives 1.
intptr_t GetVisibleRect(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr) return 0;
  if (Rect* out = a.Ptr<Rect>(0)) *out = VisibleRect(*w);
  return 1;
}

// The view moves by whole pixels: the hand's drag of 3.4 units scrolls 3.
intptr_t LimitingScroll(uint32_t self, MessageArgs a) {
  BitmapWindow* w = WindowOf(self);
  if (w == nullptr || (a.Int(0) == 0 && a.Int(1) == 0)) return 0;
  // ScrollBy takes the vertical distance with the opposite sign to the message.
  w->ScrollBy(a.Int(0), -a.Int(1));
  w->Redraw();
  return 0;
}

intptr_t FitInWindowMethod(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) {
    w->FitInWindow();
    w->Redraw();
  }
  return 0;
}

intptr_t Magnify(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  const ObjRef menu = fw::MenuBar();
  if (w == nullptr || menu == kNullObject) return 0;
  const int item = static_cast<int>(Send(menu, kMsgMMenuGetValue, int32_t(kMagnifyMenu)));
  // The item is turned into a scale with the present scale at hand, and the result may equal it.
  // Then the menu is set back to the item for that scale and the view stays where it is.
  const Fixed scale = MagnifyItemScale(item, w->Scale());
  if (scale == w->Scale()) {
    ShowMagnificationItem(scale);
    return 0;
  }
  const Rect v = VisibleRect(*w);
  // ZoomTo gets the middle of what is visible now, so the glyph grows or shrinks about the centre
  // of the window.
  w->ZoomTo(scale, {v.left + (v.right - v.left) / 2, v.top + (v.bottom - v.top) / 2});
  w->Redraw();
  return 0;
}

// ---- commands ----

template <MessageId kMessage>
intptr_t Reverting(uint32_t self, MessageArgs a) {
  // The base view carries out the undo or redo. The window is then drawn again, and the menus are
  // refreshed because the commands that name Undo and Redo have changed. The message is a template
  // parameter so that one body serves both.
  const intptr_t result = LookupMethod(kClassQKView, kMessage)(self, a);
  if (BitmapWindow* w = WindowOf(self)) w->Redraw();
  RefreshMenus(self);
  return result;
}

intptr_t ClearAction(uint32_t self, MessageArgs a) {
  if (BitmapWindow* w = WindowOf(self)) {
    ClearBitmapSelection(w->BitmapCharacter(), Manager(self), static_cast<int16_t>(a.Int(0)));
    w->Redraw();
  }
  return 0;
}

intptr_t SelectAll(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) {
    // True selects everything, where the Tab key passes false. Both go through the same commit of
    // a floating paste.
    CommitPasteAndSelect(w->BitmapCharacter(), Manager(self), true);
    w->Redraw();
  }
  return 0;
}

intptr_t Copy(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) CopyBitmapSelection(w->BitmapCharacter());
  return 0;
}

intptr_t Paste(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) {
    const ObjRef font = TagObject(w->OutlineCharacter(), kTagFont);
    // The strike's point size and the outline font's em go along with the paste. Without a font
    // the em is taken as 1.
    PasteBitmap(w->BitmapCharacter(), Manager(self), w->PointSize(), font != kNullObject ? TagReal(font, kTagEm) : kWhole,
                self);
    w->Redraw();
  }
  return 0;
}

// Answers the outline character, not the bitmap one.
intptr_t GetChar(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  return w != nullptr ? static_cast<intptr_t>(w->OutlineCharacter()) : 0;
}

intptr_t GetPointSize(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  return w != nullptr ? w->PointSize() : 0;
}

intptr_t Yes(uint32_t, MessageArgs) { return 1; }
// Replaces the inherited answer to the help string message with 0.
intptr_t IgnoreMessage(uint32_t, MessageArgs) {
  return 0;
}

void RefreshMenus(uint32_t self) {
  BitmapWindow* w = WindowOf(self);
  const ObjRef menu = fw::MenuBar();
  if (w == nullptr || menu == kNullObject || app::facts::FactApplication() == kNullObject) return;
  // Only the view named by the key view fact may touch the menu bar, so a change in a background
  // window does not overwrite the items of the key one.
  if (app::facts::PeekAppFact(FactName(Fact::kKeyView)) != static_cast<ObjRef>(self)) return;
  UpdateBitmapViewMenus(menu, *w, Manager(self));
}

// ---- the information bar and the lock box ----

intptr_t ShowPosition(uint32_t self, MessageArgs a) {
  // Here self is the information view, and for the lock messages the lock view, so
  // BitmapWindow::FromView has to find the window from these objects as well as from the pixel
  // view.
  if (BitmapWindow* w = WindowOf(self)) w->ShowPosition(a.Int(0), a.Int(1));
  return 0;
}

intptr_t Recalc(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) w->Recalculate();
  return 0;
}

intptr_t IsLocked(uint32_t self, MessageArgs) {
  BitmapWindow* w = WindowOf(self);
  return w != nullptr && w->Locked() ? 1 : 0;
}

intptr_t ToggleLock(uint32_t self, MessageArgs) {
  if (BitmapWindow* w = WindowOf(self)) w->ToggleLock();
  return 0;
}

// The bitmap Hand scrolls as the outline Hand does, through the key view's scroll messages.
intptr_t HandMoved(uint32_t self, MessageArgs a) {
  // Looked up at each call. If the outline Hand has no method for the message, the common tool
  // class handles the move.
  const Method hand = LookupMethod(kClassHandTool, kMsgToolMoved);
  return hand != nullptr ? hand(self, a) : LookupMethod(kClassQlmTool, kMsgToolMoved)(self, a);
}

intptr_t ShowPixelUnderPointer(uint32_t self, MessageArgs a) {
  // Serves both the Hand and the magnifier. The tool's current point is reduced to a pixel and
  // sent to the information object, where ShowPosition receives it.
  const FixedPoint p = PixelUnder(GetToolPoints(self).current);
  Send(a.Obj(0), kMsgTIShowPosition, p.x, p.y);
  return 0;
}

}  // namespace

ObjRef NewBitmapViewObject() {
  const ObjRef view = fw::NewView(kClassBitmapView, nullptr);
  // Called for its effect: it makes the view's entry, with the Pencil as the first tool.
  InputOf(view);
  return view;
}

ObjRef NewBitmapInfoViewObject() { return fw::NewView(kClassBitmapInfoView, nullptr); }
ObjRef NewBitmapLockViewObject() { return fw::NewView(kClassBitmapLockView, nullptr); }

ObjRef BitmapViewTool(ObjRef view) { return InputOf(view).tool; }

void BitmapViewResignKey(ObjRef view) {
  const auto it = Inputs().find(view);
  // A view that is unknown or no longer key is left alone, so a second resignation does nothing.
  if (it == Inputs().end() || !it->second.key) return;
  // Cleared before the check below, so the view stops being key even when the application or the
  // fact names are already gone.
  it->second.key = false;
  if (app::facts::FactApplication() == kNullObject || !app::facts::FactNamesReady()) return;
  app::facts::AppRequestRemove(FactName(Fact::kCurTool), view);
  app::facts::PostAppFact(FactName(Fact::kFont), kNullObject);
  SetKeyViewFact(view, false);
}

// Drops the tool, drag and key state together. References obtained from InputOf for this view are
// invalid afterwards.
void BitmapViewForget(ObjRef view) { Inputs().erase(view); }

void BitmapViewWatchDocument(ObjRef view, ObjRef manager, bool watch) {
  const ObjRef board = manager != kNullObject ? DMAttachFontBB(manager) : kNullObject;
  // At the end of the program the names may be gone before the last window.
  if (board == kNullObject || (!watch && !app::facts::FactNamesReady())) return;
  // Adding and removing walk the same list, so every receiver added for a view is also removed.
  // Call with watch false for the same manager before the view goes away.
  for (const Fact fact : kDocumentFacts) {
    if (watch) {
      app::facts::RPAddReceiver(board, FactName(fact), view, kMsgBBReceiver);
    } else {
      app::facts::RPRemoveReceiver(board, FactName(fact), view);
    }
  }
}

void BitmapViewWheelZoom(BitmapWindow& window, int steps, POINT client) {
  if (steps == 0) return;
  const int item = MagnifyLevelItem(window.Scale());
  const int next = WheelMagnifyItem(item, steps);
  // When the steps lead to no other item, nothing is moved or drawn.
  if (next == item) return;
  RECT rect{};
  // The client height is needed because the pointer's row counts from the top, while WindowToGlyph
  // expects it from the bottom.
  GetClientRect(window.Handle(), &rect);
  // The glyph point under the pointer keeps its place on the screen.
  const FixedPoint under = window.WindowToGlyph({client.x << 16, (rect.bottom - client.y) << 16});
  const Fixed scale = MagnifyLevelScale(next);
  const RECT area = window.PixelArea();
  // Distances from the pointer to the area's left and bottom edges, in glyph units at the new
  // scale. At scale 8, a pointer 80 pixels from the left of a 400 pixel area gives right = 10 and
  // half_w = 25. If it is over x = 30, the new left edge is 30 - 10 = 20 and the centre passed to
  // ZoomTo is 45.
  const Fixed right = FixedDivide((client.x - area.left) << 16, scale);
  const Fixed up = FixedDivide((area.bottom - client.y) << 16, scale);
  const Fixed half_w = FixedDivide(((area.right - area.left) << 16) / 2, scale);
  const Fixed half_h = FixedDivide(((area.bottom - area.top) << 16) / 2, scale);
  window.ZoomTo(scale, {under.x - right + half_w, under.y - up + half_h});
  window.Redraw();
}

void ShowMagnificationItem(Fixed scale) {
  if (const ObjRef menu = fw::MenuBar()) {
    // The scale is snapped first, so the item is looked up with a level's own scale even when the
    // window's lies between two levels.
    Send(menu, kMsgMMenuSetValue, int32_t(kMagnifyMenu), int32_t(MagnifyLevelItem(SnapToMagnifyLevel(scale))));
  }
}

void BitmapViewRedraw(ObjRef view, ObjRef bits, ObjRef paste) {
  BitmapWindow* w = BitmapWindow::FromView(view);
  if (w == nullptr) return;
  // The temporary bits and paste stay in the window until they are replaced or cleared. Null for
  // both clears them, as MouseDown and MouseUp do.
  w->SetTemporary(bits, paste);
  w->Redraw();
}

void InstallBitmapViewObjectMethods() {
  // The object is no larger than a plain framework view, as its state is kept in Inputs() and in
  // the BitmapWindow.
  fw::SetFrameworkInstanceSize(kClassBitmapView, fw::kViewSize);
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  // A message without a row here is not handled by this code. A handler that still needs the base
  // behaviour calls it through LookupMethod, as MouseIdle and Reverting do.
  static const Row kMethods[] = {
      {kClassBitmapView, kMsgMViewDraw, Draw},
      {kClassBitmapView, kMsgMRespAcceptsFirstResponder, Yes},
      {kClassBitmapView, kMsgMRespMouseDown, MouseDown},
      {kClassBitmapView, kMsgMRespMouseMoved, MouseMoved},
      {kClassBitmapView, kMsgMRespMouseUp, MouseUp},
      {kClassBitmapView, kMsgMRespMouseIdle, MouseIdle},
      {kClassBitmapView, kMsgMRespKeyDown, KeyDown},
      {kClassBitmapView, kMsgMRespModifiersChanged, ModifiersChanged},
      {kClassBitmapView, kMsgMWinBecomeKey, ViewBecomeKey},
      {kClassBitmapView, kMsgMWinResignKey, ViewResignKey},
      {kClassBitmapView, kMsgBBReceiver, BBReceiver},
      {kClassBitmapView, kMsgZeruViewUpdate, ViewUpdate},
      {kClassBitmapView, kMsgZeruViewGetScale, GetScale},
      {kClassBitmapView, kMsgZeruViewZoom, Zoom},
      {kClassBitmapView, kMsgZeruViewLimitingScroll, LimitingScroll},
      {kClassBitmapView, kMsgMViewGetVisibleRect, GetVisibleRect},
      {kClassBitmapView, kMsgDoFitInWindow, FitInWindowMethod},
      {kClassBitmapView, kMsgDoMagnify, Magnify},
      {kClassBitmapView, kMsgDoUndo, Reverting<kMsgDoUndo>},
      {kClassBitmapView, kMsgDoRedo, Reverting<kMsgDoRedo>},
      {kClassBitmapView, kMsgDoClearAction, ClearAction},
      {kClassBitmapView, kMsgDoSelectAll, SelectAll},
      {kClassBitmapView, kMsgDoCopy, Copy},
      {kClassBitmapView, kMsgDoPaste, Paste},
      {kClassBitmapView, kMsgViewGetChar, GetChar},
      {kClassBitmapView, kMsgGetPointSize, GetPointSize},
      {kClassBitmapView, kMsgGetHelpString, IgnoreMessage},
      {kClassBitmapView, kMsg_MViewGetCursor, GetCursor},
      {kClassBitmapInfoView, kMsgTIShowPosition, ShowPosition},
      {kClassBitmapInfoView, kMsgDoRecalcButton, Recalc},
      {kClassBitmapLockView, kMsgBMLockViewIsLocked, IsLocked},
      {kClassBitmapLockView, kMsgBMLockViewToggleLock, ToggleLock},
      {kClassBMHandTool, kMsgToolMoved, HandMoved},
      {kClassBMHandTool, kMsgToolInfoFeedback, ShowPixelUnderPointer},
      {kClassBMMagnifyTool, kMsgToolInfoFeedback, ShowPixelUnderPointer},
  };
  for (const Row& row : kMethods) DefineMethod(row.cls, row.message, row.method);
}

}  // namespace bitmaps
