#include "winapi/font_resources.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bytes/reader.h"

namespace winapi {
namespace {

constexpr std::uint16_t kFontResourceType = 0x8008;
constexpr std::uint32_t kNewHeaderPointer = 0x3C;
constexpr std::uint32_t kResourceTableField = 0x24;
constexpr std::uint32_t kFontHeaderSize = 118;  // the version 2 header up to its face-name offset
constexpr std::uint32_t kFaceField = 105;
constexpr unsigned kLargestShift = 16;
// Raster font files are small; a larger file is not read at all.
constexpr std::streamsize kLargestFile = 16 << 20;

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
  std::set<std::string> files;
};

PrivateFonts& Private() {
  static PrivateFonts fonts;
  return fonts;
}

std::vector<std::uint8_t> ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamsize size = in.tellg();
  if (size <= 0 || size > kLargestFile) return {};
  in.seekg(0);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
  return data;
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
  if (name == nullptr || !(flags & FR_PRIVATE)) return 0;
  const std::vector<std::uint8_t> file = winapi::ReadSmallFile(name);
  const int fonts = winapi::CountRasterFonts(file);
  if (fonts == 0) return 0;
  auto& added = winapi::Private();
  std::lock_guard lock(added.mutex);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(name))) return 0;
  added.files.insert(name);
  return fonts;
}

BOOL RemoveFontResourceExA(LPCSTR name, DWORD flags, LPVOID) {
  if (name == nullptr || !(flags & FR_PRIVATE)) return FALSE;
  auto& added = winapi::Private();
  std::lock_guard lock(added.mutex);
  if (added.files.erase(name) == 0) return FALSE;
  // The text layer keeps the process's added fonts as one set: it goes when the last one does.
  if (added.files.empty()) FcConfigAppFontClear(nullptr);
  return TRUE;
}
