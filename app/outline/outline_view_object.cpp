/*
 * Connects a framework view object to the OutlineWindow behind it by answering the framework's
 * messages. The object carries a plain pointer to the window in its instance data; handlers fetch
 * it through OutlineViewObjectWindow and do nothing to the view once it is null. A mouse position
 * goes from window to glyph coordinates, is snapped, reaches the tool with the view's screen as
 * current canvas, and is then announced as a track fact before the window is invalidated.
 * InstallOutlineViewObjectMethods has to run before the first object is made, because it sets the
 * instance size that has room for the pointer.
 */
#include "app/outline/outline_view_object.h"

#include <cstring>

#include "app/documents/document_view.h"
#include "app/facts/app_facts.h"
#include "app/outline/outline_menu_values.h"
#include "app/facts/fact_names.h"
#include "app/outline/modifier_switch.h"
#include "app/outline/outline_keys.h"
#include "app/outline/outline_menus.h"
#include "app/outline/outline_snap.h"
#include "app/outline/outline_window.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace {

// The window pointer lies directly behind the framework's own view data. It is read and written
// with memcpy, which makes no demand on the alignment of that offset.
constexpr int32_t kStateOffset = fw::kViewSize;
constexpr int32_t kOutlineViewSize = kStateOffset + static_cast<int32_t>(sizeof(OutlineWindow*));

// The selection tool's hit flags follow the view: hints and zones on the Hints layer, the
// advance width and the vertical metrics on the Outline layer, points and preview as shown.
void UpdateSelectToolFlags(ObjRef tool, const OutlineView& view) {
  // Starts from the tool's present flags, so bits not named below survive the update.
  uint32_t flags = ToolGetFlags(tool);
  const auto set = [&](uint32_t bits, bool on) { flags = on ? flags | bits : flags & ~bits; };
  set(kToolHitHints | kToolHitZones, view.SelectedLayer() == kLayerHints);
  set(kToolHitAdvance | kToolHitVertMetrics, view.SelectedLayer() == kLayerOutline);
  set(kToolShowPoints, (view.State() & kViewShowPoints) != 0);
  set(kToolPreview, (view.State() & kViewPreview) != 0);
  ToolSetFlags(tool, flags);
}

ObjRef Manager(ObjRef self) { return app::documents::DVGetDocMan(self); }

// The magnification menu (a list element of the menu bar) and the view menu's check marks.
constexpr uint16_t kMagnifyMenu = 700;
constexpr char kMagnifyList[] = "OutlineMagnifyMenu";
struct CheckMark {
  uint16_t item;
  uint32_t state_bit;
};
// The last three pairs must agree with the template arguments of SnapSwitch, which reads the same
// items back into the same bits.
constexpr CheckMark kViewChecks[] = {
    {250, kViewPreview}, {260, kViewShowPoints}, {310, kViewSnapPoints}, {320, kViewSnapGuides}, {330, kViewSnapGrid}};

// The key view puts the magnification levels into menu 700 and its state into the checks.
void FillViewMenus(const OutlineView& view) {
  const ObjRef menu = fw::MenuBar();
  if (menu == kNullObject) return;
  // The menu is emptied first, because this runs each time the view becomes key and the levels
  // would otherwise pile up. The current level is set at the end, once its item exists again.
  Send(menu, kMsgMMenuDeleteAll, int32_t(kMagnifyMenu));
  Send(menu, kMsgQKMenuInsStrMenu, int32_t(kMagnifyMenu), kMagnifyList);
  for (const CheckMark& c : kViewChecks) {
    Send(menu, kMsgMMenuSetValue, int32_t(c.item), int32_t((view.State() & c.state_bit) != 0));
  }
  ShowMagnification(view);
}

// The menu bar follows what a command, a drag or a key changed.
void RefreshMenus(OutlineWindow& w, ObjRef self) { UpdateOutlineMenus(w.View(), self, false); }

void Redraw(OutlineWindow& w) {
  // Marks the whole client area without erasing it; the painting itself follows when the window
  // gets its paint message, so several calls in a row cost one repaint.
  InvalidateRect(w.Handle(), nullptr, FALSE);
}

// Runs a tool message in the view's coordinates; a failure is reported and ends the drag.
template <class Body>
void WithTool(OutlineWindow& w, Body&& body) {
  // The body may not run at all, as RunOnScreen does nothing without a screen, and after a
  // reported failure control returns here normally. A caller that depends on the body having
  // finished must record that itself, as MouseDown does with its flag.
  TryWithFrame([&] { w.View().RunOnScreen(body); }, [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
}

// The free-drawing tool's track facts reach the view directly; every other tool's are posted.
void Track(OutlineView& view, std::string_view name, ObjRef tool) {
  if (ClassOf(tool) == kClassFreehandTool) {
    view.Notifications().Receive(name, static_cast<intptr_t>(tool));
  } else {
    view.Notifications().PostTrack(name, tool);
  }
}

// The receiver of the view's registrations: fact names to the view's handling, the layer
// facts' numbers as integers.
intptr_t BBReceiver(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  using app::facts::Fact;
  struct Key {
    Fact fact;
    const char* name;
    bool number;
  };
  static constexpr Key kKeys[] = {{Fact::kCurTool, "CurTool", false},       {Fact::kDictChanged, "DictChanged", false},
                                  {Fact::kEmChanged, "EmChanged", false},   {Fact::kUpdateInterpLink, "UpdateInterpLink", false},
                                  {Fact::kSelectedLayer, "SelectedLayer", true}, {Fact::kLayerInfoChanged, "LayerInfoChanged", true},
                                  {Fact::kTrackBegin, "TrackBegin", false}, {Fact::kTrackMoved, "TrackMoved", false},
                                  {Fact::kTrackEnd, "TrackEnd", false}};
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  for (const Key& k : kKeys) {
    // Names are compared as object references, not as text, so a key matches only if it is the
    // very object FactName answers. An unknown key is ignored.
    if (app::facts::FactName(k.fact) != key) continue;
    const intptr_t v = k.number ? app::facts::GetIntegerValue(value) : static_cast<intptr_t>(value);
    w->View().Notifications().Receive(k.name, v);
    return 0;
  }
  return 0;
}

intptr_t Draw(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const ObjRef window = fw::ViewWindow(self);
  const ObjRef canvas = window != kNullObject ? static_cast<ObjRef>(Send(window, kMsgMWinGetCanvas)) : kNullObject;
  // Painting needs a device context, so a window without a canvas, or with one that cannot give a
  // DC, draws nothing.
  if (w == nullptr || canvas == kNullObject || !RespondsTo(canvas, kMsg_MCanvasGetDC)) return 0;
  w->PaintView(reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC)));
  return 0;
}

intptr_t AcceptsFirstResponder(uint32_t, MessageArgs) { return 1; }

intptr_t MouseDown(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const auto* event = a.Ptr<const fw::MouseEvent>(0);
  if (w == nullptr || event == nullptr) return 0;
  OutlineView& view = w->View();
  const ObjRef tool = view.CurrentTool();
  if (tool == kNullObject) return 0;
  // Done at each press, since the selected layer and the point and preview switches may have
  // changed since the last one.
  if (ClassOf(tool) == kClassSelectTool) UpdateSelectToolFlags(tool, view);
  FixedPoint p = w->WindowToGlyph({event->x, event->y});
  bool begun = false;
  WithTool(*w, [&] {
    // The selection tool receives the press position unsnapped; its later drag positions do go
    // through the snap in MouseMoved.
    if (ClassOf(tool) != kClassSelectTool) SnapOutlinePoint(view, p, true);
    Send(tool, kMsgToolBegin, p.x, p.y, Manager(self), int32_t(event->clicks));
    begun = true;
  });
  // Without a screen, or after a failure in the tool, the press ends here. No TrackBegin goes out
  // for a drag the tool did not start.
  if (!begun) return 0;
  Track(view, "TrackBegin", tool);
  Redraw(*w);
  return 0;
}

// The pointer moving with the button up: the current tool hears where it is and the bar shows
// it; leaving the view empties the bar's position.
void Hover(OutlineWindow& w, ObjRef self, int16_t phase, FixedPoint at) {
  OutlineView& view = w.View();
  if (phase == fw::kMouseLeft) {
    if (view.Bar() != nullptr) view.Bar()->ShowNothing();
    return;
  }
  const ObjRef tool = view.CurrentTool();
  if (tool == kNullObject) return;
  FixedPoint p = w.WindowToGlyph(at);
  WithTool(w, [&] {
    // Snaps as a drag would, so the tool and the bar get the position a click would use with a
    // snapping tool, but silently and without touching the last snap kind.
    SnapOutlinePoint(view, p, false);
    p = ClampToViewFrame(p);
    Send(tool, kMsgToolUp, p.x, p.y, Manager(self));
  });
  view.Notifications().PostTrack("TrackUp", tool);
}

intptr_t MouseMoving(uint32_t self, MessageArgs a) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) Hover(*w, self, int16_t(a.Int(0)), {a.Int(1), a.Int(2)});
  return 0;
}

intptr_t MouseMoved(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  OutlineView& view = w->View();
  // A drag stays with the tool of the last track fact, even if the current tool has been switched
  // meanwhile. With no drag under way the movement is treated as hovering.
  const ObjRef tool = view.TrackedTool();
  if (tool == kNullObject || !(view.State() & kViewTracking)) {
    Hover(*w, self, int16_t(a.Int(0)), {a.Int(1), a.Int(2)});
    return 0;
  }
  // During a drag the other phases, such as the pointer leaving the view, are ignored, so the bar
  // is not emptied.
  if (a.Int(0) != fw::kMouseMoved) return 0;
  FixedPoint p = w->WindowToGlyph({a.Int(1), a.Int(2)});
  WithTool(*w, [&] {
    // Clamping comes after snapping, because a snap can land outside the frame: with a grid step
    // of 10, 1012 rounds to 1010 and is then held at 1000. The tool therefore never hears of a
    // coordinate beyond 1000 either way.
    SnapOutlinePoint(view, p, true);
    p = ClampToViewFrame(p);
    // A point outside the visible area scrolls the view towards it.
    if (Send(tool, kMsgToolWantsAutoscroll)) Send(self, kMsgZeruViewAutoscroll, p.x, p.y, 0, 0);
    Send(tool, kMsgToolMoved, p.x, p.y, Manager(self));
  });
  Track(view, "TrackMoved", tool);
  Redraw(*w);
  return 0;
}

intptr_t MouseUp(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  OutlineView& view = w->View();
  const ObjRef tool = view.TrackedTool();
  if (tool == kNullObject || !(view.State() & kViewTracking)) return 0;
  // The end message carries no position; the tool has to finish from the last one it was sent.
  WithTool(*w, [&] { Send(tool, kMsgToolEnd, Manager(self)); });
  // The end is posted whatever the tool, whereas Track hands the begin and the moves of the
  // free-drawing tool straight to the view.
  view.Notifications().PostTrack("TrackEnd", tool);
  view.SetStateBits(kViewRedraw | kViewSelectionChanged);
  ToolSetCursor(tool);
  Redraw(*w);
  RefreshMenus(*w, self);
  return 0;
}

// The key view posts its glyph as the selection every command acts on.
intptr_t BecomeKey(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  // The view goes first, so its font's em scales are in force before the glyph is posted as the
  // selection and the menus are filled.
  w->View().BecomeKey();
  if (app::facts::FactApplication() != kNullObject) app::facts::PostCharSelection(w->View().Character());
  SetKeyView(self, true);
  FillViewMenus(w->View());
  UpdateOutlineMenus(w->View(), self, true);
  app::outline::ReadOutlineViewMenuValues();
  return 0;
}

intptr_t ResignKey(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) w->View().ResignKey();
  // Runs even when the window is already detached, so the object does not remain registered as the
  // key view.
  SetKeyView(self, false);
  return 0;
}

// The framework's update of the view: the menus follow the glyph while the view is key.
intptr_t ViewUpdate(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) RefreshMenus(*w, self);
  return 0;
}

// The clip view around the view scrolled: the view shows the clip's area and draws itself.
intptr_t CoordsChanged(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) w->FollowScroll();
  return 0;
}
// Follows the scroll as CoordsChanged does, but answers 1 once the view has moved along and 0 when
// no window is attached.
intptr_t ScrollUpdate(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  w->FollowScroll();
  return 1;
}

intptr_t GetChar(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  // The reference is handed out without a retain: it belongs to the view and holds only until the
  // view switches glyphs or goes away.
  return w != nullptr ? w->View().Character() : kNullObject;
}

intptr_t GetInfoView(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  return w != nullptr ? w->View().InfoViewObject() : kNullObject;
}

// Undo and redo change the glyph under the view: it is drawn again.
template <MessageId kMessage>
intptr_t Reverting(uint32_t self, MessageArgs a) {
  // Calls the method of kClassQKView directly, since sending the message to the object again would
  // land in this handler. It runs before the marks are set, so the redraw and the menus see the
  // glyph after the change, and its result is passed back unchanged.
  const intptr_t result = LookupMethod(kClassQKView, kMessage)(self, a);
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) {
    w->View().SetStateBits(kViewRedraw | kViewSelectionChanged);
    Redraw(*w);
    RefreshMenus(*w, self);
  }
  return result;
}

intptr_t FitInWindow(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) {
    w->View().FitInWindow();
    // The fit has changed the view's menu value, which reaches the menu bar only through this
    // call.
    ShowMagnification(w->View());
    Redraw(*w);
  }
  return 0;
}

intptr_t Magnify(uint32_t self, MessageArgs a) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) {
    w->View().Magnify(a.Int(0));
    // Also runs when the item had no scale to apply; the menu then goes back to showing the level
    // the view really has.
    ShowMagnification(w->View());
    Redraw(*w);
  }
  return 0;
}

// Keys the view does not handle go on to the next responder.
intptr_t KeyDown(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w == nullptr) return 0;
  // Kept only for comparison: a key can switch the view to another glyph, and the window title has
  // to follow when it does.
  const ObjRef shown = w->View().Character();
  const bool handled = OutlineViewKeyDown(w->View(), a.Int(0));
  if (w->View().Character() != shown) w->Retitle();
  if (!handled) {
    if (const ObjRef next = fw::RespondGetNext(self)) Send(next, kMsgMRespKeyDown, a.Int(0));
  }
  // Done for unhandled keys too, because the next responder may have changed the glyph.
  Redraw(*w);
  RefreshMenus(*w, self);
  return 0;
}

intptr_t ModifiersChanged(uint32_t self, MessageArgs a) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) OutlineModifiersChanged(w->View(), static_cast<uint16_t>(a.Int(0)));
  return 0;
}

intptr_t ToggleInfoVisible(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) w->ToggleInfoBar();
  return 0;
}

intptr_t ToggleLock(uint32_t self, MessageArgs) {
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) w->View().ToggleLock();
  return 0;
}

// The snap switches: the menu bar has toggled the item's check mark already.
template <uint16_t kItem, uint32_t kBit>
intptr_t SnapSwitch(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const ObjRef menu = fw::MenuBar();
  if (w == nullptr || menu == kNullObject) return 0;
  // The check mark is read and copied instead of the bit being flipped, so the view and the menu
  // cannot drift apart. Without a menu bar there is nothing to read and the switch stays as it is.
  w->View().SetSnap(kBit, Send(menu, kMsgMMenuGetValue, int32_t(kItem)) != 0);
  return 0;
}

}  // namespace

void ShowMagnification(const OutlineView& view) {
  if (const ObjRef menu = fw::MenuBar()) {
    Send(menu, kMsgMMenuSetValue, int32_t(kMagnifyMenu), int32_t(view.MagnifyMenuValue()));
  }
}

ObjRef NewOutlineViewObject(OutlineWindow* window) {
  const ObjRef view = fw::NewView(kClassOutlineView, nullptr);
  // Only the address is stored and no ownership is taken. The window must call
  // OutlineViewObjectDetach before it goes away while the object lives on, or later messages would
  // reach a dead window.
  std::memcpy(HandleData(view) + kStateOffset, &window, sizeof window);
  return view;
}

void OutlineViewObjectDetach(ObjRef view) {
  OutlineWindow* none = nullptr;
  std::memcpy(HandleData(view) + kStateOffset, &none, sizeof none);
}

OutlineWindow* OutlineViewObjectWindow(ObjRef view) {
  // The class test comes before the read, because an object of another class need not have any
  // data at this offset. After a detach the stored pointer is null, which callers handle in the
  // same way as a wrong object.
  if (view == kNullObject || !IsKindOf(view, kClassOutlineView)) return nullptr;
  OutlineWindow* window = nullptr;
  std::memcpy(&window, HandleData(view) + kStateOffset, sizeof window);
  return window;
}

void InstallOutlineViewObjectMethods() {
  // Set ahead of the methods and of any instance: an object made with the smaller framework size
  // would have no room for the pointer that NewOutlineViewObject writes.
  fw::SetFrameworkInstanceSize(kClassOutlineView, kOutlineViewSize);
  struct Row {
    MessageId message;
    Method method;
  };
  // A method receives the object and the arguments but not the message it serves. Undo, redo and
  // the three snap switches therefore each get their own template instance, with the message or
  // the item and bit fixed at compile time.
  static const Row kMethods[] = {
      {kMsgMViewDraw, Draw},
      {kMsgMRespAcceptsFirstResponder, AcceptsFirstResponder},
      {kMsgMRespMouseDown, MouseDown},
      {kMsgMRespMouseMoved, MouseMoved},
      {kMsgZeruViewMouseMoving, MouseMoving},
      {kMsgMRespMouseUp, MouseUp},
      {kMsgMWinBecomeKey, BecomeKey},
      {kMsgMWinResignKey, ResignKey},
      {kMsgZeruViewUpdate, ViewUpdate},
      {kMsgViewGetChar, GetChar},
      {kMsgGetInfoView, GetInfoView},
      {kMsgDoUndo, Reverting<kMsgDoUndo>},
      {kMsgDoRedo, Reverting<kMsgDoRedo>},
      {kMsgDoFitInWindow, FitInWindow},
      {kMsgDoMagnify, Magnify},
      {kMsgAVCoordsChanged, CoordsChanged},
      {kMsgAVScrollUpdate, ScrollUpdate},
      {kMsgMRespKeyDown, KeyDown},
      {kMsgMRespModifiersChanged, ModifiersChanged},
      {kMsgBBReceiver, BBReceiver},
      {kMsgDoToggleLock, ToggleLock},
      {kMsgDoToggleInfoVisible, ToggleInfoVisible},
      {kMsgDoSnapToPoint, SnapSwitch<310, kViewSnapPoints>},
      {kMsgDoSnapToGuides, SnapSwitch<320, kViewSnapGuides>},
      {kMsgDoSnapToGrid, SnapSwitch<330, kViewSnapGrid>},
  };
  for (const Row& row : kMethods) DefineMethod(kClassOutlineView, row.message, row.method);
}
