// Three small services beside the dialog manager: the disclosure button (a push-like check
// button showing an arrow up when checked and down when not), a check of the calling user's
// access to a file or folder, and the application's title.
//
// The access check is advice for the user interface only: it answers before a file is opened,
// so whoever then opens the file still relies on the error the open gives.
#pragma once

#include <cstdint>

#include "winapi/win_types.h"

namespace ui::framework {

// Access masks and their generic mapping.
inline constexpr uint32_t kFileReadData = 0x0001;
inline constexpr uint32_t kFileWriteData = 0x0002;
inline constexpr uint32_t kFileAppendData = 0x0004;
inline constexpr uint32_t kFileExecute = 0x0020;
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kGenericExecute = 0x20000000u;
inline constexpr uint32_t kGenericAll = 0x10000000u;
inline constexpr uint32_t kFileGenericRead = 0x120089;
inline constexpr uint32_t kFileGenericWrite = 0x120116;

struct GenericMapping {
  uint32_t genericRead;
  uint32_t genericWrite;
  uint32_t genericExecute;
  uint32_t genericAll;
};

inline constexpr int kFileObject = 1;

// True when the calling user may have the desired access (generic bits mapped first); the
// granted access goes to `granted`. A path that does not exist answers false.
bool CheckFileAccess(const char* path, int objectType, uint32_t desiredAccess, const GenericMapping& mapping,
                     uint32_t* granted);
bool HasFolderAccess(const char* path, uint32_t desiredAccess);
bool HasFolderWriteAccess(const char* path);

const char16_t* ApplicationTitle();

// Replaces the button's procedure by `DisclosureButtonProc`, keeping the old one in its item.
void SubclassDisclosureButton(int16_t item);
LRESULT CALLBACK DisclosureButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui::framework
