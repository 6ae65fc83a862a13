// What the application object answers beyond its making and freeing: the run with its
// preparations, quitting with the summary of unsaved documents, the report of failures that
// escape a command (with the low-memory road that offers to throw undo histories away), the
// current tool, the window arrangement and palette commands, and the services of other parts
// that some commands open (each raises a failure naming what is missing until installed).
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

namespace app::shell {

// The two out-of-memory codes (-108 and -1100, as 16-bit values), which readers pass on.
bool IsPassOnErrorCode(int16_t code);
// Whether freeing undo histories can help: set after every performed command, cleared when
// the user has had them freed.
void SetUndoFreeingOffered(bool offered);
bool IsUndoFreeingOffered();

// The failure code of messages that are declared but not offered: a programming error, kept
// apart from running out of memory so that it never triggers the low-memory road.
inline constexpr int16_t kErrUnimplemented = -32767;

// Services of other parts the application's commands open.
struct ApplicationServices {
  std::function<void(ObjRef general_preferences)> preferences_dialog;
  std::function<bool(ObjRef print_record)> page_setup;  // true when confirmed
  std::function<void(ObjRef font_list)> blend_fonts;
  std::function<void(ObjRef font_list)> multiple_master;
  std::function<void(ObjRef font_window)> update_font_window_title;
};
void SetApplicationServices(ApplicationServices services);

// Sends `message` to every framework window of the class that answers it.
void SendToWindowsOfClass(ClassId cls, MessageId message);

// The View menu check marks and palette facts from the preferences, and back.
void ApplyPrefsToMenus();
void CapturePrefsFromMenus();

void InstallApplicationCommands();
void ResetApplicationCommands();

}  // namespace app::shell
