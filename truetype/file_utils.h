#pragma once
// File utilities the font generators and readers use around the files they write: moving a
// finished temporary file into place, the temporary folder, existence tests (with wildcards)
// and the type and creator of a MacBinary file.

#include <cstdint>

namespace truetype {

inline constexpr int32_t kRenameDone = 0;
inline constexpr int32_t kRenameSourceMissing = -1;
inline constexpr int32_t kRenameAccessDenied = -2;
inline constexpr int32_t kRenameFailed = -3;  // the move or the copy could not be completed

// Moves source to target, replacing the target in one step. Across file systems the source is
// copied into place (the source stays). Any failure is reported: the target is then as it was.
int32_t RenameFile(const char* source, const char* target);
// The temporary folder with a trailing '/'; −1 when it does not fit `size` bytes with its
// terminator.
int32_t GetTempFolder(int32_t size, char* buffer);
// 1 when the first entry matching `path` (wildcards allowed) is not a folder.
int32_t FileExists(const char* path);
// 1 when the path (with or without a trailing '/') names a folder.
int32_t DirectoryExists(const char* path);
// The 4-byte file type and creator of a MacBinary header, in file order: 0, or −1 when the file
// is too short or cannot be read; a file that cannot be opened answers 0 and leaves both untouched.
int32_t ReadMacFileType(const char* path, uint8_t type[4], uint8_t creator[4]);

}  // namespace truetype
