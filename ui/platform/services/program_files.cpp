/*
 * Answers version texts from a string catalogue table, maps shell folder numbers to desktop
 * folders and searches for data files. FindProgramDataFile walks the list that ProgramDataFolders
 * builds, which begins with a folder derived from the executable's own path. Environment variables
 * are read through EnvOr, which supplies a default. Folders are worked out anew on each call, so a
 * changed environment takes effect at once.
 */
#include "ui/platform/services/program_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "ui/platform/services/string_catalog.h"
#include "ui/platform/services/text_conversion.h"

namespace ui::platform {
namespace {

// The version values are a catalogue table of their own in the program's resources.
constexpr std::string_view kVersionTable = "VersionInfo";
constexpr std::string_view kProductNameKey = "\\StringFileInfo\\000904b0\\ProductName";
constexpr std::string_view kFileVersionKey = "\\StringFileInfo\\000904b0\\FileVersion";
constexpr const char* kProgramFolder = "quillamander";

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // Only a value starting with "/" is taken; an unset, empty or relative one gives the fallback,
  // so the result does not depend on the working directory.
  return value && *value == '/' ? std::string(value) : fallback;
}

std::string Home() { return EnvOr("HOME", "/"); }

std::string ExecutableFolder() {
  std::error_code error;
  // The link names the running executable. The error_code form reports failure without throwing,
  // and GetSpecialFolder turns the empty result into null.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    // With no colon left, the end is clamped to the list's size and the step past it ends the
    // loop. "/a::b:/c" gives "/a" and "/c": empty and relative entries are skipped.
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start && list[start] == '/') out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string Join(std::string folder, std::string_view part) {
  // Leaves the folder without a trailing slash, so an empty sub-folder drops out of a search path.
  if (part.empty()) return folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += part;
  return folder;
}

}  // namespace

std::optional<std::string> GetVersionStringUtf8(std::string_view subBlock) {
  // Entry gives null for a missing key, where Find would return the key path itself as if it were
  // the version text.
  const std::optional<std::u16string> value =
      StringCatalog::Instance().Entry(Utf8ToWide(kVersionTable), Utf8ToWide(subBlock));
  if (!value) return std::nullopt;
  std::string text = WideToUtf8(*value);
  if (text.size() > 260) text.resize(260);
  return text;
}

std::optional<std::u16string> GetVersionString(std::string_view subBlock) {
  const std::optional<std::string> value = GetVersionStringUtf8(subBlock);
  if (!value) return std::nullopt;
  return Utf8ToWide(*value);
}

std::string ProductName() { return GetVersionStringUtf8(kProductNameKey).value_or(""); }

std::string ProductNameAndVersion() {
  std::string text = ProductName() + " " + GetVersionStringUtf8(kFileVersionKey).value_or("");
  if (text.size() > 260) text.resize(260);
  return text;
}

bool FileExists(const std::string& path) {
  struct stat info;
  // Any kind of entry counts, a folder included. Links are followed, so one whose target is gone
  // does not exist here.
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

std::optional<std::string> GetSpecialFolder(int folder) {
  switch (folder) {
    case kFolderAppData: {
      const std::string path = EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
      std::error_code error;
      // An existing folder is not an error, so null means that the folder could not be made.
      std::filesystem::create_directories(path, error);
      if (error) return std::nullopt;
      return path;
    }
    case kFolderPersonal: {
      const std::string documents = EnvOr("XDG_DOCUMENTS_DIR", Home() + "/Documents");
      // Unlike the settings folder, this one is not created; the home folder stands in for it.
      return FileExists(documents) ? documents : Home();
    }
    case kFolderFonts:
      return EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/fonts";
    case kFolderCommonFiles: {
      const std::string exe = ExecutableFolder();
      if (exe.empty()) return std::nullopt;
      // The parent of the executable's folder is the install prefix: /opt/app/bin/tool gives
      // /opt/app/share.
      return std::filesystem::path(exe).parent_path().string() + "/share";
    }
    default:
      return std::nullopt;
  }
}

std::vector<std::string> ProgramDataFolders() {
  std::vector<std::string> folders;
  if (std::optional<std::string> common = GetSpecialFolder(kFolderCommonFiles)) {
    folders.push_back(Join(*common, kProgramFolder));
  }
  for (const std::string& dir : SplitFolders(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))) {
    folders.push_back(Join(dir, kProgramFolder));
  }
  // The user's own data folder comes last, so a file there is found only when no earlier folder
  // has one of that name.
  folders.push_back(Join(EnvOr("XDG_DATA_HOME", Home() + "/.local/share"), kProgramFolder));
  return folders;
}

std::optional<std::string> FindProgramDataFile(std::string_view name, std::string_view subFolder) {
  for (const std::string& folder : ProgramDataFolders()) {
    const std::string path = Join(Join(folder, subFolder), name);
    if (FileExists(path)) return path;
  }
  return std::nullopt;
}

int CurrentPlatformKind() { return kPlatformWindows; }

int LineEndModeForPlatform(int kind) {
  switch (kind) {
    case kPlatformUnix: return 2;
    case kPlatformWindows: return 1;
    // Kind 0 takes the current mode, the same CR LF as the Windows kind.
    case 0: return CurrentLineEndMode();
    default: return 0;
  }
}

int CurrentLineEndMode() { return 1; }

}  // namespace ui::platform
