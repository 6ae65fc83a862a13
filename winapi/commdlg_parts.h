// Internal: what the file dialog and the folder browser share in building and reading their
// windows: a template item placed in dialog units, and an entry of a list box as UTF-8.
#pragma once

#include <string>

#include "winapi/resources.h"
#include "winapi/user.h"

namespace winapi::commdlg {

// A visible child control of a dialog built in code.
winapi::resources::DialogItemTemplate MakeItem(int id, const char16_t* cls, std::u16string text, DWORD style, SHORT x,
                                               SHORT y, SHORT cx, SHORT cy);
std::string ListItemText(HWND list, int index);

// The template font size that asks for the font message boxes use.
constexpr WORD kMessageFontSize = 0x7FFF;

}  // namespace winapi::commdlg
