// Task dialogs: a modal box with a main instruction, a content text, an icon, the common
// buttons and buttons with texts of their own. Only the fields the program fills are offered.
#pragma once

#include "winapi/dialog.h"
#include "winapi/hresult.h"

// Common buttons.
constexpr DWORD TDCBF_OK_BUTTON = 0x0001;
constexpr DWORD TDCBF_YES_BUTTON = 0x0002;
constexpr DWORD TDCBF_NO_BUTTON = 0x0004;
constexpr DWORD TDCBF_CANCEL_BUTTON = 0x0008;
constexpr DWORD TDCBF_RETRY_BUTTON = 0x0010;
constexpr DWORD TDCBF_CLOSE_BUTTON = 0x0020;

// The standard icons, given as pszMainIcon.
inline LPCWSTR TD_WARNING_ICON = MAKEINTRESOURCEW(0xFFFF);
inline LPCWSTR TD_ERROR_ICON = MAKEINTRESOURCEW(0xFFFE);
inline LPCWSTR TD_INFORMATION_ICON = MAKEINTRESOURCEW(0xFFFD);

struct TASKDIALOG_BUTTON {
  int nButtonID;
  LPCWSTR pszButtonText;
};

struct TASKDIALOGCONFIG {
  UINT cbSize;
  HWND hwndParent;
  HINSTANCE hInstance;
  DWORD dwFlags;
  DWORD dwCommonButtons;
  LPCWSTR pszWindowTitle;   // null: the program's name
  LPCWSTR pszMainIcon;      // one of the TD_*_ICON values, or null
  LPCWSTR pszMainInstruction;
  LPCWSTR pszContent;
  UINT cButtons;
  const TASKDIALOG_BUTTON* pButtons;
  int nDefaultButton;       // 0: the first button
};

// Runs the dialog over its owner. The custom buttons come first, then the common buttons in
// the order OK, Yes, No, Retry, Cancel, Close; with no button at all there is an OK button.
// *button (when given) receives the identifier of the button that closed it. The radio
// button and verification outputs are never set here (pass null).
HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verification);
