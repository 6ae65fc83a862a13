// The messages of `MCanvas`, `OffscreenCanvas` and `QKCanvas`: each object holds one
// `Canvas` (an owning pointer-sized slot after the class word), and every message is the
// matching method of that canvas.
#include <cstring>

#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// Binds runtime messages to the C++ canvas code. `InstallCanvasMethods` registers two tables of
// handlers; a handler receives the object, or the class for a creation message, unpacks its
// `MessageArgs`, and answers an `intptr_t`. Creation handlers hand a fresh canvas to
// `NewCanvasObject`, which fills the object's slot, and `FreeMethod` empties it again. Handlers
// reach their canvas through the unchecked `C`, whereas canvases passed as arguments go through
// `CanvasOf`, which tests for null and class.
constexpr int32_t kCanvasSlotOffset = 2;
// Two bytes of class word plus an eight-byte pointer: 2 + 8 = 10, so the layout relies on 64-bit
// pointers.
constexpr int32_t kCanvasObjectSize = 10;

using Holder = std::shared_ptr<Canvas>;

// The slot points to a heap-allocated `shared_ptr`, not to the canvas, hence the double
// dereference in `C`.
Holder* Slot(ObjRef obj) { return LoadPointerField<Holder*>(obj, kCanvasSlotOffset); }

// Precondition: `self` is a canvas object whose slot `NewCanvasObject` has filled; nothing is
// tested here.
Canvas& C(uint32_t self) { return **Slot(self); }

intptr_t Answer(HGDIOBJ h) { return reinterpret_cast<intptr_t>(h); }

intptr_t NewMCanvasMethod(uint32_t cls, MessageArgs a) {
  Holder canvas = NewWindowCanvas(a.Ptr<HWND__>(0));
  if (cls == kClassQKCanvas) canvas->flags |= kCanvasBuffered;
  return NewCanvasObject(ClassId(cls), canvas);
}
// Without a window argument the desktop window serves, so the bitmap takes the size of its client
// area.
intptr_t NewMethod(uint32_t cls, MessageArgs) {
  return NewCanvasObject(ClassId(cls), NewWindowCanvas(GetDesktopWindow()));
}
// Drops only this object's share: the canvas lives on while another `Holder` refers to it. The
// slot lies inside the object, so it must be read before `ObjectFree`.
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  delete Slot(self);
  ObjectFree(self);
  return 0;
}
// Passing `ClassOf(self)` keeps a subclass instance in its subclass.
intptr_t CloneMethod(uint32_t self, MessageArgs) { return NewCanvasObject(ClassOf(self), C(self).Clone()); }

// A destination that is null or no canvas answers 0 and copies nothing; otherwise the rectangle
// must not be null.
intptr_t Copy(uint32_t self, MessageArgs a) {
  const Holder dest = CanvasOf(a.Obj(0));
  return dest ? CopyCanvas(C(self), *dest, *a.Ptr<const Rect>(1), a.Int(2), a.Int(3), int16_t(a.Int(4))) : 0;
}
intptr_t Focus(uint32_t self, MessageArgs) {
  C(self).Focus();
  return self;
}
intptr_t Unfocus(uint32_t self, MessageArgs) {
  C(self).Unfocus();
  return 0;
}
// Gives bounds flipped to device space when there is a window; `GetParms` hands out the same field
// unflipped, in port space.
intptr_t GetBounds(uint32_t self, MessageArgs a) {
  if (Rect* out = a.Ptr<Rect>(0)) *out = C(self).DeviceBounds();
  return 0;
}
// The canvas keeps its own count on the clip, so a caller that stores the answer must retain it.
intptr_t GetClipPath(uint32_t self, MessageArgs) { return C(self).ClipObject(); }
intptr_t GetFlags(uint32_t self, MessageArgs) { return C(self).flags; }
intptr_t GetMatrix(uint32_t self, MessageArgs a) {
  if (XformRecord* out = a.Ptr<XformRecord>(0)) *out = C(self).DeviceMatrix();
  return 0;
}
// Each output is optional: a null pointer skips that value.
intptr_t GetParms(uint32_t self, MessageArgs a) {
  const Canvas& c = C(self);
  if (FixedPoint* o = a.Ptr<FixedPoint>(0)) *o = c.origin;
  if (FixedPoint* s = a.Ptr<FixedPoint>(1)) *s = c.scale;
  if (Rect* p = a.Ptr<Rect>(2)) *p = c.port;
  if (Rect* b = a.Ptr<Rect>(3)) *b = c.bounds;
  return 0;
}
intptr_t GetType(uint32_t self, MessageArgs) { return C(self).deviceType; }
intptr_t InvalAll(uint32_t self, MessageArgs) {
  C(self).InvalAll();
  return 0;
}
intptr_t InvalRect(uint32_t self, MessageArgs a) {
  if (const Rect* r = a.Ptr<const Rect>(0)) C(self).InvalRect(*r);
  return 0;
}
// Unlike the outputs of `GetParms`, both rectangles are required, since they are dereferenced
// untested.
intptr_t SetParms(uint32_t self, MessageArgs a) {
  C(self).SetParms(a.Int(0), a.Int(1), a.Int(2), a.Int(3), *a.Ptr<const Rect>(4), *a.Ptr<const Rect>(5));
  return 0;
}
// Only the low byte of the redraw argument counts: 0x0100 means false, 0x0101 true.
intptr_t ShiftBits(uint32_t self, MessageArgs a) {
  C(self).ShiftBits(a.Int(0), a.Int(1), (a.Int(2) & 0xFF) != 0);
  return 0;
}
// The bitmap is fitted before the DC is handed out, because the window may have grown since the
// last drawing and a blit would miss the new area.
intptr_t GetDC(uint32_t self, MessageArgs) {
  FitWindowBitmap(C(self));
  return Answer(C(self).Dc());
}
intptr_t GetPen(uint32_t self, MessageArgs) { return Answer(C(self).Pen()); }
intptr_t GetBrush(uint32_t self, MessageArgs) { return Answer(C(self).Brush()); }
intptr_t Zero(uint32_t, MessageArgs) { return 0; }
intptr_t True(uint32_t, MessageArgs) { return 1; }
// `Mouse` writes through a reference, so `scratch` lets a caller pass null and ask for the button
// state alone.
intptr_t GetMouse(uint32_t self, MessageArgs a) {
  FixedPoint scratch{};
  FixedPoint* out = a.Ptr<FixedPoint>(0);
  return C(self).Mouse(out ? *out : scratch);
}
// Answers the window handle; the port rectangle comes from `GetParms`.
intptr_t GetPort(uint32_t self, MessageArgs) { return reinterpret_cast<intptr_t>(C(self).window); }
intptr_t PortToUser(uint32_t self, MessageArgs a) {
  if (FixedPoint* out = a.Ptr<FixedPoint>(2)) *out = C(self).PortToUser(a.Int(0), a.Int(1));
  return 0;
}
// Replaces the whole byte, `kCanvasMatrixValid` included: storing 0x02 over 0x83 clears 0x80 and
// 0x01. To change one flag, start from the value of `GetFlags`.
intptr_t SetFlags(uint32_t self, MessageArgs a) {
  C(self).flags = uint8_t(a.Int(0));
  return 0;
}
const Rect& R(MessageArgs a) { return *a.Ptr<const Rect>(0); }
intptr_t OvalFill(uint32_t self, MessageArgs a) { return C(self).OvalFill(R(a)); }
intptr_t OvalStroke(uint32_t self, MessageArgs a) { return C(self).OvalStroke(R(a)); }
// Rectangles in these messages are already in device space, hence `RectFillDevice` and not the
// `RectFill` override that takes canvas rectangles and a graphics state.
intptr_t RectFill(uint32_t self, MessageArgs a) { return C(self).RectFillDevice(R(a)); }
intptr_t RectInval(uint32_t self, MessageArgs a) { return C(self).RectInvalDevice(R(a)); }
intptr_t RectStroke(uint32_t self, MessageArgs a) { return C(self).RectStrokeDevice(R(a)); }
intptr_t RRectFill(uint32_t self, MessageArgs a) { return C(self).RRectFill(R(a), a.Int(1), a.Int(2)); }
intptr_t RRectStroke(uint32_t self, MessageArgs a) { return C(self).RRectStroke(R(a), a.Int(1), a.Int(2)); }
intptr_t MoveTo(uint32_t self, MessageArgs a) {
  C(self).MoveTo(a.Int(0), a.Int(1));
  return 0;
}
intptr_t LineToMethod(uint32_t self, MessageArgs a) {
  C(self).LineTo(a.Int(0), a.Int(1));
  return 0;
}
intptr_t UpdateParms(uint32_t self, MessageArgs) { return C(self).UpdateParms(); }
// Rounds each edge from 16.16 to whole pixels, 0x2C000 (2.75) becoming 3, with no flip or offset;
// the canvas plays no part.
intptr_t BaseToPortRect(uint32_t, MessageArgs a) {
  const Rect& r = R(a);
  if (RECT* out = a.Ptr<RECT>(1)) *out = RECT{FixedRound(r.left), FixedRound(r.top), FixedRound(r.right), FixedRound(r.bottom)};
  return 0;
}

// OffscreenCanvas.
intptr_t NewBuffer(uint32_t cls, MessageArgs a) {
  // Without a valid reference canvas no object is made and the answer is 0.
  const Holder reference = CanvasOf(a.Obj(0));
  if (!reference) return 0;
  return NewCanvasObject(ClassId(cls), NewBufferCanvas(*reference, (a.Int(1) & 0xFF) != 0));
}
// The third argument is tested on its low 16 bits, so 0x10000 counts as false.
intptr_t NewOffscreen(uint32_t cls, MessageArgs a) {
  return NewCanvasObject(ClassId(cls), NewOffscreenCanvas(a.Int(0), a.Int(1), int16_t(a.Int(2)) != 0));
}
intptr_t NewOffscreenDefault(uint32_t cls, MessageArgs) {
  return NewCanvasObject(ClassId(cls), NewOffscreenCanvas(0, 0, false));
}
intptr_t NewFromParms(uint32_t cls, MessageArgs a) {
  return NewCanvasObject(ClassId(cls), NewOSCanvasFromParms(a.Int(0), a.Int(1), a.Int(2), a.Int(3), *a.Ptr<const Rect>(4)));
}
intptr_t Erase(uint32_t self, MessageArgs) {
  EraseOffscreen(C(self));
  return 0;
}

struct Row {
  MessageId message;
  Method method;
};
// Some messages do no work on the canvas: `DrawText` just answers 1, and the pixel lock pair is
// bound to `EmptyMethod`.
constexpr Row kCanvasMethods[] = {
    {kMsgNew, NewMethod},
    {kMsgFree, FreeMethod},
    {kMsgClone, CloneMethod},
    {kMsgNewMCanvas, NewMCanvasMethod},
    {kMsgMCanvasCopy, Copy},
    {kMsgMCanvasFocus, Focus},
    {kMsgMCanvasGetBounds, GetBounds},
    {kMsgMCanvasGetClipPath, GetClipPath},
    {kMsgMCanvasGetFlags, GetFlags},
    {kMsgMCanvasGetMatrix, GetMatrix},
    {kMsgMCanvasGetParms, GetParms},
    {kMsgMCanvasGetType, GetType},
    {kMsgMCanvasInvalAll, InvalAll},
    {kMsgMCanvasInvalRect, InvalRect},
    {kMsgMCanvasSetParms, SetParms},
    {kMsgMCanvasShiftBits, ShiftBits},
    {kMsgMCanvasUnfocus, Unfocus},
    {kMsg_MCanvasGetDC, GetDC},
    {kMsg_MCanvasGetPen, GetPen},
    {kMsg_MCanvasGetBrush, GetBrush},
    {kMsg_MCanvasCompatible, Zero},
    {kMsg_MCanvasGetMaxDevice, Zero},
    {kMsg_MCanvasGetMouse, GetMouse},
    {kMsg_MCanvasGetPattern, Zero},
    {kMsg_MCanvasGetPort, GetPort},
    {kMsg_MCanvasPortToUserCoord, PortToUser},
    {kMsg_MCanvasSetFlags, SetFlags},
    {kMsgMCanvasGrafOvalFill, OvalFill},
    {kMsgMCanvasGrafOvalStroke, OvalStroke},
    {kMsgMCanvasGrafRectFill, RectFill},
    {kMsgMCanvasGrafRectInval, RectInval},
    {kMsgMCanvasGrafRectStroke, RectStroke},
    {kMsgMCanvasGrafRRectFill, RRectFill},
    {kMsgMCanvasGrafRRectStroke, RRectStroke},
    {kMsgMCanvasDrawText, True},
    {kMsgMCanvasMoveTo, MoveTo},
    {kMsgMCanvasLineTo, LineToMethod},
    {kMsgMCanvasGrafUpdateParms, UpdateParms},
    {kMsg_MCanvasBaseToPortRect, BaseToPortRect},
    {kMsgMCanvasLockPixels, EmptyMethod},
    {kMsgMCanvasUnlockPixels, EmptyMethod},
    {kMsg_MCanvasGetPortParms, EmptyMethod},
};
// Has its own `kMsgNew`, so a plain New here does not build a desktop-sized window canvas.
constexpr Row kOffscreenMethods[] = {
    {kMsgNew, NewOffscreenDefault},
    {kMsgNewBufferCanvas, NewBuffer},
    {kMsgNewOffscreenCanvas, NewOffscreen},
    {kMsgNewOSCanvasFromParms, NewFromParms},
    {kMsgOSCanvasErase, Erase},
};

}  // namespace

// Accepts subclasses too. The returned copy shares ownership, keeping the canvas alive even if the
// object is freed meanwhile.
std::shared_ptr<Canvas> CanvasOf(ObjRef obj) {
  if (!obj || !IsKindOf(obj, kClassMCanvas)) return nullptr;
  Holder* h = Slot(obj);
  return h ? *h : nullptr;
}

// `Retain` supplies the creator's count. The link back from canvas to object is not retained, as
// the object would otherwise hold a count on itself.
ObjRef NewCanvasObject(ClassId cls, std::shared_ptr<Canvas> canvas) {
  const ObjRef obj = Retain(NewFrameworkObject(cls));
  Holder* h = new Holder(std::move(canvas));
  StorePointerField(obj, kCanvasSlotOffset, h);
  (*h)->SetObject(obj);
  return obj;
}

// Changes the window field only; the device and its bitmap stay as they are. Null can mean no
// canvas or no previous window.
HWND CanvasSetWindowHandle(ObjRef canvas, HWND window) {
  const Holder c = CanvasOf(canvas);
  if (!c) return nullptr;
  HWND previous = c->window;
  c->window = window;
  return previous;
}

// Must run before the first canvas object is created, because the instance size makes room for the
// slot.
void InstallCanvasMethods() {
  SetFrameworkInstanceSize(kClassMCanvas, kCanvasObjectSize);
  for (const Row& r : kCanvasMethods) DefineMethod(kClassMCanvas, r.message, r.method);
  for (const Row& r : kOffscreenMethods) DefineMethod(kClassOffscreenCanvas, r.message, r.method);
}

}  // namespace ui::framework
