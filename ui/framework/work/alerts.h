// Alerts: every message box of the program (failure reports, confirmations, questions,
// validation errors) goes through `ShowTaskDialog`. The message key and the explanation are
// looked up in the "Alerts" catalogue, their "%@" and "%s" placeholders are filled with the
// arguments, and a task dialog shows them with the flags' common buttons, of which up to three
// can carry texts of their own; without task dialogs, a message box shows both texts. The
// result is the identifier of the button that closed it (IDOK ... IDCLOSE).
//
// Texts are UTF-16; a null pointer means "none". Only catalogue texts (and the program's own
// keys) are templates: arguments are substituted as plain text, never read as formats.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ui/framework/work/alert_flags.h"
#include "winapi/task_dialog.h"

namespace ui::framework {

using AlertArguments = std::initializer_list<std::u16string_view>;

int16_t ShowTaskDialog(HWND owner, uint16_t flags, const char16_t* button1, const char16_t* button2,
                       const char16_t* button3, const char16_t* messageKey, const char16_t* explanation,
                       AlertArguments arguments = {});
// Owned by the main window (the main frame window when there is none, none before it exists).
int16_t ShowAlert(uint16_t flags, const char16_t* button1, const char16_t* button2, const char16_t* button3,
                  const char16_t* messageKey, const char16_t* explanation, AlertArguments arguments = {});
// Owned by the foreground window; no custom buttons, no arguments.
int16_t AlertForeground(uint16_t flags, const char16_t* messageKey, const char16_t* explanation);
int16_t AlertTwoButtons(uint16_t flags, const char16_t* messageKey, const char16_t* explanation,
                        const char16_t* button1, const char16_t* button2);
int16_t AlertConfirm(uint16_t flags, const char16_t* messageKey, const char16_t* explanation);
int16_t AlertMessage(uint16_t flags, const char16_t* messageKey, const char16_t* explanation);
int16_t AlertKey(uint16_t flags, const char16_t* messageKey);
int16_t AlertYesNo(uint16_t flags, const char16_t* messageKey);
int16_t AlertOkCancel(uint16_t flags, const char16_t* messageKey);
// Button sets 0, 1 and 3 only (with the icon bits of `flags`); any other set shows nothing.
// 1 when the answer was OK or Yes, else 2.
int16_t AlertChoice(uint16_t flags, const char16_t* messageKey);
// A warning owned by the foreground window; null gives "The value is out of range.".
void ReportValueError(const char16_t* message);

// The task dialog entry point that the first alert looks for; null means the system has none,
// and alerts use message boxes for the rest of the run. Tests put a recording fake here.
using TaskDialogEntry = HRESULT (*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
void SetTaskDialogEntry(TaskDialogEntry entry);
// Whether alerts still use task dialogs.
bool TaskDialogsInUse();

// Lets the runtime's alerts (failure reports and the like) be shown by `ShowTaskDialog`'s
// window, owned by the main window, with their texts from the catalogue.
void InstallAlertPresenter();

void ResetAlertState();

}  // namespace ui::framework
