// The registry calls the program makes. The one key offered is the installed-font key under
// the local machine, read only, made from the fonts fontconfig knows: one value per font
// file, named by the full names of its faces (" & " between the faces of a collection) and
// " (TrueType)" for sfnt fonts, holding the file's absolute path. Every other key is absent.
#pragma once

#include "winapi/win_constants.h"
#include "winapi/win_types.h"

struct HKEY__ {
  int unused;
};
using HKEY = HKEY__*;
using LSTATUS = LONG;
using REGSAM = DWORD;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_ENUMERATE_SUB_KEYS = 0x0008,
                 KEY_READ = 0x20019, KEY_WRITE = 0x20006;
constexpr DWORD REG_NONE = 0, REG_SZ = 1;

// The installed-font key's path.
inline constexpr const char kInstalledFontsKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
// Value names are matched ignoring case; sizes count the terminating zero.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* dataSize);
LSTATUS RegCloseKey(HKEY key);
