/*
 * Builds the modal chooser window and wires its parts together. The buttons have the list view as
 * their target, so their actions reach the list directly and not through the window. The window
 * keeps its own count on the list, and the list in turn points to the OK button without counting
 * it. Freeing the window gives up the list and detaches the buttons before the inherited free
 * runs.
 */
#include "ui/framework/views/string_list_window.h"

#include <algorithm>
#include <string>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/controls/button_control.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/controls/scroll_bar_control.h"
#include "ui/framework/views/string_list_view.h"
#include "ui/framework/views/view.h"
#include "ui/platform/services/resource_access.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr Fixed kUnit = 0x10000;
constexpr Fixed kListWidth = 215 * kUnit;
// Exactly 17 rows of 14 units, the same as the smallest list height.
constexpr Fixed kVisibleHeight = 238 * kUnit;
constexpr size_t kTitleBytes = 256;

std::string ListString(int n) {
  std::string s;
  platform::GetIndexedString(s, kStringListStrings, n);
  return s;
}

// Outlines the scrolling area, which sits at (10, 10) and measures 215 by 238: the right edge is
// 10 + 215 = 225, and the bottom edge is 10 + 238 + 1 = 249. Line width 0 is the thinnest line the
// device can draw.
void DrawListFrame(ObjRef, const Rect*, int16_t) {
  graphics::GSetGray(0);
  graphics::GSetLineWidth(0);
  graphics::GSetDrawMode(0);
  graphics::GStrokeRect(Rect{9 * kUnit, 10 * kUnit, 225 * kUnit, 249 * kUnit});
}

// The caller owns the returned button and releases it once it is in the content view.
ObjRef NewButton(const Rect& r, int16_t kind, const std::string& title, ObjRef target, MessageId action) {
  const ObjRef button = ObjRef(SendToClass(kClassMButton, kMsgNewMButton2, &r, int32_t(kind), title.c_str()));
  Send(button, kMsgMCtrlSetTarget, target);
  Send(button, kMsgMCtrlSetAction, int32_t(action));
  return button;
}

// Argument 1 of the message is not read; the names, title number and option follow it.
intptr_t NewStringListWindowMethod(uint32_t cls, MessageArgs a) {
  return NewStringListWindow(ClassId(cls), ClassId(a.Int(0)), a.Obj(2), a.Int(3), uint8_t(a.Int(4)));
}

intptr_t GetFlagList(uint32_t self, MessageArgs) {
  const ObjRef list = StringListWindowList(self);
  return list ? Send(list, kMsgGetFlagList) : 0;
}

// The content view has to be fetched before the inherited free. Clearing the targets keeps the
// buttons from pointing at a list that may already be gone.
intptr_t FreeStringListWindow(uint32_t self, MessageArgs a) {
  const ObjRef list = StringListWindowList(self);
  StoreInstanceI32(self, kStringListWindowListOffset, 0);
  if (list) Release(list);
  ClearControlTargets(ObjRef(Send(self, kMsgMWinGetContentView)));
  return LookupMethod(kClassMWindow, kMsgFree)(self, a);
}

}  // namespace

ObjRef NewStringListWindow(ClassId cls, ClassId listViewClass, ObjRef strings, int titleNumber, uint8_t option) {
  std::string title = ListString(titleNumber);
  const ObjRef window = NewModalWindow(cls);
  ObjRef list = kNullObject;
  ObjRef made = window;
  WithCleanupOnFailure(
      [&] {
        const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
        const Rect b = ViewBounds(content);
        char titleBuffer[kTitleBytes] = {};
        // Leaves the last byte zero, so a longer title is cut to 255 bytes and stays terminated.
        title.copy(titleBuffer, kTitleBytes - 1);
        Send(window, kMsgMWinSetTitle, titleBuffer);
        const int16_t count = strings ? int16_t(MListSize(strings)) : 0;
        // Five names still give 17 × 14 = 238 units, filling the visible area; 30 names give 420
        // and scroll.
        const Fixed height = std::max<int16_t>(count, kStringListMinimumRows) * kStringListRowHeight * kUnit;
        // Placed from the bottom right corner: in a 400 by 300 content view OK covers 300 to 390
        // across and 268 to 288 down, and Cancel lies 30 units higher, at 238 to 258.
        const Rect okRect{b.right - 100 * kUnit, b.bottom - 32 * kUnit, b.right - 10 * kUnit, b.bottom - 12 * kUnit};
        const Rect cancelRect{okRect.left, okRect.top - 30 * kUnit, okRect.right, okRect.bottom - 30 * kUnit};
        const Rect listFrame{0, 0, kListWidth, height};
        // The list and the OK button refer to each other, so the list is made first with no button
        // and gets it as soon as that exists.
        list = Retain(NewStringListView(listViewClass, listFrame, strings, kNullObject, option));
        StoreInstanceI32(window, kStringListWindowListOffset, int32_t(list));
        const ObjRef ok = NewButton(okRect, kDefaultPushButton, ListString(1), list, kMsgOKAction);
        StoreInstanceI32(list, kStringListOkOffset, int32_t(ok));
        const ObjRef cancel = NewButton(cancelRect, kPushButton, ListString(2), list, kMsgCancelAction);
        const Fixed h = HScrollBarHeight();
        // The bar is taken out of the list's width: with a bar 17 units wide, names show from 0 to
        // 198 and the bar fills 198 to 215.
        const Rect clip{0, 0, kListWidth - h, kVisibleHeight};
        const Rect vBar{kListWidth - h, 0, kListWidth, kVisibleHeight};
        ScrollViewSpec spec;
        spec.frame = listFrame;
        spec.clipRect = &clip;
        spec.vBarRect = &vBar;
        spec.withHorizontalBar = false;
        spec.documentView = list;
        spec.window = window;
        const ObjRef scroll = NewScrollView(spec);
        // A cell height of one row makes the vertical scroll step a whole name.
        Send(scroll, kMsgScrollViewSetCellSize, int32_t(1), 0, kStringListRowHeight * kUnit);
        ViewMoveTo(scroll, 10 * kUnit, 10 * kUnit);
        const Rect contentFrame = ViewFrame(content);
        const ObjRef frame = NewView(kClassProcView, &contentFrame);
        ViewSetProcs(frame, DrawListFrame);
        for (ObjRef v : {frame, ok, cancel, scroll}) {
          ViewAddSubview(content, v);
          // Gives up the creator's count, leaving the content view as the owner.
          Release(v);
        }
        ScrollViewSetupScrollBars(scroll);
        // Comes last because the list, on becoming first responder, selects and scrolls to row 0
        // and enables OK, which needs the button and the scroll view in place.
        Send(window, kMsgMWinSetFirstResponder, list);
      },
      [&] {
        SendFree(window);
        // Keeps the function from returning the window just freed.
        made = kNullObject;
      });
  return made;
}

ObjRef StringListWindowList(ObjRef window) { return ObjRef(LoadInstanceI32(window, kStringListWindowListOffset)); }

void InstallStringListWindowMethods() {
  DefineMethod(kClassStringListWindow, kMsgNewStrLstWin, NewStringListWindowMethod);
  DefineMethod(kClassStringListWindow, kMsgGetFlagList, GetFlagList);
  DefineMethod(kClassStringListWindow, kMsgFree, FreeStringListWindow);
}

}  // namespace ui::framework
