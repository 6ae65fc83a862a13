/*
 * Extends the string list window so that several entries can be selected, and adds a button that
 * selects them all. NewMultiSelWindow has the base window built, then changes its list's flags and
 * puts a button and a drawn separator into the content view. The button sends its message straight
 * to the list; DoSelectAllMethod offers the same action to code that addresses the window.
 * InstallMultiSelWindowMethods has to run before the class can answer either message.
 */
#include "generate/multi_sel_window.h"

#include <string>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/controls/button_control.h"
#include "ui/framework/views/list_view.h"
#include "ui/framework/views/string_list_view.h"
#include "ui/framework/views/string_list_window.h"
#include "ui/framework/views/view.h"
#include "ui/platform/services/resource_access.h"

namespace generate {
namespace fw = ui::framework;
namespace {

constexpr Fixed kUnit = 0x10000;
constexpr int kSelectAllString = 5;

// The hairline between the Select All button and the buttons below it.
void DrawSelectAllSeparator(ObjRef view, const Rect*, int16_t) {
  const Rect b = fw::ViewBounds(view);
  graphics::GSetGray(0x8000);
  graphics::GSetLineWidth(0);
  graphics::GSetDrawMode(0);
  graphics::GNewPath();
  // Measured from the right and bottom edges like the button: same left and right ends, and 10
  // units under the button's lower edge (85 - 75).
  graphics::GMoveTo(b.right - 100 * kUnit, b.bottom - 75 * kUnit);
  graphics::GLineTo(b.right - 10 * kUnit, b.bottom - 75 * kUnit);
  graphics::GStroke();
}

intptr_t NewMultiSelWindowMethod(uint32_t cls, MessageArgs a) {
  return static_cast<intptr_t>(NewMultiSelWindow(ClassId(cls), ClassId(a.Int(0)), a.Obj(2), a.Int(3), uint8_t(a.Int(4))));
}

intptr_t DoSelectAllMethod(uint32_t self, MessageArgs) {
  // A window without a list ignores the message.
  if (const ObjRef list = fw::StringListWindowList(self)) Send(list, kMsgLVSelectAll);
  return 0;
}

}  // namespace

ObjRef NewMultiSelWindow(ClassId cls, ClassId listViewClass, ObjRef strings, int titleNumber, uint8_t option) {
  const ObjRef window = fw::NewStringListWindow(cls, listViewClass, strings, titleNumber, option);
  if (window == kNullObject) return kNullObject;
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = fw::StringListWindowList(window);
        uint16_t flags = 0;
        // Reads the current flags (last argument 1) and writes them back below (0), so that the
        // list keeps its other flags.
        Send(list, kMsgLVGetSetFlags, &flags, 1);
        flags |= fw::kListMultipleSelection;
        Send(list, kMsgLVGetSetFlags, &flags, 0);
        const ObjRef content = static_cast<ObjRef>(Send(window, kMsgMWinGetContentView));
        const Rect b = fw::ViewBounds(content);
        const Rect buttonRect{b.right - 100 * kUnit, b.bottom - 105 * kUnit, b.right - 10 * kUnit, b.bottom - 85 * kUnit};
        std::string title;
        ui::platform::GetIndexedString(title, fw::kStringListStrings, kSelectAllString);
        const ObjRef button = static_cast<ObjRef>(
            SendToClass(kClassMButton, kMsgNewMButton2, &buttonRect, int32_t(fw::kPushButton), title.c_str()));
        Send(button, kMsgMCtrlSetTarget, list);
        Send(button, kMsgMCtrlSetAction, int32_t(kMsgLVSelectAll));
        // The separator covers the whole content frame, so its drawing procedure can use the same
        // edge distances as the button.
        const Rect frame = fw::ViewFrame(content);
        const ObjRef separator = fw::NewView(kClassProcView, &frame);
        fw::ViewSetProcs(separator, DrawSelectAllSeparator);
        for (ObjRef v : {button, separator}) {
          fw::ViewAddSubview(content, v);
          // Drops the creation reference once the view hangs in the content view.
          Release(v);
        }
      },
      [&] { SendFree(window); });
  return window;
}

void InstallMultiSelWindowMethods() {
  DefineMethod(kClassMultiSelWindow, kMsgNewStrLstWin, NewMultiSelWindowMethod);
  DefineMethod(kClassMultiSelWindow, kMsgDoSelectAll, DoSelectAllMethod);
}

}  // namespace generate
