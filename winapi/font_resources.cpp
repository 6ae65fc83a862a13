#include "winapi/font_resources.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "bytes/raster_font_layout.h"

namespace winapi {

namespace fon = bytes::fon;
namespace {

// Raster font files are small; a larger file is not read at all.
constexpr std::uint64_t kLargestFile = 16 << 20;

struct PrivateFonts {
  std::mutex mutex;
  std::vector<std::string> files;  // one entry per successful add
};

PrivateFonts& Private() {
  static PrivateFonts fonts;
  return fonts;
}

std::vector<std::uint8_t> ReadSmallFile(const std::string& path) {
  std::vector<std::uint8_t> data;
  bytes::ReadWholeFile(path, &data, kLargestFile);
  return data;
}

// The faces the text layer finds in a font file other than a raster one.
int FacesIn(const char* path) {
  FcFontSet* set = FcFontSetCreate();
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path), -1, nullptr, nullptr, set);
  const int count = set->nfont;
  FcFontSetDestroy(set);
  return count;
}

}  // namespace

int CountRasterFonts(std::span<const std::uint8_t> file) {
  std::vector<fon::FontResource> fonts;
  if (!fon::ListFontResources(file, &fonts, nullptr)) return 0;
  for (const fon::FontResource& font : fonts) {
    fon::FontHeader header;
    if (!fon::ReadFontHeader(file.subspan(font.offset, font.length), &header, nullptr)) return 0;
  }
  return static_cast<int>(fonts.size());
}

}  // namespace winapi

int AddFontResourceExA(LPCSTR name, DWORD flags, LPVOID) {
  if (name == nullptr || !(flags & FR_PRIVATE) || FcInit() == FcFalse) return 0;
  // A raster font file ("MZ") is taken only whole; any other goes by the faces found in it.
  const std::vector<std::uint8_t> file = winapi::ReadSmallFile(name);
  const bool raster = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
  const int fonts = raster ? winapi::CountRasterFonts(file) : winapi::FacesIn(name);
  if (fonts == 0) return 0;
  auto& added = winapi::Private();
  std::lock_guard lock(added.mutex);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(name))) return 0;
  added.files.emplace_back(name);
  return fonts;
}

BOOL RemoveFontResourceExA(LPCSTR name, DWORD flags, LPVOID) {
  if (name == nullptr || !(flags & FR_PRIVATE)) return FALSE;
  auto& added = winapi::Private();
  std::lock_guard lock(added.mutex);
  const auto found = std::find(added.files.begin(), added.files.end(), name);
  if (found == added.files.end()) return FALSE;
  added.files.erase(found);
  // The text layer can only forget the process's fonts all at once: the others are added again.
  FcConfigAppFontClear(nullptr);
  for (const std::string& file : added.files) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
  }
  return TRUE;
}
