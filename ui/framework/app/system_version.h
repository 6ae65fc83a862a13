// The version of the window system, as the editor's code asks it (alerts, control painting).
// The window layer offers the calls of version 6.1 (task dialogs, themed edits), so it reports
// that version.
#pragma once

namespace ui::framework {

inline constexpr int kWindowsMajorVersion = 6;
inline constexpr int kWindowsMinorVersion = 1;

int WindowsMajorVersion();
// Either output may be null.
void WindowsVersion(int* major, int* minor);

}  // namespace ui::framework
