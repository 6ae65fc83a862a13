/*
 * Wraps a text edit object in a view and creates that object only when the view first becomes key.
 * Until then the edit bounds, flags and maximum length are kept in the view's own fields and
 * handed over at creation, while text, selection and justification set earlier have no effect.
 * Afterwards most messages are passed on to the edit object with the view focused. A changed flag
 * in the view records editing since the text was last set.
 */
#include "ui/framework/views/text_edit_view.h"

#include <cstring>

#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/screen_font.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/controls/text_edit.h"
#include "ui/framework/views/view.h"

namespace ui::framework {
namespace {

constexpr Fixed kEditFontSize = 13 << 16;

Rect EditBounds(ObjRef v) {
  Rect r;
  std::memcpy(&r, HandleData(v) + kTextViewBoundsOffset, sizeof r);
  return r;
}
void SetEditBounds(ObjRef v, const Rect& r) { std::memcpy(HandleData(v) + kTextViewBoundsOffset, &r, sizeof r); }
uint32_t Flags(ObjRef v) { return LoadU32Field(v, kTextViewFlagsOffset); }
void SetChanged(ObjRef v, bool changed) { HandleData(v)[kTextViewChangedOffset] = changed ? 1 : 0; }

// Sends to the edit object between the view's focus and unfocus, the graphics state pushed to
// the canvas first unless `sync` is false; a failure unfocuses and passes on.
template <class Fn>
void InFocus(ObjRef self, bool sync, Fn&& send) {
  WithViewFocus(self, [&] {
    // The edit object's drawing relies on the canvas having the current graphics state, hence the
    // push before sending.
    if (sync) graphics::GForceSync();
    send();
  });
}

// A message to the edit object, inside the focus; nothing without one.
template <MessageId kMessage>
intptr_t FocusedForward(uint32_t self, MessageArgs) {
  if (const ObjRef edit = TextEditViewEdit(self)) InFocus(self, true, [&] { Send(edit, kMessage); });
  return 0;
}
// The same, and the text counts as changed.
template <MessageId kMessage>
intptr_t ChangingForward(uint32_t self, MessageArgs a) {
  FocusedForward<kMessage>(self, a);
  SetChanged(self, true);
  return 0;
}

// Null edit bounds become an empty rectangle.
intptr_t NewTextEditViewMethod(uint32_t cls, MessageArgs a) {
  const Rect* bounds = a.Ptr<const Rect>(1);
  return NewTextEditView(ClassId(cls), a.Ptr<const Rect>(0), bounds ? *bounds : Rect{}, uint32_t(a.Int(2)));
}

intptr_t Allocated(uint32_t self, MessageArgs) { return TextEditViewEdit(self) != kNullObject; }
intptr_t HasChanged(uint32_t self, MessageArgs) { return HandleData(self)[kTextViewChangedOffset]; }
// Without an edit object the view counts as inactive.
intptr_t IsActive(uint32_t self, MessageArgs) {
  const ObjRef edit = TextEditViewEdit(self);
  return edit ? Send(edit, kMsgMTEIsActive) : 0;
}

// Before the edit object exists the two outputs are left untouched, so callers should set them
// beforehand.
intptr_t GetSelection(uint32_t self, MessageArgs a) {
  if (const ObjRef edit = TextEditViewEdit(self)) Send(edit, kMsgMTEGetSelection, a.Ptr<int16_t>(0), a.Ptr<int16_t>(1));
  return 0;
}

// Unlike the selection, the outputs are filled even without an edit object: length 0 and an empty
// string. Either pointer may be null in that case.
intptr_t GetText(uint32_t self, MessageArgs a) {
  char* buffer = a.Ptr<char>(0);
  int16_t* length = a.Ptr<int16_t>(1);
  const ObjRef edit = TextEditViewEdit(self);
  if (!edit) {
    if (length) *length = 0;
    if (buffer) buffer[0] = 0;
    return 0;
  }
  InFocus(self, false, [&] { Send(edit, kMsgMTEGetText, buffer, length, a.Int(2)); });
  return 0;
}

intptr_t SetEditBoundsMethod(uint32_t self, MessageArgs a) {
  const Rect* r = a.Ptr<const Rect>(0);
  if (!r) return 0;
  // Stored even when there is no edit object yet, as `BecomeKey` reads the field when it makes
  // one.
  SetEditBounds(self, *r);
  if (const ObjRef edit = TextEditViewEdit(self)) {
    // The message gets a copy, so the caller's constant rectangle cannot be altered through the
    // pointer.
    Rect copy = *r;
    InFocus(self, true, [&] { Send(edit, kMsgMTESetRect, &copy); });
  }
  return 0;
}

intptr_t SetJustify(uint32_t self, MessageArgs a) {
  if (const ObjRef edit = TextEditViewEdit(self)) InFocus(self, true, [&] { Send(edit, kMsgMTESetJustify, a.Int(0)); });
  return 0;
}

intptr_t SetSelection(uint32_t self, MessageArgs a) {
  if (const ObjRef edit = TextEditViewEdit(self))
    InFocus(self, true, [&] { Send(edit, kMsgMTESetSelection, a.Int(0), a.Int(1)); });
  return 0;
}

// Text set by the program is the new starting point, so the changed flag is cleared. Setting and
// drawing share one focus, which shows the new text at once. Without an edit object the text is
// dropped, not saved for later.
intptr_t SetText(uint32_t self, MessageArgs a) {
  const ObjRef edit = TextEditViewEdit(self);
  if (!edit) return 0;
  InFocus(self, true, [&] {
    Send(edit, kMsgMTESetText, a.Ptr<const char>(0), a.Int(1));
    Send(edit, kMsgMTEDraw);
  });
  SetChanged(self, false);
  return 0;
}

// Kept in the view as 16 bits for an edit object made later, and passed on if one exists.
intptr_t SetMaxLen(uint32_t self, MessageArgs a) {
  StoreU16Field(self, kTextViewMaxLengthOffset, uint16_t(a.Int(0)));
  if (const ObjRef edit = TextEditViewEdit(self)) Send(edit, kMsgMTESetMaxLen, a.Int(0));
  return 0;
}

// The edit object's own flags take precedence once it exists; the view's field answers only before
// that.
intptr_t GetFlags(uint32_t self, MessageArgs) {
  const ObjRef edit = TextEditViewEdit(self);
  return edit ? Send(edit, kMsgMTEGetFlags) : intptr_t(Flags(self));
}

intptr_t SetTextEditFlags(uint32_t self, MessageArgs a) {
  StoreU32Field(self, kTextViewFlagsOffset, uint32_t(a.Int(0)));
  if (const ObjRef edit = TextEditViewEdit(self)) Send(edit, kMsgMTESetFlags, a.Int(0));
  return 0;
}

intptr_t AddTextEditToolTip(uint32_t self, MessageArgs a) {
  if (const ObjRef edit = TextEditViewEdit(self)) Send(edit, kMsgMTEAddToolTip, a.Ptr<const char16_t>(0));
  return 0;
}

intptr_t True(uint32_t, MessageArgs) { return 1; }
intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

// Accepts even when there is no edit object to activate; in that case `BecomeKey` activates it
// after creating it.
intptr_t BecomeFirstResponder(uint32_t self, MessageArgs a) {
  FocusedForward<kMsgMTEActivate>(self, a);
  return 1;
}
intptr_t ResignFirstResponder(uint32_t self, MessageArgs a) {
  FocusedForward<kMsgMTEDeactivate>(self, a);
  return 1;
}

// Creates the edit object once and reuses it on later calls. The whole method runs inside the
// focus, because the font is set in the graphics state before the edit object is made.
intptr_t BecomeKey(uint32_t self, MessageArgs) {
  InFocus(self, true, [&] {
    if (!TextEditViewEdit(self)) {
      SetTextFont(ScreenFaceName(), kEditFontSize);
      Rect bounds = EditBounds(self);
      const ObjRef edit =
          Retain(NewTextEdit(kClassMTxtEdit, bounds, Flags(self), LoadU16Field(self, kTextViewMaxLengthOffset), self));
      StoreInstanceI32(self, kTextViewEditOffset, int32_t(edit));
    }
    const ObjRef edit = TextEditViewEdit(self);
    const ObjRef window = ViewWindow(self);
    // A window may hold several text views, so only the one that is first responder is activated;
    // the others are just drawn.
    if (window && RespondsTo(window, kMsgMWinGetFirstResponder) && ObjRef(Send(window, kMsgMWinGetFirstResponder)) == self)
      Send(edit, kMsgMTEActivate);
    Send(edit, kMsgMTEDraw);
  });
  return 0;
}

// Returns the view itself when the click was taken and 0 otherwise.
intptr_t MouseDown(uint32_t self, MessageArgs a) {
  MouseEvent* event = a.Ptr<MouseEvent>(0);
  const ObjRef edit = TextEditViewEdit(self);
  if (!edit || !event) return 0;
  const FixedPoint p = ViewPointFromView(self, kNullObject, {event->x, event->y});
  // The converted position is written back into the caller's event, even when the click then turns
  // out to lie outside the edit bounds.
  event->x = p.x;
  event->y = p.y;
  const Rect b = EditBounds(self);
  // All four edges count as inside: with bounds from 0 to 100, a click at exactly 100 is accepted.
  if (p.x < b.left || p.x > b.right || p.y < b.top || p.y > b.bottom) return 0;
  FixedPoint point = p;
  InFocus(self, true, [&] { Send(edit, kMsgMTEMouseDown, &point); });
  return self;
}

// Each key passed to the edit object marks the text as changed, even one that only moves the
// caret, so the flag means that the text may differ.
intptr_t KeyDown(uint32_t self, MessageArgs a) {
  const ObjRef edit = TextEditViewEdit(self);
  if (!edit) return 0;
  InFocus(self, true, [&] { Send(edit, kMsgMTEKeyDown, a.Int(0)); });
  SetChanged(self, true);
  return 0;
}

// An inactive edit object gets no idle time, which saves focusing the view on every idle call.
intptr_t Idle(uint32_t self, MessageArgs) {
  const ObjRef edit = TextEditViewEdit(self);
  if (edit && Send(edit, kMsgMTEIsActive)) InFocus(self, true, [&] { Send(edit, kMsgMTEIdle); });
  return 0;
}

// The inherited drawing comes first so that the text lies on top. No focus is set up here, as a
// view is already focused while it draws.
intptr_t Draw(uint32_t self, MessageArgs a) {
  LookupMethod(kClassZeruView, kMsgMViewDraw)(self, a);
  if (const ObjRef edit = TextEditViewEdit(self)) Send(edit, kMsgMTEDraw);
  return 0;
}

// 0x7FFF is 32767, the largest 16-bit signed position, so the range reaches past the end of
// shorter texts. It goes through the view's own message and so does nothing without an edit
// object.
intptr_t SelectAll(uint32_t self, MessageArgs) {
  Send(self, kMsgTEViewSetSelection, int32_t(0), int32_t(0x7FFF));
  return 0;
}

// The field is cleared before the release, so a message arriving meanwhile finds no edit object.
intptr_t FreeTextEditView(uint32_t self, MessageArgs a) {
  const ObjRef edit = TextEditViewEdit(self);
  StoreInstanceI32(self, kTextViewEditOffset, 0);
  if (edit) Release(edit);
  return LookupMethod(kClassZeruView, kMsgFree)(self, a);
}

// A copy makes its own edit object when it becomes key.
intptr_t CloneTextEditView(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(LookupMethod(kClassZeruView, kMsgClone)(self, a));
  // A pointer left over from the original would be released by both views when they are freed,
  // though only one count was taken.
  StoreInstanceI32(copy, kTextViewEditOffset, 0);
  return copy;
}

struct TextEditViewMethod {
  MessageId message;
  Method method;
};
// Losing key status and the explicit deactivate message share one handler, so both leave the edit
// object and its text in place.
constexpr TextEditViewMethod kTextEditViewMethods[] = {
    {kMsgNewTextEditView, NewTextEditViewMethod},
    {kMsgTEViewAllocated, Allocated},
    {kMsgTEViewActivate, FocusedForward<kMsgMTEActivate>},
    {kMsgTEViewCut, ChangingForward<kMsgMTECut>},
    {kMsgTEViewDelete, ChangingForward<kMsgMTEDelete>},
    {kMsgTEViewPaste, ChangingForward<kMsgMTEPaste>},
    {kMsgTEViewCopy, FocusedForward<kMsgMTECopy>},
    {kMsgTEViewDeactivate, FocusedForward<kMsgMTEDeactivate>},
    {kMsgTEViewHasChanged, HasChanged},
    {kMsgTEViewIsActive, IsActive},
    {kMsgTEViewGetSelection, GetSelection},
    {kMsgTEViewGetText, GetText},
    {kMsgTEViewSetEditBounds, SetEditBoundsMethod},
    {kMsgTEViewSetJustify, SetJustify},
    {kMsgTEViewSetSelection, SetSelection},
    {kMsgTEViewSetText, SetText},
    {kMsgTEViewSetMaxLen, SetMaxLen},
    {kMsgTEViewGetFlags, GetFlags},
    {kMsgTEViewSetFlags, SetTextEditFlags},
    {kMsgTEViewAddToolTip, AddTextEditToolTip},
    {kMsgMRespAcceptsFirstResponder, True},
    {kMsgMRespBecomeFirstResponder, BecomeFirstResponder},
    {kMsgMRespResignFirstResponder, ResignFirstResponder},
    {kMsgMViewBecomeKey, BecomeKey},
    {kMsgMViewResignKey, FocusedForward<kMsgMTEDeactivate>},
    {kMsgMRespMouseDown, MouseDown},
    {kMsgMRespKeyDown, KeyDown},
    {kMsgMRespMouseUp, Nothing},
    {kMsgMRespIdle, Idle},
    {kMsgMViewDraw, Draw},
    {kMsgDoSelectAll, SelectAll},
    {kMsgFree, FreeTextEditView},
    {kMsgClone, CloneTextEditView},
};

}  // namespace

// Makes no edit object; it only fills the fields that `BecomeKey` reads later. The maximum length
// starts at the default and can be changed before or after that.
ObjRef NewTextEditView(ClassId cls, const Rect* frame, const Rect& editBounds, uint32_t flags) {
  const ObjRef view = NewView(cls, frame);
  SetEditBounds(view, editBounds);
  StoreU32Field(view, kTextViewFlagsOffset, flags);
  StoreU16Field(view, kTextViewMaxLengthOffset, kTextViewDefaultMaxLength);
  // The view works without the cursor too; if it is not found, the setting is skipped.
  if (const ObjRef ibeam = FindMCursorNamed("IBeam")) Send(view, kMsgMViewSetCursor, ibeam);
  return view;
}

// Null until the view has first become key, so callers in this code test the result before sending
// to it.
ObjRef TextEditViewEdit(ObjRef view) { return ObjRef(LoadInstanceI32(view, kTextViewEditOffset)); }

void InstallTextEditViewMethods() {
  SetFrameworkInstanceSize(kClassTextEditView, kTextViewSize);
  for (const TextEditViewMethod& r : kTextEditViewMethods)
    DefineMethod(kClassTextEditView, r.message, r.method);
}

}  // namespace ui::framework
