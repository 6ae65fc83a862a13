// The clipboard: one set of formats with their data, an owner, the chain of clipboard viewers
// and registered format names. Text is kept in step with the system clipboard of the back end:
// text put here is offered to other programs when the clipboard is closed, and text another
// program puts there replaces what is here (up to kOutsideTextLimit bytes of it).
//
// Data handed to SetClipboardData belongs to the clipboard from then on: memory blocks
// (GlobalAlloc) are freed with GlobalFree and bitmaps with DeleteObject when the clipboard is
// emptied or the format is set again. Handles GetClipboardData gives stay the clipboard's.
#pragma once

#include <cstddef>

#include "winapi/user.h"

// Standard formats. Text formats hold a memory block with terminated text: CF_TEXT in UTF-8
// (the narrow text of this layer), CF_UNICODETEXT in UTF-16; each is offered as the other too.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;  // an HBITMAP
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_DIB = 8;  // a memory block: BITMAPINFO followed by the pixels
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;  // an opaque metafile handle, held but never freed here
constexpr UINT CF_DSPBITMAP = 0x0082;
constexpr UINT CF_DSPMETAFILEPICT = 0x0083;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Opening: one window (or none, for the calling thread) at a time.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every format's data and makes the window that opened the clipboard its owner (the old
// owner hears WM_DESTROYCLIPBOARD).
BOOL EmptyClipboard();
HWND GetClipboardOwner();

// Data: null on failure (clipboard not open, format not there). Delayed rendering (null data)
// is not offered.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` (0: the first), 0 after the last; needs the clipboard open.
UINT EnumClipboardFormats(UINT format);

// Registered formats, numbered from 0xC000; names compare without regard to case.
UINT RegisterClipboardFormatW(LPCWSTR name);
UINT RegisterClipboardFormatA(LPCSTR name);
// The registered name, copied into the buffer (cut to count − 1 units and terminated); the
// length copied, 0 for standard or unknown formats.
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int count);
int GetClipboardFormatNameA(UINT format, LPSTR buffer, int count);

// The viewer chain: every change of the contents sends WM_DRAWCLIPBOARD to the first viewer,
// which passes it on to the viewer it replaced. A new viewer hears WM_DRAWCLIPBOARD at once.
HWND SetClipboardViewer(HWND viewer);
HWND GetClipboardViewer();
// `removed` leaves the chain; the first viewer hears WM_CHANGECBCHAIN(removed, next) unless
// it is the one leaving.
BOOL ChangeClipboardChain(HWND removed, HWND next);

namespace winapi::detail {

// The most bytes of text taken from another program's clipboard: far more than any text field
// of the program holds.
constexpr std::size_t kOutsideTextLimit = 1u << 20;

// The back end saw the system clipboard change: its text replaces the contents and the
// viewers hear of it.
void OutsideClipboardChanged();
void ResetClipboard();

}  // namespace winapi::detail
