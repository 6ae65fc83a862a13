#include "app/shell/private_fonts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/platform/services/program_files.h"
#include "winapi/font_resources.h"

namespace app::shell {
namespace {

std::vector<std::string>& Added() {
  static std::vector<std::string> added;
  return added;
}

bool IsRasterFontName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name.size() > 4 && name.ends_with(".fon");
}

}  // namespace

int AddPrivateFonts() {
  int files = 0;
  for (const std::string& folder : ui::platform::ProgramDataFolders()) {
    std::error_code error;
    std::vector<std::string> paths;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file(error) && IsRasterFontName(it->path().filename().string())) paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
      if (std::find(Added().begin(), Added().end(), path) != Added().end()) continue;
      if (AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) > 0) {
        Added().push_back(path);
        ++files;
      }
    }
  }
  return files;
}

void RemovePrivateFonts() {
  for (const std::string& path : Added()) RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr);
  Added().clear();
}

}  // namespace app::shell
