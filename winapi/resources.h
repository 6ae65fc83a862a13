// Resources compiled into the program (see docs/resources.md for the script format and the
// binary forms), with the Windows loaders for them. The module handle is ignored: every
// compiled module of the program is searched. Type and name are numbers (MAKEINTRESOURCE)
// or texts compared without regard to case; a text "#123" means the number 123.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "winapi/user.h"

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);

namespace winapi::resources {

// A dialog template read from its binary form (the classic dialog template layout).
struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  std::u16string className;  // or "#n" for a predefined class number
  std::u16string text;       // or "#n" for a resource number
  std::vector<BYTE> creationData;
};
struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  std::u16string menu;       // empty, a name, or "#n"
  std::u16string className;  // empty for the standard dialog class
  std::u16string title;
  WORD pointSize = 0;  // with DS_SETFONT
  std::u16string faceName;
  std::vector<DialogItemTemplate> items;
};
// Null when the bytes are not a well-formed template.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size);

// A menu template (the classic menu template layout), as a tree.
struct MenuItemTemplate {
  WORD flags = 0;  // MF_ flags; MF_POPUP items have children
  WORD id = 0;
  std::u16string text;
  std::vector<MenuItemTemplate> children;
};
std::optional<std::vector<MenuItemTemplate>> ParseMenuTemplate(const void* data, std::size_t size);

// The whole data of a resource, or null (with its size) when there is none.
const BYTE* FindResourceData(LPCWSTR name, LPCWSTR type, std::size_t* size);

// The bytes from `p` to the end of the compiled resource that holds it; 0 when no resource does.
std::size_t ResourceBytesFrom(const void* p);

}  // namespace winapi::resources
