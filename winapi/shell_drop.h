// Files dropped on a window from outside the program. A window takes drops once it accepts
// files (DragAcceptFiles, or the WS_EX_ACCEPTFILES style); a drop is posted to the accepting
// window nearest the point (the window there or its closest accepting ancestor) as
// WM_DROPFILES with an HDROP in wParam, which the receiver reads with DragQueryFile and
// DragQueryPoint and frees with DragFinish.
//
// An HDROP is a memory block (GlobalAlloc) holding DROPFILES followed by the names, each
// terminated, the list ended by an empty name; the fields are little-endian.
#pragma once

#include <string>
#include <vector>

#include "winapi/win_types.h"

struct HDROP__ {
  int unused;
};
using HDROP = HDROP__*;

struct DROPFILES {
  DWORD pFiles;  // offset of the first name from the start of the block
  POINT pt;      // the drop point, in client coordinates of the receiving window
  BOOL fNC;      // dropped outside the client area
  BOOL fWide;    // names in UTF-16 (otherwise UTF-8)
};

void DragAcceptFiles(HWND hwnd, BOOL accept);
// File `index` copied into the buffer (cut to count − 1 units and terminated), answering the
// units copied; index 0xFFFFFFFF answers the number of files, a null buffer the length of
// the name. 0 for an index past the last file or a block that is no drop.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT count);
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT count);
// The drop point in the receiver's client coordinates; FALSE when it was outside the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

namespace winapi::input {

// Files (UTF-8 paths) dropped at a screen point, as a back end or a test delivers them. The
// drop goes to the window at the point, or to `fallback` when the point is not over it or
// its descendants (null: no fallback), then to its nearest ancestor that accepts files.
// Empty names are skipped. Returns the receiving window, null when none accepts files.
HWND DropFiles(POINT screen, const std::vector<std::string>& paths, HWND fallback = nullptr);

}  // namespace winapi::input
