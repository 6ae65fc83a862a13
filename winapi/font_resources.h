// Fonts added for the process alone (`AddFontResourceExA` with FR_PRIVATE), found afterwards by
// their face names. Windows raster font files (".fon", a 16-bit "NE" executable holding FONT
// resources) are taken only when their resource table and every FONT resource it lists lie
// inside the file and each FONT resource has a version 2 or 3 header whose face name lies
// inside it; other font files count the faces the text layer finds in them. A damaged file
// adds nothing; removing a file takes its faces away again.
#pragma once

#include <cstdint>
#include <span>

#include "winapi/win_types.h"

inline constexpr DWORD FR_PRIVATE = 0x10, FR_NOT_ENUM = 0x20;

// The number of fonts added (0: none, the file is missing or damaged).
int AddFontResourceExA(LPCSTR name, DWORD flags, LPVOID reserved);
BOOL RemoveFontResourceExA(LPCSTR name, DWORD flags, LPVOID reserved);

namespace winapi {

// The number of FONT resources of a raster font file; 0 when the file is damaged or holds none.
int CountRasterFonts(std::span<const std::uint8_t> file);

}  // namespace winapi
