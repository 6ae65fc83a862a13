#include "winapi/font_resources.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/whole_file.h"

namespace winapi {
namespace {

constexpr std::uint16_t kFontResourceType = 0x8008;
constexpr std::uint32_t kNewHeaderPointer = 0x3C;
constexpr std::uint32_t kResourceTableField = 0x24;
constexpr std::uint32_t kFontHeaderSize = 118;  // the version 2 header up to its face-name offset
constexpr std::uint32_t kFaceField = 105;
constexpr unsigned kLargestShift = 16;
// Raster font files are small; a larger file is not read at all.
constexpr std::uint64_t kLargestFile = 16 << 20;

// One FONT resource: its header's version and size, and its face name inside it.
bool FontResourceIsWhole(bytes::Reader font) {
  const std::uint16_t version = font.U16LE();
  const std::uint32_t size = font.U32LE();
  if (!font.ok() || (version != 0x200 && version != 0x300)) return false;
  if (size < kFontHeaderSize || size > font.size()) return false;
  if (!font.Seek(kFaceField)) return false;
  const std::uint32_t face = font.U32LE();
  return font.ok() && face >= kFontHeaderSize && face < size;
}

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
  bytes::Reader r(file);
  if (r.Text(2) != "MZ" || !r.Seek(kNewHeaderPointer)) return 0;
  const std::uint32_t header = r.U32LE();
  bytes::Reader ne = r.SubFrom(header);
  if (!r.ok() || ne.Text(2) != "NE" || !ne.Seek(kResourceTableField)) return 0;
  const std::uint16_t table = ne.U16LE();
  bytes::Reader types = r.SubFrom(std::uint64_t(header) + table);
  const std::uint16_t shift = types.U16LE();
  if (!ne.ok() || !types.ok() || shift > kLargestShift) return 0;
  int fonts = 0;
  // Each type takes at least eight bytes and each resource twelve, so the walk ends with the
  // file's bytes whatever the counts claim.
  for (std::uint16_t type = types.U16LE(); types.ok() && type != 0; type = types.U16LE()) {
    const std::uint16_t count = types.U16LE();
    types.Skip(4);
    if (!types.CanRead(count, 12)) return 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t offset = std::uint64_t(types.U16LE()) << shift;
      const std::uint64_t length = std::uint64_t(types.U16LE()) << shift;
      types.Skip(8);
      if (type != kFontResourceType) continue;
      if (!r.Contains(offset, length) || !FontResourceIsWhole(r.Sub(offset, length))) return 0;
      ++fonts;
    }
  }
  return types.ok() ? fonts : 0;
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
