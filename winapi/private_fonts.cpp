// Private fonts: fontconfig's application fonts. fontconfig can only forget them all at once,
// so a removal clears the set and adds the remaining files again.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "winapi/font_enumeration.h"

namespace {

struct PrivateFonts {
  std::mutex mutex;
  std::vector<std::string> files;  // one entry per successful add
};
PrivateFonts& Fonts() {
  static PrivateFonts fonts;
  return fonts;
}

int FacesIn(const char* path) {
  int count = 0;
  FcFontSet* set = FcFontSetCreate();
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path), -1, nullptr, nullptr, set);
  count = set->nfont;
  FcFontSetDestroy(set);
  return count;
}

}  // namespace

int AddFontResourceExA(LPCSTR path, DWORD, void*) {
  if (path == nullptr || FcInit() == FcFalse) return 0;
  const int faces = FacesIn(path);
  if (faces == 0) return 0;
  auto& fonts = Fonts();
  std::lock_guard lock(fonts.mutex);
  if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcFalse) return 0;
  fonts.files.emplace_back(path);
  return faces;
}

BOOL RemoveFontResourceExA(LPCSTR path, DWORD, void*) {
  if (path == nullptr) return FALSE;
  auto& fonts = Fonts();
  std::lock_guard lock(fonts.mutex);
  auto it = std::find(fonts.files.begin(), fonts.files.end(), path);
  if (it == fonts.files.end()) return FALSE;
  fonts.files.erase(it);
  FcConfigAppFontClear(nullptr);
  for (const std::string& file : fonts.files) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
  }
  return TRUE;
}
