// What the dialog files share: the state a dialog window keeps beyond its public slots, and the
// focus and default-button moves that both the default procedure and the keyboard use.
#pragma once

#include "winapi/dialog.h"
#include <optional>
#include <string>

#include "winapi/gdi_types.h"
#include "winapi/resources.h"

namespace winapi::detail {

struct DialogData {
  HFONT font = nullptr;        // the template's font (null: the system font)
  bool ownsFont = false;       // made from the template, deleted with the dialog
  SIZE baseUnits{8, 16};       // pixels per 4 horizontal and 8 vertical dialog units
  WORD defaultId = 0;          // DM_SETDEFID; 0 until set
  HWND savedFocus = nullptr;   // the control that had the focus when the dialog was deactivated
  bool modal = false;          // run by DialogBox*, which ends when `ended` is set
  HWND owner = nullptr;        // a modal dialog's owner, disabled while it runs
  bool ownerDisabled = false;
  bool ended = false;
  INT_PTR result = 0;
};

// The state of a dialog window; made on first use, dropped at WM_NCDESTROY. Code that may be
// given any window (keyboard navigation of a plain window with controls) asks HasDialogData.
DialogData& DialogDataOf(HWND dialog);
void ForgetDialogData(HWND dialog);
bool HasDialogData(HWND dialog);

// The base units of a font: the average width of the Latin letters and the text height.
SIZE FontBaseUnits(HFONT font);

// Gives a control of the dialog the focus as keyboard navigation does: an edit's text is
// selected, and the default button look follows the focus among push buttons.
void FocusDialogControl(HWND dialog, HWND control);
// Makes the push button that Enter would press look like the default one, given the control
// the focus is on.
void UpdateDefaultButtonLook(HWND dialog, HWND focus);

// Builds the dialog and its controls and sends WM_INITDIALOG; the dialog stays hidden unless
// its template asks for WS_VISIBLE. Null when the dialog or (without DS_NOFAILCREATE) a control
// could not be made.
HWND CreateDialogFromTemplate(const winapi::resources::DialogTemplate& t, HINSTANCE instance, HWND parent,
                              DLGPROC proc, LPARAM param, bool modal);
// The template of a dialog resource, or of a template given by address (which must lie in the
// compiled resources); null, with the last error set, when there is none or it is malformed.
std::optional<winapi::resources::DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCWSTR name);
std::optional<winapi::resources::DialogTemplate> DialogTemplateAt(LPCDLGTEMPLATEW dialogTemplate);
// A narrow template name as the wide calls take it: a number passes through, a text is
// converted from UTF-8.
class WideTemplateName {
 public:
  explicit WideTemplateName(LPCSTR name);
  LPCWSTR get() const { return number_ != nullptr ? number_ : text_.c_str(); }

 private:
  std::u16string text_;
  LPCWSTR number_ = nullptr;
};

// Runs a dialog modally over its owner (see DialogBoxParamW); -1 when it could not be made.
INT_PTR RunModalDialog(const winapi::resources::DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                       LPARAM param);

// The symbol of a message box's MB_ICON* kind, 32 pixels square at (x, y).
constexpr int kMessageBoxIconSize = 32;
void DrawMessageBoxIcon(HDC dc, int x, int y, UINT iconKind);

// The state a dialog built in code keeps in DWLP_USER: taken from WM_INITDIALOG's lParam,
// null before it.
template <class State>
State* DialogStateOf(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

}  // namespace winapi::detail
