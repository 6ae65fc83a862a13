/*
 * Brings the framework's process-wide state up and takes it down again. Registration attaches the
 * methods of the framework's classes, initialisation makes the window list in the one shared state
 * record, and reset releases what the framework made and returns the record to its default values.
 * The list is gone after a reset, so InitFrameworkState has to run again before code that relies
 * on it.
 */
#include "ui/framework/framework_context.h"

#include "runtime/collections/mlist.h"
#include "ui/framework/services/installed_fonts.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/app/shell_services.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/startup_settings.h"
#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/generation_scale.h"
#include "ui/framework/canvas/marker_images.h"
#include "ui/framework/canvas/path_fill.h"
#include "ui/framework/canvas/path_scratch.h"
#include "ui/framework/canvas/path_stroke.h"
#include "ui/framework/canvas/screen_font.h"
#include "ui/framework/canvas/screen_path.h"
#include "ui/framework/canvas/text_helpers.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/views/list_view.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/framework/views/scroll_view.h"
#include "ui/framework/views/view.h"
#include "ui/framework/views/zoomable_view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/controls/button_control.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/dialogs/combo_subclasses.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/controls/list_control.h"
#include "ui/framework/controls/scroll_bar_control.h"
#include "ui/framework/controls/search_edit.h"
#include "ui/framework/controls/link_value.h"
#include "ui/framework/controls/popup_control.h"
#include "ui/framework/services/clipboard.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/windows/tool_window.h"
#include "ui/framework/controls/search_field.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/controls/text_edit.h"
#include "ui/framework/views/icon.h"
#include "ui/framework/views/string_list_view.h"
#include "ui/framework/views/string_list_window.h"
#include "ui/framework/views/text_edit_view.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/notifications/notification_center.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/work/alerts.h"
#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/user.h"

namespace ui::framework {

// The record is built on the first call, so callers need not care about the order of static
// initialisation. A reset assigns into the same object, so a reference obtained earlier stays
// valid.
FrameworkState& FrameworkGlobals() {
  static FrameworkState state;
  return state;
}

// The graphics state is handed a function that makes its first canvas, not a finished canvas.
void RegisterFrameworkClasses() {
  InstallResponderMethods();
  InstallApplicationMethods();
  InstallCursorMethods();
  InstallWindowMethods();
  InstallMainFrameMethods();
  InstallMenuMethods();
  InstallCanvasMethods();
  InstallScreenPathMethods();
  InstallPathFillMethods();
  InstallPathStrokeMethods();
  InstallPathScratchInitializers();
  InstallScreenFontMethods();
  InstallViewMethods();
  InstallZeruViewMethods();
  InstallScrollViewMethods();
  InstallListViewMethods();
  InstallIconMethods();
  InstallControlMethods();
  InstallToolbarMethods();
  InstallScrollBarMethods();
  InstallButtonMethods();
  InstallListControlMethods();
  InstallSearchFieldMethods();
  InstallPopupMethods();
  InstallLinkValueMethods();
  InstallPaletteMethods();
  InstallToolWindowMethods();
  InstallTextEditMethods();
  InstallTextEditViewMethods();
  InstallModalWindowMethods();
  InstallStringListViewMethods();
  InstallStringListWindowMethods();
  // The graphics state starts on a framework canvas over the desktop window.
  graphics::GSetInitialCanvasMaker([] { return NewWindowCanvas(GetDesktopWindow()); });
}

void InitFrameworkState() {
  FrameworkState& g = FrameworkGlobals();
  // A second call keeps the existing list and the windows in it.
  if (!g.windowList) {
    // This reference belongs to the state record; ResetFrameworkState gives it back.
    g.windowList = Retain(NewMList(kClassMList, kClassMWindow));
    MListSetCapacity(g.windowList, 32);
  }
  KeepSpareWindowBitmap(true);
}

void ResetFrameworkState() {
  FrameworkState& g = FrameworkGlobals();
  // A timer without a window is known only by its id, so it has to be killed before the record
  // holding that id is overwritten below.
  if (g.autosaveTimer) KillTimer(nullptr, g.autosaveTimer);
  ResetMainFrameState();
  ResetViewFocusStack();
  ResetScreenFonts();
  ResetTextHelpers();
  ResetToolGlobals();
  ResetStartupSettings();
  SetGenerationScaleFactor(kFixedOne);
  ResetMarkerImages();
  KeepSpareWindowBitmap(false);
  // The objects the framework made itself; everything else belongs to whoever made it.
  if (g.windowList) MListDelAll(g.windowList);
  // The loop goes over the addresses of the fields, so that the fields themselves are cleared and
  // not copies of them.
  for (ObjRef* own : {&g.windowList, &g.cursorDictionary, &g.busyCursor}) ReleaseAndClear(own);
  // Has to follow the releases: assigning a default record forgets the object references without
  // releasing them.
  g = FrameworkState();
  // From here on FrameworkGlobals shows default values. A reset that still needs the old window
  // list, cursors or timer id belongs above the assignment.
  ResetAlertState();
  ResetProgressWindow();
  ResetNotifications();
  ResetLinkControlClass();
  ResetSearchEdits();
  ResetToolWindowGrid();
  ResetDialogManager();
  ResetComboSubclasses();
  ResetClipboards();
  ResetCharacterImport();
  ResetShellServices();
  ResetPalettes();
  ResetToolWindows();
  Utils::ResetCommandCentres();
}

}  // namespace ui::framework
