/*
 * Implements a framework control that shows a clickable label beside a value text, drawn by two
 * child windows of class LinkControlClass inside one container window. The control object holds
 * its labels, menu name, value and flags and can exist without a window; GetHandle builds the
 * container on demand, and later calls reach the two parts through the container's extra window
 * bytes. Clicks and menu choices come back to LinkValueProc as WM_COMMAND, which sends the new
 * value to the control and then asks it to perform its action. Changes to labels, images or value
 * text go through Refit, which measures the texts, stores a maximum and minimum width and resizes
 * the control, unless sizing is on hold. SizeTo then picks the long or the short label by the room
 * available.
 */
#include "ui/framework/controls/link_value.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bytes/text_conversion.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/views/view.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// The extra window bytes start with the control's 32-bit reference at 0, so the first pointer slot
// is at 4. With 8-byte pointers the slots lie at 4, 12, 20, 28 and 36, and the window class must
// reserve at least 44 bytes; with 4-byte pointers the last slot is at 20 and 24 bytes suffice.
constexpr int kLinkSlot = 4;
constexpr int kValueSlot = kLinkSlot + int(sizeof(LONG_PTR));
constexpr int kBufferDCSlot = kValueSlot + int(sizeof(LONG_PTR));
constexpr int kBufferBitmapSlot = kBufferDCSlot + int(sizeof(LONG_PTR));
constexpr int kReplacedBitmapSlot = kBufferBitmapSlot + int(sizeof(LONG_PTR));
constexpr int kPartGap = 4;
constexpr COLORREF kLinkGrey = RGB(127, 127, 127);
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr COLORREF kLinkDarkBlue = RGB(0, 0, 159);
constexpr Fixed kKeep = -0x10000;  // a size of −1.0: keep the current bounds

// --- fields --------------------------------------------------------------------------------

char* StringField(ObjRef self, int32_t offset) {
  char* p = nullptr;
  std::memcpy(&p, HandleData(self) + offset, sizeof p);
  return p;
}
// Replaces the owned string with a copy of text; null just clears the field. The old string is
// deleted first, so text must not point into it, and the field must already hold null or a pointer
// this control owns, never raw memory.
void SetStringField(ObjRef self, int32_t offset, const char* text) {
  delete[] StringField(self, offset);
  char* copy = nullptr;
  if (text) {
    const size_t n = std::strlen(text);
    copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
  }
  std::memcpy(HandleData(self) + offset, &copy, sizeof copy);
}
const char* Text(ObjRef self, int32_t offset) {
  const char* p = StringField(self, offset);
  return p ? p : "";
}
uint32_t Flags(ObjRef self) { return LoadU32Field(self, kLinkValueFlagsOffset); }
int32_t StoredValue(ObjRef self) { return LoadInstanceI32(self, kLinkValueValueOffset); }

// A null container gives a null part, so callers can ask for a part before the window exists.
HWND Slot(HWND container, int slot) {
  return container ? reinterpret_cast<HWND>(GetWindowLongPtrW(container, slot)) : nullptr;
}
ObjRef ControlOf(HWND container) { return ObjRef(GetWindowLongW(container, 0)); }

std::u16string LinkTextWide(const char* text) {
  return bytes::Utf8ToWide(text ? text : "");
}
// Reads at most 1023 characters; a longer window text is cut there.
std::u16string WindowTextOf(HWND hwnd) {
  char16_t text[1024] = {};
  return std::u16string(text, size_t(std::max(GetWindowTextW(hwnd, text, 1024), 0)));
}

SIZE PartSize(HWND part) {
  RECT r{};
  GetWindowRect(part, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}
// The part answers with a packed size whose low word is the width. LCM_MEASURE and LCM_GETSIZEFOR
// are both asked through here, with the text in lParam.
int MeasureWidth(HWND part, UINT message, const char16_t* text) {
  return LOWORD(SendMessageW(part, message, WPARAM(-1), reinterpret_cast<LPARAM>(text)));
}
// The width of n letters W, the unit for sizes given in characters: n is rounded and negative
// counts become 0, so 3.0 measures "WWW".
int WidthOfWs(HWND part, Fixed n) {
  const std::u16string ws(size_t(std::max(FixedRound(n), int16_t(0))), u'W');
  return MeasureWidth(part, LCM_MEASURE, ws.c_str());
}

// LinkValueWidthFor for several labels with one value text (null: the value part's own);
// the value and the link part's place are measured once.
std::vector<int> WidthsFor(HWND container, std::initializer_list<const char16_t*> labels, const char16_t* valueText) {
  HWND link = Slot(container, kLinkSlot), value = Slot(container, kValueSlot);
  // Without both parts the answer is still one zero per label, so callers may index the result
  // without checking its size.
  if (!link || !value) return std::vector<int>(labels.size(), 0);
  RECT r{};
  WindowRectIn(link, container, &r);
  const std::u16string ownValue = valueText ? u"" : WindowTextOf(value);
  const int valueWidth = MeasureWidth(value, LCM_GETSIZEFOR, valueText ? valueText : ownValue.c_str());
  std::vector<int> widths;
  for (const char16_t* label : labels) {
    const std::u16string ownLabel = label ? u"" : WindowTextOf(link);
    const int linkWidth = MeasureWidth(link, LCM_GETSIZEFOR, label ? label : ownLabel.c_str());
    // The link part's left offset counts towards the width, and the gap only when the value has a
    // width. With the link at 2, a label of 50 and a value of 30 this gives 2 + 50 + 30 + 4 = 86;
    // with an empty-width value it gives 52.
    widths.push_back(r.left + linkWidth + (valueWidth != 0 ? valueWidth + kPartGap : 0));
  }
  return widths;
}

void SetViewWidths(ObjRef self, Fixed maximum, Fixed minimum) {
  StoreInstanceI32(self, kViewMaxWidthOffset, maximum);
  StoreInstanceI32(self, kViewMinWidthOffset, minimum);
}

// The maximum width from the long label and the minimum from the short one, each with the
// value text (null: the value part's own).
void RecomputeWidths(ObjRef self, HWND container, const char16_t* valueText = nullptr) {
  // The wide strings are named locals because WidthsFor gets bare pointers to their characters.
  const std::u16string longLabel = LinkTextWide(Text(self, kLinkValueLongLabelOffset));
  const std::u16string shortLabel = LinkTextWide(Text(self, kLinkValueShortLabelOffset));
  const std::vector<int> widths = WidthsFor(container, {longLabel.c_str(), shortLabel.c_str()}, valueText);
  SetViewWidths(self, IntToFixedClamped(widths[0]), IntToFixedClamped(widths[1]));
}

void Resize(ObjRef self) { ViewSizeTo(self, kKeep, kKeep); }

// Controls whose widths and size wait (LinkValueHoldSizing): whether a fill asked for them
// meanwhile, and the value text the last one measured with (none: the value part's own).
struct HeldControl {
  ObjRef control;
  bool due = false;
  std::optional<std::u16string> valueText;
};
// One list for the whole process, holding at most one entry per control. Adding or erasing an
// entry invalidates the iterators FindHeld returned.
std::vector<HeldControl>& HeldControls() {
  static std::vector<HeldControl> held;
  return held;
}

std::vector<HeldControl>::iterator FindHeld(ObjRef self) {
  auto& held = HeldControls();
  return std::find_if(held.begin(), held.end(), [&](const HeldControl& entry) { return entry.control == self; });
}

// The widths from the labels and the value text (null: the value part's own), then the size
// they give; for a held control they are only noted as due.
void Refit(ObjRef self, HWND container, const char16_t* valueText = nullptr) {
  if (const auto held = FindHeld(self); held != HeldControls().end()) {
    // The latest request wins, and a later one without a text puts back the value part's own text.
    // The text is copied because the caller's pointer need not last until LinkValueReleaseSizing.
    held->due = true;
    held->valueText = valueText != nullptr ? std::optional<std::u16string>(valueText) : std::nullopt;
    return;
  }
  // Without a container there is nothing to measure with, so the stored widths stay and only the
  // resize runs.
  if (container) RecomputeWidths(self, container, valueText);
  Resize(self);
}

// --- the window ----------------------------------------------------------------------------

HFONT PartFont(uint32_t flags, bool underline) {
  // A negative height asks GDI for a character height rather than a cell height. The caller owns
  // the returned font.
  LOGFONTA f{};
  f.lfHeight = (flags & kLinkValueSmallFont) ? -10 : -11;
  f.lfWeight = 400;
  f.lfUnderline = underline ? 1 : 0;
  f.lfCharSet = 1;
  f.lfOutPrecision = 8;
  f.lfQuality = 2;
  std::strcpy(f.lfFaceName, "Arial");
  return CreateFontIndirectA(&f);
}

// Takes over the font: on success it stays with the part until DeletePartFont removes it in the
// container's WM_DESTROY, on failure it is deleted here. Each part therefore needs a font of its
// own.
HWND MakePart(HWND container, DWORD style, HFONT font) {
  HWND part = CreateWindowExA(0, "LinkControlClass", "", style, 0, 0, 0, 0, container, nullptr, nullptr, nullptr);
  if (part) SendMessageW(part, WM_SETFONT, WPARAM(font), 0);
  else DeleteObject(font);
  return part;
}

HWND MakeLinkPart(ObjRef self, HWND container) {
  const uint32_t flags = Flags(self);
  const char* menu = StringField(self, kLinkValueMenuNameOffset);
  DWORD style = WS_CHILD | WS_VISIBLE | LCS_TRANSPARENT | LCS_AUTOSIZE | LCS_TIPWHENCLIPPED | LCS_BUFFERED;
  // The style decides which notification the container can expect: a part with a menu is set up
  // for LCN_MENUCOMMAND, one without for LCN_CLICKED. LinkValueProc handles the two differently.
  style |= menu ? (LCS_PRESSACTS | LCS_MENUNOTIFY) : LCS_NOTIFY;
  if (flags & kLinkValueLimitWidth) style |= LCS_ENDELLIPSIS;
  if (flags & kLinkValueToggle) style |= LCS_TOGGLE;
  HWND part = MakePart(container, style, PartFont(flags, !(flags & kLinkValueNoUnderline)));
  if (!part) return nullptr;
  if (menu) {
    const std::u16string name = LinkTextWide(menu);
    SendMessageW(part, LCM_SETMENU, kLinkMenuResource, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendMessageW(part, LCM_SETCOLOR, kLinkGrey, 0);
  SendMessageW(part, LCM_SETHOTCOLOR, kLinkBlue, 0);
  SendMessageW(part, LCM_SETPRESSEDCOLOR, kLinkDarkBlue, 0);
  const auto cursor = LoadCursorW(nullptr, (flags & kLinkValueArrowCursor) ? IDC_ARROW : IDC_HAND);
  SendMessageW(part, LCM_SETCURSOR, 0, reinterpret_cast<LPARAM>(cursor));
  // The limit starts at 0 here; SizeTo sends the real one once the control's width is known.
  if (flags & kLinkValueLimitWidth) SendMessageW(part, LCM_SETMAXWIDTH, 0, 0);
  return part;
}

HWND MakeValuePart(ObjRef self, HWND container) {
  const uint32_t flags = Flags(self);
  DWORD style = WS_CHILD | WS_VISIBLE | LCS_TRANSPARENT | LCS_TIPWHENCLIPPED | LCS_BUFFERED | LCS_MIDELLIPSIS;
  if (flags & kLinkValueAutosizeValue) style |= LCS_AUTOSIZE;
  HWND part = MakePart(container, style, PartFont(flags, false));
  if (!part) return nullptr;
  // The three states get the same black, so the value does not change colour under the pointer as
  // the link does.
  for (UINT m : {LCM_SETCOLOR, LCM_SETHOTCOLOR, LCM_SETPRESSEDCOLOR}) SendMessageW(part, m, RGB(0, 0, 0), 0);
  SendMessageW(part, LCM_SETCURSOR, 0, reinterpret_cast<LPARAM>(LoadCursorW(nullptr, IDC_ARROW)));
  return part;
}

// The window follows the view's own visibility, which is read afresh at each call.
void ShowAfterView(ObjRef self, HWND container) { ShowWindow(container, ViewIsVisible(self) ? SW_SHOW : SW_HIDE); }

HWND Container(ObjRef self) { return reinterpret_cast<HWND>(Send(self, kMsgMCtrlGetHandle)); }

// Answers the container window and creates it on the first call that finds a parent window. Later
// calls only bring its visibility in line with the view. Without a parent window it answers 0 and
// leaves the control unchanged, so a later call can try again.
intptr_t GetHandle(uint32_t self, MessageArgs) {
  if (HWND container = ControlHandleField(self)) {
    ShowAfterView(self, container);
    return reinterpret_cast<intptr_t>(container);
  }
  HWND parent = SuperviewControlWindow(self);
  if (!parent) return 0;
  HWND container = nullptr;
  WithViewFocus(self, [&] {
    const RECT d = ControlDeviceRect(self, parent, ViewBounds(self));
    graphics::GForceSync();
    container = CreateWindowExW(0, u"MLinkValue", u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, d.left, d.top,
                                d.right - d.left, d.bottom - d.top, parent, nullptr, nullptr, nullptr);
    if (!container) return;
    SetClassLongPtrW(container, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)));
    // The reference is stored before the parts are made, because ControlOf needs it to route a
    // part's WM_COMMAND; until then such messages are dropped.
    SetWindowLongW(container, 0, LONG(self));
    SetWindowLongPtrW(container, kLinkSlot, reinterpret_cast<LONG_PTR>(MakeLinkPart(self, container)));
    SetWindowLongPtrW(container, kValueSlot, reinterpret_cast<LONG_PTR>(MakeValuePart(self, container)));
    LinkValueLayoutParts(container);
    // The handle must be stored before the messages below: SetLinkValue finds the link part
    // through this field and would otherwise only store the value, leaving the new window without
    // its check mark. A nested GetHandle would also build a second container.
    SetControlHandleField(self, container);
    EnableWindow(container, Send(self, kMsgMCtrlIsEnabled) != 0);
    ShowAfterView(self, container);
    // Replays the value kept since construction, or since a set without a window, into the new
    // link part.
    Send(self, kMsgMCtrlSetValue, StoredValue(self));
  });
  return reinterpret_cast<intptr_t>(container);
}

// --- inherited messages --------------------------------------------------------------------

intptr_t NewMethod(uint32_t cls, MessageArgs a) {
  return NewLinkValue(ClassId(cls), *a.Ptr<const Rect>(0), a.Ptr<const char>(1), a.Int(2), uint32_t(a.Int(3)));
}

intptr_t SetLinkValue(uint32_t self, MessageArgs a) {
  const int32_t v = a.Int(0);
  // Stored before the window is looked up, so a value set early survives until GetHandle sends it
  // again.
  StoreInstanceI32(self, kLinkValueValueOffset, v);
  HWND link = LinkValueLinkPart(self);
  if (!link) return 0;
  if (Flags(self) & kLinkValueMenuRadio) {
    if (HMENU menu = reinterpret_cast<HMENU>(SendMessageW(link, LCM_GETMENU, 0, 0))) {
      const int count = GetMenuItemCount(menu);
      // Values count menu items from 1 and positions count from 0, so value 3 checks the item at
      // position 2. The range covers the whole menu, which moves the radio mark away from the item
      // that had it.
      if (count > 0) CheckMenuRadioItem(menu, 0, UINT(count - 1), UINT(v - 1), MF_BYPOSITION);
    }
  } else if (Flags(self) & kLinkValueToggle) {
    SendMessageW(link, LCM_SETCHECK, v != 0, 0);
  }
  return 0;
}

// For a radio menu the check mark in the menu itself is the answer: the item checked at position 2
// gives 3. Without a window, a menu or a checked item the stored value is used.
intptr_t GetLinkValue(uint32_t self, MessageArgs) {
  HWND link = LinkValueLinkPart(self);
  if (!(Flags(self) & kLinkValueMenuRadio) || !link) return StoredValue(self);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(link, LCM_GETMENU, 0, 0));
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED) return i + 1;
  }
  return StoredValue(self);
}

intptr_t SetEnabled(uint32_t self, MessageArgs a) {
  ControlBaseMethod(kMsgMCtrlSetEnabled, self, a);
  // The window takes the state the control reports after the base method has run, not the
  // argument. WM_ENABLE then carries it to both parts.
  if (HWND container = ControlHandleField(self)) EnableWindow(container, Send(self, kMsgMCtrlIsEnabled) != 0);
  return 0;
}

intptr_t SetVisible(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewSetVisible, self, a);
  // Called for its effect: GetHandle shows or hides an existing container, or creates one if a
  // parent window is there.
  Container(self);
  return 0;
}

intptr_t MoveTo(uint32_t self, MessageArgs a) {
  ViewBaseMethod(kMsgMViewMoveTo, self, a);
  HWND container = ControlHandleField(self);
  if (!container) return 0;
  FixedPoint p{a.Int(0), a.Int(1)};
  const ObjRef superview = ViewSuperview(self);
  // In a toolbar the position is used as it stands; elsewhere it first goes through the current
  // graphics transform to reach device coordinates.
  if (!superview || !IsKindOfObject(superview, kClassMToolbar)) graphics::GTransformPoint(p.x, p.y, p);
  const POINT at = PointFromFixed(p.x, p.y);
  SetWindowPos(container, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// Fits the control to the requested size by choosing a label. A negative width asks for the long
// label at the maximum width, and a negative height keeps the window's height. With maximum 120
// and minimum 80, a request of 130 gives 120 with the long label, 100 gives 80 with the short one,
// and 60 gives width 0.
intptr_t SizeTo(uint32_t self, MessageArgs a) {
  const Fixed w = a.Int(0), h = a.Int(1);
  const Rect bounds = ViewBounds(self);
  Fixed width = w < 0 ? bounds.right - bounds.left : w;
  Fixed height = h < 0 ? bounds.bottom - bounds.top : h;
  // Goes to the base method directly, since sending the message to the control would enter SizeTo
  // again. It runs twice: first with the requested size, at the end with the size actually given
  // to the window.
  const auto baseSize = [&](Fixed bw, Fixed bh) {
    const MessageArg args[2] = {MessageArg(bw), MessageArg(bh)};
    ControlBaseMethod(kMsgMViewSizeTo, self, MessageArgs(args, 2));
  };
  baseSize(width, height);
  HWND container = ControlHandleField(self);
  if (!container) return 0;
  HWND link = Slot(container, kLinkSlot);
  if (Flags(self) & kLinkValueLimitWidth) {
    SendMessageW(link, LCM_SETMAXWIDTH, WPARAM(width >> 16), 0);
    SetWindowPos(link, nullptr, 0, 0, width >> 16, PartSize(link).cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Maximum and minimum both become the given width, so the first branch below is the one taken:
    // a width-limited control keeps its long label, and the link part's ellipsis style deals with
    // text that does not fit.
    SetViewWidths(self, width, width);
  }
  const Fixed maximum = LoadInstanceI32(self, kViewMaxWidthOffset);
  const Fixed minimum = LoadInstanceI32(self, kViewMinWidthOffset);
  if (w < 0 || maximum <= width) {
    width = maximum;
    SetWindowTextUtf8(link, Text(self, kLinkValueLongLabelOffset));
    // The value part sits at the link part's right edge, so it has to be placed again after the
    // label changes.
    LinkValueLayoutParts(container);
  } else if (minimum <= width) {
    width = minimum;
    SetWindowTextUtf8(link, Text(self, kLinkValueShortLabelOffset));
    LinkValueLayoutParts(container);
  } else {
    // Not even the short label fits, so the container collapses to no width; the label texts stay
    // as they were.
    width = 0;
  }
  if (h < 0) {
    // The height comes from the real window rather than from the view's bounds.
    RECT r{};
    GetWindowRect(container, &r);
    height = IntToFixedClamped(r.bottom - r.top);
  }
  SetWindowPos(container, nullptr, 0, 0, FixedRound(width), FixedRound(height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  baseSize(width, height);
  return 0;
}

// Stands in for the draw message: the container and its parts paint themselves through their
// window procedures.
intptr_t LinkDoesNothing(uint32_t, MessageArgs) {
  return 0;
}

intptr_t Free(uint32_t self, MessageArgs a) {
  // A held entry must go with its control, or a later release would refit a freed object. The
  // strings are freed next, while the instance that holds their pointers still exists.
  if (const auto held = FindHeld(self); held != HeldControls().end()) HeldControls().erase(held);
  for (int32_t offset : {kLinkValueMenuNameOffset, kLinkValueLongLabelOffset, kLinkValueShortLabelOffset})
    SetStringField(self, offset, nullptr);
  FreeControlAndWindow(self, a, ControlHandleField(self));
  return 0;
}

intptr_t Clone(uint32_t self, MessageArgs a) {
  const ObjRef copy = ObjRef(ControlBaseMethod(kMsgClone, self, a));
  if (!copy) return 0;
  // The copy must not share the original's window; with a null handle, GetHandle builds it one of
  // its own.
  SetControlHandleField(copy, nullptr);
  for (int32_t offset : {kLinkValueMenuNameOffset, kLinkValueLongLabelOffset, kLinkValueShortLabelOffset}) {
    const char* text = StringField(self, offset);
    // The pointer is cleared without delete[] before SetStringField runs, because that call would
    // otherwise free the string the original still uses.
    std::memset(HandleData(copy) + offset, 0, sizeof(char*));  // the copied pointer is the original's
    SetStringField(copy, offset, text);
  }
  return copy;
}

struct LinkMethod {
  MessageId message;
  Method method;
};
constexpr LinkMethod kMethods[] = {
    {kMsgNewMLinkValue, NewMethod},
    {kMsgMCtrlGetHandle, GetHandle},
    {kMsgMCtrlSetValue, SetLinkValue},
    {kMsgMCtrlGetValue, GetLinkValue},
    {kMsgMCtrlSetEnabled, SetEnabled},
    {kMsgMViewSetVisible, SetVisible},
    {kMsgMViewMoveTo, MoveTo},
    {kMsgMViewSizeTo, SizeTo},
    {kMsgMViewDraw, LinkDoesNothing},
    {kMsgFree, Free},
    {kMsgClone, Clone},
};

// --- the container's procedure -------------------------------------------------------------

void DropBuffer(HWND container) {
  HDC dc = reinterpret_cast<HDC>(GetWindowLongPtrW(container, kBufferDCSlot));
  if (!dc) return;
  // GDI does not delete a bitmap that is selected into a device context, so the earlier bitmap
  // goes back in before the buffer's bitmap and then the context are deleted.
  SelectObject(dc, reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(container, kReplacedBitmapSlot)));
  DeleteObject(reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(container, kBufferBitmapSlot)));
  DeleteDC(dc);
  // Zeroed slots make a second call do nothing and let PaintLinkBackground see that there is no
  // buffer.
  for (int slot : {kBufferDCSlot, kBufferBitmapSlot, kReplacedBitmapSlot}) SetWindowLongPtrW(container, slot, 0);
}

void RebuildBuffer(HWND container, int width, int height) {
  DropBuffer(container);
  HDC screen = GetDC(container);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made to match the window's context, since a fresh memory context would yield a
  // monochrome one. Each side is at least 1, because SizeTo can shrink the container to width 0.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
  ReleaseDC(container, screen);
  HGDIOBJ replaced = SelectObject(dc, bitmap);
  SetWindowLongPtrW(container, kBufferDCSlot, reinterpret_cast<LONG_PTR>(dc));
  SetWindowLongPtrW(container, kBufferBitmapSlot, reinterpret_cast<LONG_PTR>(bitmap));
  SetWindowLongPtrW(container, kReplacedBitmapSlot, reinterpret_cast<LONG_PTR>(replaced));
  for (int slot : {kLinkSlot, kValueSlot}) {
    // The parts were given the previous context, which DropBuffer has just deleted, so they need
    // the new one after each rebuild.
    if (HWND part = Slot(container, slot)) SendMessageW(part, LCM_SETBKDC, WPARAM(dc), 0);
  }
}

// The container shows what lies behind it: the parent's background buffer (a toolbar's) or
// else the parent's own pixels.
void PaintLinkBackground(HWND container) {
  PAINTSTRUCT ps{};
  HDC screen = BeginPaint(container, &ps);
  HWND parent = GetParent(container);
  RECT area{};
  // In the parent's coordinates this rectangle is also the place to copy from: a container at (30,
  // 4) takes its pixels from (30, 4) of the source.
  WindowRectIn(container, parent, &area);
  const int w = area.right - area.left, h = area.bottom - area.top;
  HDC background = parent ? reinterpret_cast<HDC>(SendMessageW(parent, CM_GETBACKGROUNDDC, 0, 0)) : nullptr;
  // Only a context obtained here with GetDC is released below; one handed over by the parent stays
  // the parent's.
  HDC parentDC = background ? nullptr : GetDC(parent);
  HDC source = background ? background : parentDC;
  HDC buffer = reinterpret_cast<HDC>(GetWindowLongPtrW(container, kBufferDCSlot));
  if (source && buffer) {
    // The pixels pass through the buffer because its context is also the background the parts were
    // given with LCM_SETBKDC.
    BitBlt(buffer, 0, 0, w, h, source, area.left, area.top, SRCCOPY);
    BitBlt(screen, 0, 0, w, h, buffer, 0, 0, SRCCOPY);
  } else if (source) {
    BitBlt(screen, 0, 0, w, h, source, area.left, area.top, SRCCOPY);
  }
  if (parentDC) ReleaseDC(parent, parentDC);
  EndPaint(container, &ps);
}

void DeletePartFont(HWND part) {
  if (!part) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(part, WM_GETFONT, 0, 0));
  // The part lets go of the font before it is deleted, so it is not left holding a dead handle.
  SendMessageW(part, WM_SETFONT, 0, 0);
  if (font) DeleteObject(font);
}

}  // namespace

ObjRef NewLinkValue(ClassId cls, const Rect& frame, const char* menuName, int32_t value, uint32_t flags) {
  const MessageArg args[1] = {MessageArg(&frame)};
  const ObjRef self = ObjRef(ControlBaseMethod(kMsgNewMView, cls, MessageArgs(args, 1)));
  // Clears the three string fields in one go, which relies on their lying side by side from the
  // menu name onwards. It has to come before SetStringField, which deletes whatever pointer it
  // finds.
  std::memset(HandleData(self) + kLinkValueMenuNameOffset, 0, 3 * sizeof(char*));
  // An empty menu name counts as none: the field stays null, and MakeLinkPart then builds a plain
  // clickable link.
  if (menuName && *menuName) SetStringField(self, kLinkValueMenuNameOffset, menuName);
  StoreInstanceI32(self, kLinkValueValueOffset, value);
  StoreU32Field(self, kLinkValueFlagsOffset, flags);
  SetStringField(self, kLinkValueLongLabelOffset, "");
  SetStringField(self, kLinkValueShortLabelOffset, "");
  return self;
}

HWND LinkValueContainer(ObjRef control) { return ControlHandleField(control); }
HWND LinkValueLinkPart(ObjRef control) { return Slot(ControlHandleField(control), kLinkSlot); }
HWND LinkValueValuePart(ObjRef control) { return Slot(ControlHandleField(control), kValueSlot); }

void LinkValueMoveParts(ObjRef control, Fixed x, Fixed y) {
  HWND container = ControlHandleField(control);
  if (!container) return;
  // Only the link part is moved here. Its left offset is part of the measured widths, and the
  // layout in SizeTo brings the value part along, hence the refit.
  SetWindowPos(Slot(container, kLinkSlot), nullptr, FixedRound(x), FixedRound(y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refit(control, container);
}

void LinkValueSetSampleTexts(ObjRef control, const char* longLabel, const char* shortLabel) {
  // A null label keeps the old one. The texts are stored even without a window, unlike images or a
  // value text, which are dropped when there is no container.
  if (longLabel) SetStringField(control, kLinkValueLongLabelOffset, longLabel);
  if (shortLabel) SetStringField(control, kLinkValueShortLabelOffset, shortLabel);
  Refit(control, ControlHandleField(control));
}

void LinkValueSetImages(ObjRef control, const char* type, const char* normal, const char* hot, const char* pressed) {
  HWND container = ControlHandleField(control);
  if (!container) return;
  HWND link = Slot(container, kLinkSlot);
  const std::u16string wideType = LinkTextWide(type);
  const std::pair<UINT, const char*> images[] = {
      {LCM_SETIMAGE, normal}, {LCM_SETHOTIMAGE, hot}, {LCM_SETPRESSEDIMAGE, pressed}};
  for (const auto& [message, name] : images) {
    const std::u16string wideName = LinkTextWide(name);
    // A missing name is sent as a null lParam, not as an empty string.
    SendMessageW(link, message, reinterpret_cast<WPARAM>(wideType.c_str()),
                 name ? reinterpret_cast<LPARAM>(wideName.c_str()) : 0);
  }
  Refit(control, container);
}

void LinkValueSetWidth(ObjRef control, Fixed width) {
  HWND container = ControlHandleField(control);
  if (!container) return;
  // The fraction is cut, so 40.75 gives 40 pixels, and the value part takes the link part's
  // height.
  SetWindowPos(Slot(container, kValueSlot), nullptr, 0, 0, width >> 16, PartSize(Slot(container, kLinkSlot)).cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Refit(control, container);
}

void LinkValueSetValueText(ObjRef control, const char* text) {
  HWND container = ControlHandleField(control);
  if (!container) return;
  HWND value = Slot(container, kValueSlot);
  const std::u16string wide = LinkTextWide(text);
  const int maxWidth = int(SendMessageW(value, LCM_GETMAXWIDTH, 0, 0));
  const SIZE size = PartSize(value);
  // A part with a width limit grows straight to that limit when the new text needs more than its
  // present width. With a limit of 100 and a width of 60, a text of 80 makes it 100 wide, while a
  // text of 50 leaves it at 60.
  if (maxWidth > 0 && size.cx < MeasureWidth(value, LCM_MEASURE, wide.c_str()))
    SetWindowPos(value, nullptr, 0, 0, maxWidth, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextW(value, wide.c_str());
  // The text is passed on so that a held control can remember it for the later measurement.
  Refit(control, container, wide.c_str());
}

void LinkValueHoldSizing(ObjRef control) {
  // Such a control's size sets its link part's width: each size it passes through counts.
  if (Flags(control) & kLinkValueLimitWidth) return;
  // Holds do not nest: a second call changes nothing, and a single release ends the hold.
  if (FindHeld(control) == HeldControls().end()) HeldControls().push_back(HeldControl{control, false, std::nullopt});
}

void LinkValueReleaseSizing(ObjRef control) {
  const auto held = FindHeld(control);
  if (held == HeldControls().end()) return;
  const HeldControl entry = std::move(*held);
  // The entry is moved out and erased before Refit, which would otherwise find the control still
  // held and only mark it due again. The local copy keeps the value text alive during the call.
  HeldControls().erase(held);
  if (entry.due) Refit(control, ControlHandleField(control), entry.valueText ? entry.valueText->c_str() : nullptr);
}

// Item n counts from 1, as the radio menu values do. The result is the number of UTF-8 bytes
// written including the terminator, so "Open" gives 5; a bad argument, a failed conversion or a
// buffer that is too small gives 0 and leaves the buffer untouched.
int LinkValueMenuItemText(ObjRef control, int n, char* buffer, int size) {
  HWND link = LinkValueLinkPart(control);
  HMENU menu = link ? reinterpret_cast<HMENU>(SendMessageW(link, LCM_GETMENU, 0, 0)) : nullptr;
  if (!menu || n < 1 || n > GetMenuItemCount(menu) || !buffer || size <= 0) return 0;
  char16_t wide[261] = {};
  const int count = GetMenuStringW(menu, UINT(n - 1), wide, 261, MF_BYPOSITION);
  std::string utf8;
  if (!bytes::WideToUtf8(std::u16string_view(wide, size_t(std::max(count, 0))), utf8)) return 0;
  if (int(utf8.size()) + 1 > size) return 0;
  std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
  return int(utf8.size()) + 1;
}

void LinkValueSetMaxChars(ObjRef control, Fixed n) {
  HWND value = LinkValueValuePart(control);
  if (!value) return;
  // The old limit is taken off first, so the letters W are measured without it.
  SendMessageW(value, LCM_SETMAXWIDTH, 0, 0);
  SendMessageW(value, LCM_SETMAXWIDTH, WPARAM(WidthOfWs(value, n)), 0);
}

void LinkValueSetWidthChars(ObjRef control, Fixed n) {
  HWND value = LinkValueValuePart(control);
  if (value) LinkValueSetWidth(control, IntToFixedClamped(WidthOfWs(value, n)));
}

bool LinkValueTextFits(ObjRef control, Fixed n, Fixed* width) {
  HWND value = LinkValueValuePart(control);
  if (!value) return false;
  const std::u16string own = WindowTextOf(value);
  const int ownWidth = MeasureWidth(value, LCM_MEASURE, own.c_str());
  // Below 1.0 the text is compared with its own width, so it fits and that width is reported.
  // Otherwise, if five letters W take 55 pixels, a text of 48 fits and reports 55, while one of 60
  // fails and leaves width unwritten.
  const int reference = n < 0x10000 ? ownWidth : WidthOfWs(value, n);
  if (ownWidth > reference) return false;
  if (width) *width = IntToFixedClamped(reference);
  return true;
}

bool LinkValueShrinkToChars(ObjRef control, Fixed n) {
  Fixed width = 0;
  HWND value = LinkValueValuePart(control);
  // Only ever narrows the value part: it fails when the text does not fit in n characters or when
  // the part is already that narrow.
  if (!value || !LinkValueTextFits(control, n, &width) || (width >> 16) >= PartSize(value).cx) return false;
  LinkValueSetWidth(control, width);
  return true;
}

void LinkValueSetValueTip(ObjRef control, const char* text) {
  HWND value = LinkValueValuePart(control);
  if (!value) return;
  const std::u16string wide = LinkTextWide(text);
  SendMessageW(value, LCM_SETTIPTEXT, WPARAM(-1), reinterpret_cast<LPARAM>(wide.c_str()));
}

int LinkValueWidthFor(HWND container, const char16_t* label, const char16_t* valueText) {
  return WidthsFor(container, {label}, valueText)[0];
}

void LinkValueLayoutParts(HWND container) {
  HWND link = Slot(container, kLinkSlot), value = Slot(container, kValueSlot);
  if (!link || !value) return;
  RECT l{};
  WindowRectIn(link, container, &l);
  const SIZE v = PartSize(value);
  // The gap is left out for a value without width. A link part ending at 50 puts a 30-pixel value
  // at 54, with the link's top and height.
  const int x = l.right + (v.cx > 0 ? kPartGap : 0);
  SetWindowPos(value, nullptr, x, l.top, v.cx, l.bottom - l.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowRectIn(HWND window, HWND other, RECT* out) {
  if (!out) return;
  GetWindowRect(window, out);
  // A null source window means screen coordinates, which is what GetWindowRect gives. The
  // rectangle is mapped as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, other, reinterpret_cast<POINT*>(out), 2);
}

void SetWindowTextUtf8(HWND window, const char* text) {
  SetWindowTextW(window, LinkTextWide(text).c_str());
}

LRESULT CALLBACK LinkValueProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintLinkBackground(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Only a change of size needs a new buffer; a plain move keeps the old one. DefWindowProcW
      // still gets the message, because it is what produces WM_SIZE and WM_MOVE.
      if (pos && !(pos->flags & SWP_NOSIZE)) RebuildBuffer(hwnd, pos->cx, pos->cy);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_COMMAND: {
      const ObjRef control = ControlOf(hwnd);
      HWND part = reinterpret_cast<HWND>(lParam);
      if (!control || !part) return 0;
      if (HIWORD(wParam) == LCN_CLICKED) {
        // The value is set before the action, so whatever the action runs already reads the new
        // one. For a click, the value is the link part's check state.
        Send(control, kMsgMCtrlSetValue, int32_t(SendMessageW(part, LCM_GETCHECK, 0, 0)));
        Send(control, kMsgMCtrlPerformAction);
      } else if (HIWORD(wParam) == LCN_MENUCOMMAND) {
        // The low word is passed on unchanged, and under kLinkValueMenuRadio SetLinkValue reads it
        // as an item number counted from 1.
        Send(control, kMsgMCtrlSetValue, int32_t(LOWORD(wParam)));
        Send(control, kMsgMCtrlPerformAction);
      }
      return 0;
    }
    case WM_ENABLE:
      for (int slot : {kLinkSlot, kValueSlot}) {
        if (HWND part = Slot(hwnd, slot)) EnableWindow(part, BOOL(wParam));
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      // A parent gets WM_DESTROY before its children are destroyed, so the parts still exist here
      // and can hand over their fonts.
      DeletePartFont(Slot(hwnd, kLinkSlot));
      DeletePartFont(Slot(hwnd, kValueSlot));
      DropBuffer(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Has to run before controls of this class are created: it sets the instance size that makes room
// for the fields above and binds each message in the table to its method.
void InstallLinkValueMethods() {
  SetFrameworkInstanceSize(kClassMLinkValue, kLinkValueSize);
  for (const LinkMethod& r : kMethods) DefineMethod(kClassMLinkValue, r.message, r.method);
}

}  // namespace ui::framework
