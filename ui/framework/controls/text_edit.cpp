/*
 * Turns the messages of a text edit object into window messages for its EDIT control, and carries
 * the control's clicks and keys back to the owner view. NewTextEdit creates the control and stores
 * its handle in the object, where the methods look it up. The control keeps the owner view, not
 * the text edit object, in its user data, and TextEditProc starts from there. That procedure
 * stands in front of the EDIT class's own and passes each message on through EditClassProc.
 * SetJustify can swap the control for a new one, so a handle read earlier may go stale.
 */
#include "ui/framework/controls/text_edit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bytes/text_conversion.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/canvas/geometry_helpers.h"
#include "ui/framework/canvas/screen_font.h"
#include "ui/framework/views/view.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// A positive height asks CreateFontW for a cell height, internal leading included, not a character
// height.
constexpr int kEditFontHeight = 13;
// The count sits in a single byte, so a full length-prefixed text takes 256 bytes of buffer.
constexpr int kLengthPrefixedMax = 255;

// --- fields ----------------------------------------------------------------------------------

void SetFlags(ObjRef e, uint32_t flags) { StoreU32Field(e, kTextEditFlagsOffset, flags); }
uint16_t MaxLength(ObjRef e) { return LoadU16Field(e, kTextEditMaxLengthOffset); }

// --- the control -------------------------------------------------------------------------------

// The class's own procedure, taken from the first control made.
WNDPROC& EditClassProc() {
  // Null until CreateControl fills it; TextEditProc calls through it, so it has to be set before
  // that procedure is installed on a control.
  static WNDPROC proc = nullptr;
  return proc;
}

ObjRef OwnerOf(HWND control) { return ObjRef(GetWindowLongPtrW(control, GWLP_USERDATA)); }

HWND OwnerWindowHandle(ObjRef owner) {
  const ObjRef window = owner ? ViewWindow(owner) : kNullObject;
  return window && RespondsTo(window, kMsg_MWinGetWindowHandle)
             ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle))
             : nullptr;
}

// A metrics text view puts the control in its own control window; every other owner in the
// key window (or, without one, its own window).
HWND ParentFor(ObjRef owner) {
  if (owner && IsKindOf(owner, kClassMetricsTextView) && RespondsTo(owner, kMsgMCtrlGetHandle))
    return reinterpret_cast<HWND>(Send(owner, kMsgMCtrlGetHandle));
  const ObjRef key = FrameworkGlobals().keyWindow;
  if (key && RespondsTo(key, kMsg_MWinGetWindowHandle)) {
    if (HWND h = reinterpret_cast<HWND>(Send(key, kMsg_MWinGetWindowHandle))) return h;
  }
  return OwnerWindowHandle(owner);
}

HFONT NewEditFont() {
  // Windows limits a face name to 31 characters plus the terminator, hence the cut after
  // conversion.
  std::u16string face = bytes::Utf8ToWide(ScreenFaceName());
  face.resize(std::min<size_t>(face.size(), 31));
  return CreateFontW(kEditFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
}

// Destroys the control and the font it owns (the stock GUI font is not owned).
void DestroyControlWithFont(HWND control) {
  if (!control) return;
  // The font can only be asked for while the window lives, and is deleted only after the window
  // that uses it is gone.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  DestroyWindow(control);
  if (font && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
}

// Turns a click in the control's client pixels into a 16.16 point of the parent, with y counted
// upwards from the parent's bottom edge. With a parent 200 pixels high, a click that maps to (30,
// 50) gives x = 30 << 16 and y = 150 << 16. The int16_t casts keep coordinates left of or above
// the control negative.
FixedPoint ParentPoint(HWND control, LPARAM lParam) {
  POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  HWND parent = GetParent(control);
  MapWindowPoints(control, parent, &p, 1);
  RECT client{};
  GetClientRect(parent, &client);
  return FixedPoint{p.x << 16, (client.bottom - p.y) << 16};
}

LRESULT CALLBACK TextEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ObjRef owner = OwnerOf(hwnd);
  // The owner hears of the click before the edit does: it becomes first responder, gets the
  // mouse-down, and only then does the class procedure place the caret.
  if (message == WM_LBUTTONDOWN && owner) {
    MouseEvent event{};
    const FixedPoint p = ParentPoint(hwnd, lParam);
    event.x = p.x;
    event.y = p.y;
    event.clicks = 1;
    if (const ObjRef window = ViewWindow(owner)) Send(window, kMsgMWinSetFirstResponder, owner);
    Send(owner, kMsgMRespMouseDown, &event);
  }
  LRESULT result;
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // ES_NUMBER makes the control refuse anything but digits, so the style is lifted for just this
  // one character and put back afterwards.
  const bool numberSign = message == WM_CHAR && (style & ES_NUMBER) && (wParam == '-' || wParam == '+' || wParam == '.');
  if (numberSign) {
    // A number field still takes a sign and a decimal point.
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~LONG_PTR(ES_NUMBER));
    result = CallWindowProcW(EditClassProc(), hwnd, message, wParam, lParam);
    // Handling the character can notify the parent, which may destroy the control, so the handle
    // is checked first. The style is read afresh to keep other bits changed during the call.
    if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) | ES_NUMBER);
  } else {
    result = CallWindowProcW(EditClassProc(), hwnd, message, wParam, lParam);
  }
  switch (message) {
    case WM_SIZE: {
      // The class procedure has already taken the new size. Collapsing the selection to the start
      // and then restoring it leaves the same characters selected.
      DWORD start = 0, end = 0;
      SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      SendMessageW(hwnd, EM_SETSEL, 0, 0);
      SendMessageW(hwnd, EM_SETSEL, start, LPARAM(end));
      break;
    }
    case WM_KILLFOCUS:
      // For this message wParam is the window gaining the focus; a move to any window but the MDI
      // client is left alone.
      if (HWND client = MDIClientWindowHandle(); client && reinterpret_cast<HWND>(wParam) == client) SetFocus(hwnd);
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
      // The edit has already handled the key; the owner's window receives it as well, but its
      // answer is dropped and the edit's result is returned.
      if (HWND window = OwnerWindowHandle(owner)) SendMessageW(window, message, wParam, lParam);
      break;
    default:
      break;
  }
  return result;
}

// When several alignment flags are set, left wins over centred and centred over right: 0x140
// (centred and right) gives ES_CENTER. No flag means left.
DWORD AlignmentStyle(uint32_t flags) {
  if (flags & kTextEditLeft) return ES_LEFT;
  if (flags & kTextEditCentred) return ES_CENTER;
  if (flags & kTextEditRight) return ES_RIGHT;
  return ES_LEFT;
}

// Answers null when Windows refuses the window, which includes a child style with no parent from
// ParentFor; NewTextEdit turns that into a failure.
HWND CreateControl(const RECT& r, DWORD style, DWORD exStyle, ObjRef owner) {
  HWND control = CreateWindowExW(exStyle, u"EDIT", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 ParentFor(owner), nullptr, nullptr, nullptr);
  if (!control) return nullptr;
  SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | ES_AUTOVSCROLL);
  // The owner goes in before the procedure is replaced, so TextEditProc finds it from its first
  // message on.
  SetWindowLongPtrW(control, GWLP_USERDATA, LONG_PTR(owner));
  const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
  // Only the first control supplies the class procedure. Storing TextEditProc here would make it
  // call itself without end.
  if (!EditClassProc() && proc != TextEditProc) EditClassProc() = proc;
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextEditProc));
  return control;
}

// A 16.16 rectangle of the current graphics coordinates as pixels, written back in place.
RECT ToPixels(Rect& r) {
  // The rectangle stays in 16.16 after the mapping, now counting pixels, so passing the same one a
  // second time would transform it twice.
  FixedPoint a{}, b{};
  graphics::GTransformPoint(r.left, r.top, a);
  graphics::GTransformPoint(r.right, r.bottom, b);
  r = Rect{a.x, a.y, b.x, b.y};
  return RectFromFixedRect(r);
}

// --- messages ----------------------------------------------------------------------------------

HWND EditControl(ObjRef self) {
  return TextEditControl(self);
}
// Without a control the answer is 0, which GetText reads as an empty text and GetSelection as a
// selection of 0 to 0.
LRESULT ToControl(ObjRef self, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  HWND control = EditControl(self);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

intptr_t NewMethod(uint32_t cls, MessageArgs a) {
  Rect* r = a.Ptr<Rect>(0);
  if (!r) Failure(kErrNoEditControl, 0);
  return NewTextEdit(ClassId(cls), *r, uint32_t(a.Int(1)), uint16_t(a.Int(2)), a.Obj(3));
}

// The flag is set even when there is no control to focus, and IsActive reports this flag rather
// than the real keyboard focus.
intptr_t Activate(uint32_t self, MessageArgs) {
  SetFlags(self, TextEditFlags(self) | kTextEditActive);
  if (HWND control = EditControl(self)) SetFocus(control);
  return 0;
}
intptr_t Deactivate(uint32_t self, MessageArgs) {
  SetFlags(self, TextEditFlags(self) & ~kTextEditActive);
  // The focus goes to the parent window, so keys no longer reach the edit.
  if (HWND control = EditControl(self)) SetFocus(GetParent(control));
  return 0;
}
// One instance per clipboard or delete command; the control applies it to its current selection,
// so these messages need no arguments.
template <UINT kMessage>
intptr_t Forward(uint32_t self, MessageArgs) {
  ToControl(self, kMessage);
  return 0;
}
// Drawing and key messages need no work here because the control paints itself and gets its keys
// through its window procedure.
intptr_t TextEditDoesNothing(uint32_t, MessageArgs) {
  return 0;
}

// The offsets count UTF-16 units, not UTF-8 bytes, and are cut to 16 bits. Either pointer may be
// null.
intptr_t GetSelection(uint32_t self, MessageArgs a) {
  DWORD start = 0, end = 0;
  ToControl(self, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (int16_t* s = a.Ptr<int16_t>(0)) *s = int16_t(start);
  if (int16_t* e = a.Ptr<int16_t>(1)) *e = int16_t(end);
  return 0;
}

// Reads the text as UTF-16, converts it and copies it out as a C string or with a length byte.
// With a null buffer the length is in UTF-16 units, otherwise in UTF-8 bytes: a text of one "é"
// reports 1 without a buffer and 2 with one.
intptr_t GetText(uint32_t self, MessageArgs a) {
  char* buffer = a.Ptr<char>(0);
  int16_t* length = a.Ptr<int16_t>(1);
  const bool cString = (a.Int(2) & 0xFF) != 0;
  // A zero first byte is an empty text in both forms, terminator or count, so each early return
  // leaves a valid result.
  if (buffer) buffer[0] = 0;
  const int units = int(ToControl(self, WM_GETTEXTLENGTH));
  if (length) *length = 0;
  if (units <= 0) return 0;
  if (!buffer) {
    if (length) *length = int16_t(units);
    return 0;
  }
  // WM_GETTEXT counts the terminator in the size it is given, hence the extra unit; the string is
  // then shrunk to what was really copied.
  std::u16string wide(size_t(units) + 1, u'\0');
  const int got = int(ToControl(self, WM_GETTEXT, WPARAM(wide.size()), reinterpret_cast<LPARAM>(wide.data())));
  wide.resize(size_t(std::max(got, 0)));
  const std::string utf8 = bytes::WideToUtf8(wide);
  if (cString) {
    // 259 bytes plus the terminator just fill the 260-byte buffer; a 260-byte text is refused
    // whole, never cut inside a character.
    if (utf8.size() + 1 > size_t(kTextEditBufferSize)) return 0;  // does not fit: empty, length 0
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    if (length) *length = int16_t(utf8.size());
  } else {
    if (utf8.size() > size_t(kLengthPrefixedMax)) return 0;
    buffer[0] = char(uint8_t(utf8.size()));
    std::memcpy(buffer + 1, utf8.data(), utf8.size());
    if (length) *length = int16_t(utf8.size());
  }
  return 0;
}

// Does no periodic work; the answer is the control's handle.
intptr_t Idle(uint32_t self, MessageArgs) {
  return reinterpret_cast<intptr_t>(EditControl(self));
}
intptr_t IsActive(uint32_t self, MessageArgs) { return (TextEditFlags(self) & kTextEditActive) != 0; }

// Maps the caller's point to pixels in place, still in 16.16.
intptr_t MouseDown(uint32_t, MessageArgs a) {
  if (FixedPoint* p = a.Ptr<FixedPoint>(0)) {
    FixedPoint out{};
    graphics::GTransformPoint(p->x, p->y, out);
    *p = out;
  }
  return 0;
}

// The two 16.16 arguments are rounded to whole pixels and tested against the control's rectangle
// on the screen. The right and bottom edges count as outside.
intptr_t PtInContent(uint32_t self, MessageArgs a) {
  HWND control = EditControl(self);
  if (!control) return 0;
  RECT r{};
  GetWindowRect(control, &r);
  return PtInRect(&r, POINT{FixedRound(a.Int(0)), FixedRound(a.Int(1))}) != 0;
}

// An EDIT control's alignment cannot be changed once it exists, so a real change builds a second
// control with the same place, parent, owner and styles, moves the text over and destroys the
// first.
intptr_t SetJustify(uint32_t self, MessageArgs a) {
  const uint32_t wanted = uint32_t(a.Int(0)) & kTextEditAlignments;
  const uint32_t flags = TextEditFlags(self) & ~kTextEditAlignments;
  HWND old = EditControl(self);
  if (!old) return 0;
  const LONG_PTR style = GetWindowLongPtrW(old, GWL_STYLE);
  const DWORD current = DWORD(style) & (ES_CENTER | ES_RIGHT);
  const DWORD target = AlignmentStyle(wanted);
  // Different flags can mean the same style: going from no alignment flag to kTextEditLeft keeps
  // ES_LEFT, so only the flags change.
  if (current == target) {
    SetFlags(self, flags | wanted);
    return 0;
  }
  HWND parent = GetParent(old);
  RECT place{};
  GetWindowRect(old, &place);
  // A null source window means screen coordinates; both corners are converted to the parent's
  // client area, as creating a child needs.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  const ObjRef owner = OwnerOf(old);
  const DWORD newStyle = (DWORD(style) & ~DWORD(ES_CENTER | ES_RIGHT)) | target;
  const DWORD exStyle = DWORD(GetWindowLongPtrW(old, GWL_EXSTYLE));
  HWND control = CreateWindowExW(exStyle, u"EDIT", u"", newStyle, place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, parent, nullptr, nullptr, nullptr);
  if (!control) {
    SetFlags(self, flags);
    return 0;
  }
  SetWindowLongPtrW(control, GWLP_USERDATA, LONG_PTR(owner));
  // EditClassProc was already filled when the old control was made, so the procedure can be
  // replaced directly.
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextEditProc));
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(NewEditFont()), FALSE);
  // The whole text moves across, in UTF-16.
  const int units = int(SendMessageW(old, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(size_t(std::max(units, 0)) + 1, u'\0');
  SendMessageW(old, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
  SetWindowTextW(control, text.c_str());
  // Asked before the old control is destroyed, since destroying it takes the focus away.
  const bool focused = GetFocus() == old;
  DestroyControlWithFont(old);
  if (focused) SetFocus(control);
  StorePointerField<HWND>(self, kTextEditControlOffset, control);
  SetFlags(self, flags | wanted);
  // A new control starts with the default limit, so the stored maximum is applied again.
  SendMessageW(control, EM_LIMITTEXT, MaxLength(self), 0);
  return 0;
}

// The caller's rectangle comes back in pixels, as ToPixels writes into it.
intptr_t SetRect(uint32_t self, MessageArgs a) {
  Rect* r = a.Ptr<Rect>(0);
  HWND control = EditControl(self);
  if (!r || !control) return 0;
  const RECT p = ToPixels(*r);
  MoveWindow(control, p.left, p.top, p.right - p.left, p.bottom - p.top, TRUE);
  return 0;
}

intptr_t SetSelection(uint32_t self, MessageArgs a) {
  // The sign is kept through the widening because EM_SETSEL gives -1 a meaning: 0 and -1 select
  // the whole text, and a start of -1 removes the selection.
  ToControl(self, EM_SETSEL, WPARAM(intptr_t(int16_t(a.Int(0)))), LPARAM(int16_t(a.Int(1))));
  return 0;
}

// The length limit does not apply here: EM_LIMITTEXT restrains what the user enters, not text set
// by the program.
intptr_t SetText(uint32_t self, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  HWND control = EditControl(self);
  if (!text || !control) return 0;
  const bool cString = (a.Int(1) & 0xFF) != 0;
  // A C string converts whole; a length-prefixed one the count of its length byte.
  const std::string_view utf8 = cString ? std::string_view(text) : std::string_view(text + 1, uint8_t(text[0]));
  SetWindowTextW(control, bytes::Utf8ToWide(utf8).c_str());
  return 0;
}

// The value is also kept in the object, for SetJustify to pass to a replacement control. Zero lets
// the control use its own largest length.
intptr_t SetMaxLen(uint32_t self, MessageArgs a) {
  StoreU16Field(self, kTextEditMaxLengthOffset, uint16_t(a.Int(0)));
  ToControl(self, EM_LIMITTEXT, WPARAM(uint16_t(a.Int(0))));
  return 0;
}

intptr_t GetFlags(uint32_t self, MessageArgs) { return intptr_t(TextEditFlags(self)); }

// Replaces the whole flag word, the active bit included, so changing one flag means starting from
// GetFlags. Only the number style reaches the live control; alignment goes through SetJustify.
intptr_t SetFlagsMethod(uint32_t self, MessageArgs a) {
  const uint32_t flags = uint32_t(a.Int(0));
  SetFlags(self, flags);
  if (HWND control = EditControl(self)) {
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
    SetWindowLongPtrW(control, GWL_STYLE, (flags & kTextEditNumbers) ? style | ES_NUMBER : style & ~LONG_PTR(ES_NUMBER));
  }
  return 0;
}

// Unlike the other texts this one is already UTF-16 and goes to the tool tip without conversion.
intptr_t AddToolTip(uint32_t self, MessageArgs a) {
  HWND control = EditControl(self);
  const char16_t* text = a.Ptr<const char16_t>(0);
  if (!control) return 0;
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, u"tooltips_class32", nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             control, nullptr, nullptr, nullptr);
  if (!tip) return 0;
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1000);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 1000);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  // The tool tip watches the control's mouse messages itself, so nothing has to relay them.
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = control;
  GetClientRect(control, &info.rect);
  info.lpszText = const_cast<char16_t*>(text);
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  // The former tip goes only once the new one exists, so a failed creation leaves it in place.
  if (HWND old = LoadPointerField<HWND>(self, kTextEditToolTipOffset)) DestroyWindow(old);
  StorePointerField<HWND>(self, kTextEditToolTipOffset, tip);
  return 0;
}

// The windows and the font go before the object, whose fields hold the only stored handles to
// them.
intptr_t FreeMethod(uint32_t self, MessageArgs) {
  DestroyControlWithFont(EditControl(self));
  StorePointerField<HWND>(self, kTextEditControlOffset, nullptr);
  if (HWND tip = LoadPointerField<HWND>(self, kTextEditToolTipOffset)) DestroyWindow(tip);
  StorePointerField<HWND>(self, kTextEditToolTipOffset, nullptr);
  ObjectFree(self);
  return 0;
}

struct TextEditMethod {
  MessageId message;
  Method method;
};
// InstallTextEditMethods defines one method for each row, so a new message needs a row here.
constexpr TextEditMethod kMethods[] = {
    {kMsgNewMTE, NewMethod},
    {kMsgMTEActivate, Activate},
    {kMsgMTECopy, Forward<WM_COPY>},
    {kMsgMTECut, Forward<WM_CUT>},
    {kMsgMTEDelete, Forward<WM_CLEAR>},
    {kMsgMTEPaste, Forward<WM_PASTE>},
    {kMsgMTEDeactivate, Deactivate},
    {kMsgMTEDraw, TextEditDoesNothing},
    {kMsgMTEGetSelection, GetSelection},
    {kMsgMTEGetText, GetText},
    {kMsgMTEIdle, Idle},
    {kMsgMTEIsActive, IsActive},
    {kMsgMTEKeyDown, TextEditDoesNothing},
    {kMsgMTEMouseDown, MouseDown},
    {kMsgMTEPtInContent, PtInContent},
    {kMsgMTESetJustify, SetJustify},
    {kMsgMTESetRect, SetRect},
    {kMsgMTESetSelection, SetSelection},
    {kMsgMTESetText, SetText},
    {kMsgMTESetMaxLen, SetMaxLen},
    {kMsgMTEGetFlags, GetFlags},
    {kMsgMTESetFlags, SetFlagsMethod},
    {kMsgMTEAddToolTip, AddToolTip},
    {kMsgFree, FreeMethod},
};

}  // namespace

// Creates the object, then its control; a failure on the way frees the object through the cleanup.
// The handle is stored only after font and limit are set.
ObjRef NewTextEdit(ClassId cls, Rect& rect, uint32_t flags, uint16_t maxLength, ObjRef owner) {
  const ObjRef self = NewFrameworkObject(cls);
  WithCleanupOnFailure(
      [&] {
        const RECT r = ToPixels(rect);
        DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | AlignmentStyle(flags);
        if (flags & kTextEditNumbers) style |= ES_NUMBER;
        const DWORD exStyle = (flags & kTextEditSunken) ? WS_EX_CLIENTEDGE : 0;
        HWND control = CreateControl(r, style, exStyle, owner);
        if (!control) Failure(kErrNoEditControl, 0);
        // The stock font is shared and must not be deleted; DestroyControlWithFont recognises it
        // by its handle, while a font from NewEditFont belongs to this control.
        const HFONT font = (flags & kTextEditGuiFont) ? static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)) : NewEditFont();
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageW(control, EM_LIMITTEXT, maxLength, 0);
        StorePointerField<HWND>(self, kTextEditControlOffset, control);
        StoreU16Field(self, kTextEditMaxLengthOffset, maxLength);
        SetFlags(self, flags);
      },
      [&] { SendFree(self); });
  return self;
}

HWND TextEditControl(ObjRef edit) { return LoadPointerField<HWND>(edit, kTextEditControlOffset); }
uint32_t TextEditFlags(ObjRef edit) { return LoadU32Field(edit, kTextEditFlagsOffset); }

void InstallTextEditMethods() {
  SetFrameworkInstanceSize(kClassMTxtEdit, kTextEditSize);
  for (const TextEditMethod& r : kMethods) DefineMethod(kClassMTxtEdit, r.message, r.method);
}

}  // namespace ui::framework
