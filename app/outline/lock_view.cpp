/*
 * Shows a bar of three cells, for path direction, keyboard lock and info bar visibility, and turns
 * clicks on them into commands. One flags word stored after the view's own fields holds the whole
 * state. The Set messages change it and ask for a redraw, and Draw turns it into icons, or
 * characters where an icon cannot be loaded. A click does not change the displayed state itself:
 * it sends a command to the outline view, and a cell looks different only once a Set message has
 * changed its flag. InstallLockViewMethods must run before the first view is made, since it
 * reserves the room for the flags.
 */
#include "app/outline/lock_view.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/outline/outline_window.h"
#include "bytes/text_conversion.h"
#include "runtime/core/alert.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/windows/window_screen.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/view.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/win_constants.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace {

constexpr int32_t kFlagsOffset = fw::kViewSize;
// Four bytes are added to the view for the flags word.
constexpr int32_t kLockViewSize = kFlagsOffset + 4;

void SetFlags(ObjRef view, uint32_t flags) { StoreInstanceI32(view, kFlagsOffset, static_cast<int32_t>(flags)); }

// Sets or clears the bits; the bar is drawn again only when something changed.
void Change(ObjRef view, uint32_t bits, bool on) {
  const uint32_t old = LockViewFlags(view);
  const uint32_t flags = on ? old | bits : old & ~bits;
  if (flags == old) return;
  SetFlags(view, flags);
  fw::ViewInvalidate(view, nullptr);
  // The window is invalidated as well as the framework view. FALSE leaves out erasing the
  // background, which PaintLockView fills itself.
  if (OutlineWindow* w = OutlineWindow::FromObject(fw::ViewWindow(view))) InvalidateRect(w->Handle(), nullptr, FALSE);
}

// Carries two facts: whether the direction is known, then whether it is clockwise. The second
// shows only while the first is set.
intptr_t SetClockInfo(uint32_t self, MessageArgs a) {
  Change(self, kLockDirectionKnown, a.Bool(0));
  Change(self, kLockClockwise, a.Bool(1));
  return 0;
}
intptr_t SetLockInfo(uint32_t self, MessageArgs a) {
  Change(self, kLockLocked, a.Bool(0));
  return 0;
}
intptr_t SetInfoVisible(uint32_t self, MessageArgs a) {
  Change(self, kLockInfoVisible, a.Bool(0));
  return 0;
}

// Stored directly and not through Change, because the pressed state is not drawn and needs no
// repaint.
intptr_t MouseDown(uint32_t self, MessageArgs) {
  SetFlags(self, LockViewFlags(self) | kLockPressed);
  return 0;
}

// Releasing over a button sends its command to the outline view (the direction button only
// while the direction is known); a press that began elsewhere sends nothing.
intptr_t MouseUp(uint32_t self, MessageArgs a) {
  // The flags from before the release are kept, since the tests below still need the pressed bit
  // that the next line clears.
  const uint32_t flags = LockViewFlags(self);
  SetFlags(self, flags & ~kLockPressed);
  if (!(flags & kLockPressed)) return 0;
  const Rect frame = fw::ViewFrame(self);
  // Turned into whole pixels from the view's left edge, while y stays in fixed point and is
  // compared with the frame directly.
  const int x = (a.Int(0) - frame.left) >> 16;
  const int y = a.Int(1);
  // A negative x must be refused here: -1 divided by the cell width rounds to 0 and would count as
  // the first cell. To the right no test is needed, because a cell number above 2 matches no
  // command.
  if (x < 0 || y < frame.top || y > frame.bottom) return 0;
  const int cell = x / kLockCellWidth;
  MessageId command = 0;
  if (cell == 0 && (flags & kLockDirectionKnown)) command = kMsgDoToggleClockwise;
  if (cell == 1) command = kMsgDoToggleLock;
  if (cell == 2) command = kMsgDoToggleInfoVisible;
  OutlineWindow* w = OutlineWindow::FromObject(fw::ViewWindow(self));
  // A command of 0 means that the point was beyond the cells or that the direction is not known.
  if (command != 0 && w != nullptr) fw::TryToPerform(w->ViewObject(), command, 0, 0);
  return 0;
}

intptr_t Draw(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineWindow::FromObject(fw::ViewWindow(self));
  const ObjRef window = fw::ViewWindow(self);
  const ObjRef canvas = window != kNullObject ? static_cast<ObjRef>(Send(window, kMsgMWinGetCanvas)) : kNullObject;
  if (w == nullptr || canvas == kNullObject || !RespondsTo(canvas, kMsg_MCanvasGetDC)) return 0;
  // The cells are painted into the window's LockFrame, not into the frame of the view.
  PaintLockView(LockViewFlags(self), reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC)), w->LockFrame());
  return 0;
}

// Installed for kMsgZeruViewUpdate, so that message does no work here.
intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

// The help of each cell: its title and the text shown when the "Help" catalogue has none.
struct CellHelp {
  const char* title;
  const char* text;
};
constexpr CellHelp kCellHelp[3] = {
    {"Path direction control", "Reverses the direction of the selected paths."},
    {"Keyboard lock",
     "Click to toggle the lock. When unlocked, type any key to switch to that character. When locked, keystrokes "
     "may invoke special functions (see Quick Reference Guide).\n\nHint: The Enter key will also toggle the lock."},
    {"Info bar visibility", "Toggles the visibility of the information bar at the top of this window."},
};

// Dividing two fixed-point values gives a fixed-point quotient, and the shift drops its fraction:
// two and a half cells give 2. The clamp keeps the result a valid index for a point outside the
// cells as well.
int HelpCell(Fixed x) { return std::clamp(FixedDivide(x, kLockCellWidth << 16) >> 16, 0, 2); }

std::string HelpText(int cell) {
  std::string text = CatalogueText("Help", kCellHelp[cell].title);
  return text.empty() ? kCellHelp[cell].text : text;
}

// The tooltip of the cell under x, read once per cell and kept.
intptr_t GetHelpString(uint32_t, MessageArgs a) {
  // Static, because the caller receives a bare pointer into the string, which has to outlive this
  // call. A text that has been filled is not replaced, so pointers handed out earlier stay valid.
  static std::array<std::u16string, 3> texts;
  const int cell = HelpCell(a.Int(0));
  if (texts[cell].empty()) texts[cell] = bytes::Utf8ToWide(HelpText(cell));
  return reinterpret_cast<intptr_t>(texts[cell].c_str());
}

intptr_t DisplayHelp(uint32_t self, MessageArgs a) {
  const int cell = HelpCell(a.Int(0));
  // The temporary string lives until the call has returned, so the pointer is good for the call
  // but must not be kept after it.
  fw::ShowContextHelp(fw::ViewWindow(self), kCellHelp[cell].title, HelpText(cell).c_str());
  return 0;
}

// The bar follows its window's size and is drawn again.
intptr_t SuperviewResized(uint32_t self, MessageArgs a) {
  // The method of kClassZeruView does the resizing first, so the redraw asked for next concerns
  // the new size.
  LookupMethod(kClassZeruView, kMsgMViewSuperviewResized)(self, a);
  fw::ViewInvalidate(self, nullptr);
  return 0;
}

}  // namespace

// Starts with all flags clear, which shows as direction unknown, unlocked and info bar hidden.
ObjRef NewLockViewObject() {
  const ObjRef view = fw::NewView(kClassLockView, nullptr);
  SetFlags(view, 0);
  return view;
}

uint32_t LockViewFlags(ObjRef view) { return static_cast<uint32_t>(LoadInstanceI32(view, kFlagsOffset)); }

// The characters for cells without an icon. The clockwise bit counts only when the direction is
// known: known and clockwise alone give '<', 'U' and 'O', while clockwise alone gives a blank
// first cell.
LockCellTexts LockViewCellTexts(uint32_t flags) {
  LockCellTexts t{};
  t.direction = !(flags & kLockDirectionKnown) ? ' ' : (flags & kLockClockwise) ? '<' : '>';
  t.lock = (flags & kLockLocked) ? 'L' : 'U';
  t.info = (flags & kLockInfoVisible) ? 'I' : 'O';
  return t;
}

// Makes the same choices as LockViewCellTexts, so a new state has to be added to both. Known and
// clockwise alone give icons 306, 310 and 312.
LockCellIcons LockViewCellIcons(uint32_t flags) {
  LockCellIcons icons{};
  icons.direction = !(flags & kLockDirectionKnown) ? 308 : (flags & kLockClockwise) ? 306 : 307;
  icons.lock = (flags & kLockLocked) ? 309 : 310;
  icons.info = (flags & kLockInfoVisible) ? 311 : 312;
  return icons;
}

namespace {

// The cell's icon at its size; false when the icon resource cannot be loaded.
bool DrawCellIcon(HDC dc, int id, const RECT& cell) {
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(WORD(id)), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (icon == nullptr) return false;
  // The icon is scaled to the largest square that fits, set at the left and centred vertically: a
  // cell 16 wide and 20 high gets a 16-pixel icon 2 pixels down.
  const int side = std::min(cell.right - cell.left, cell.bottom - cell.top);
  const int top = cell.top + (cell.bottom - cell.top - side) / 2;
  const bool drawn = DrawIconEx(dc, cell.left, top, icon, side, side, 0, nullptr, DI_NORMAL) != FALSE;
  // Loaded without LR_SHARED, so this function owns the icon and has to destroy it, whether or not
  // the drawing worked.
  DestroyIcon(icon);
  return drawn;
}

}  // namespace

// Paints the whole area from the flags alone, background first, so it does not depend on what was
// there before.
void PaintLockView(uint32_t flags, HDC dc, const RECT& area) {
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &area, white);
  DeleteObject(white);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const LockCellTexts texts = LockViewCellTexts(flags);
  const char cells[3] = {texts.direction, texts.lock, texts.info};
  const LockCellIcons icons = LockViewCellIcons(flags);
  const int ids[3] = {icons.direction, icons.lock, icons.info};
  for (int i = 0; i < 3; ++i) {
    const char16_t text[1] = {static_cast<char16_t>(cells[i])};
    // The cells stand side by side from the area's left edge, each as high as the area.
    RECT cell{area.left + i * kLockCellWidth, area.top, area.left + (i + 1) * kLockCellWidth, area.bottom};
    // Without its icon a cell shows its character.
    if (!DrawCellIcon(dc, ids[i], cell)) DrawTextW(dc, text, 1, &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  }
  // The earlier font is selected again before the one made here is deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  // Comes after the cells, so the border stays visible where an icon reaches the edge.
  FrameRect(dc, &area, grey);
  DeleteObject(grey);
}

void InstallLockViewMethods() {
  // Sets the instance size that NewLockViewObject relies on when it writes the flags behind the
  // view's fields.
  fw::SetFrameworkInstanceSize(kClassLockView, kLockViewSize);
  DefineMethod(kClassLockView, kMsgSetClockInfo, SetClockInfo);
  DefineMethod(kClassLockView, kMsgSetLockInfo, SetLockInfo);
  DefineMethod(kClassLockView, kMsgSetInfoVisible, SetInfoVisible);
  DefineMethod(kClassLockView, kMsgMRespMouseDown, MouseDown);
  DefineMethod(kClassLockView, kMsgMRespMouseUp, MouseUp);
  DefineMethod(kClassLockView, kMsgMViewDraw, Draw);
  DefineMethod(kClassLockView, kMsgZeruViewUpdate, Nothing);
  DefineMethod(kClassLockView, kMsgGetHelpString, GetHelpString);
  DefineMethod(kClassLockView, kMsgDisplayHelp, DisplayHelp);
  DefineMethod(kClassLockView, kMsgMViewSuperviewResized, SuperviewResized);
}
