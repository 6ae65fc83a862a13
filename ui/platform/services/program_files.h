// The program's identity, its folders and its data files; platform kinds and line-end modes
// for the text writers of other parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::platform {

// Folder numbers of the shell, as callers name them.
inline constexpr int kFolderAppData = 0x1A;        // settings of the user (made when missing)
inline constexpr int kFolderPersonal = 0x05;       // the user's documents
inline constexpr int kFolderFonts = 0x14;          // the user's fonts
inline constexpr int kFolderCommonFiles = 0x2B;    // data shared by the installed programs

// A value of the program's version resource ("\StringFileInfo\000904b0\ProductName" and
// "...\FileVersion"); null when absent.
std::optional<std::string> GetVersionStringUtf8(std::string_view subBlock);
std::optional<std::u16string> GetVersionString(std::string_view subBlock);
std::string ProductName();
// "<product name> <file version>".
std::string ProductNameAndVersion();

bool FileExists(const std::string& path);
// The folder of a shell folder number, on the XDG folders of the desktop; null when there is
// none.
std::optional<std::string> GetSpecialFolder(int folder);

// The folders searched for the program's data files, in order: the program's own data folder
// beside its executable (<prefix>/share/quillamander), then <dir>/quillamander for every XDG
// data folder ($XDG_DATA_DIRS, then $XDG_DATA_HOME). Nothing is looked up in folders such as
// the user's documents, where anyone could leave a file the program would then trust.
std::vector<std::string> ProgramDataFolders();
// The first existing <folder>/<sub-folder>/<name> of those folders (an empty sub-folder or
// name is left out); null when none exists.
std::optional<std::string> FindProgramDataFile(std::string_view name, std::string_view subFolder);

// Platform kinds: 1 Mac, 2 Unix, 3 Windows, 0 and 6 this platform. Line-end modes: 0 CR,
// 1 CR LF, 2 LF.
inline constexpr int kPlatformMac = 1, kPlatformUnix = 2, kPlatformWindows = 3;
int CurrentPlatformKind();
int LineEndModeForPlatform(int kind);
int CurrentLineEndMode();

}  // namespace ui::platform
