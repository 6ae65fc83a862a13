#include "winapi/registry.h"

#include <algorithm>
#include <strings.h>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winapi/detail/installed_fonts.h"

namespace {

struct OpenKey {
  std::vector<std::pair<std::string, std::string>> values;  // name, data
};

struct Keys {
  std::mutex mutex;
  std::map<ULONG_PTR, std::unique_ptr<OpenKey>> open;
  ULONG_PTR next = 0x1000;
};
Keys& TheKeys() {
  static Keys keys;
  return keys;
}


// ASCII letters compared ignoring case, as the registry and the font names are matched.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One value per font file, in the order fontconfig first lists the file.
std::vector<std::pair<std::string, std::string>> InstalledFontValues() {
  std::vector<std::string> files;
  std::map<std::string, std::vector<winapi::detail::InstalledFace>> facesOfFile;
  for (auto& face : winapi::detail::InstalledFaces()) {
    auto& list = facesOfFile[face.file];
    if (list.empty()) files.push_back(face.file);
    list.push_back(std::move(face));
  }
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& file : files) {
    auto& faces = facesOfFile[file];
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    std::string name;
    std::vector<std::string> seen;
    for (const auto& face : faces) {
      if (std::find(seen.begin(), seen.end(), face.fullName) != seen.end()) continue;
      seen.push_back(face.fullName);
      if (!name.empty()) name += " & ";
      name += face.fullName;
    }
    if (faces.front().truetype) name += " (TrueType)";
    // A value name is unique in its key: a font installed twice is listed from its first file.
    const bool known = std::any_of(values.begin(), values.end(), [&](const auto& v) { return SameText(v.first, name); });
    if (!known) values.emplace_back(std::move(name), file);
  }
  return values;
}

OpenKey* Find(HKEY key) {
  auto& keys = TheKeys();
  auto it = keys.open.find(reinterpret_cast<ULONG_PTR>(key));
  return it == keys.open.end() ? nullptr : it->second.get();
}

// Copies text and its zero into a caller's buffer of *size bytes; *size becomes the bytes
// needed (with the zero) when they do not fit, else the bytes written.
LSTATUS CopyOut(const std::string& text, BYTE* out, DWORD* size, bool countZero) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (size == nullptr) return out == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  if (out == nullptr) {
    *size = countZero ? needed : needed - 1;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = countZero ? needed : needed - 1;
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, text.c_str(), needed);
  *size = countZero ? needed : needed - 1;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (key != HKEY_LOCAL_MACHINE || subKey == nullptr || !SameText(subKey, kInstalledFontsKey)) {
    return ERROR_FILE_NOT_FOUND;
  }
  if ((access & (KEY_SET_VALUE | 0x0004 /* KEY_CREATE_SUB_KEY */)) != 0) return ERROR_ACCESS_DENIED;
  auto opened = std::make_unique<OpenKey>();
  opened->values = InstalledFontValues();
  auto& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  const ULONG_PTR id = keys.next++;
  keys.open.emplace(id, std::move(opened));
  *result = reinterpret_cast<HKEY>(id);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard lock(TheKeys().mutex);
  OpenKey* open = Find(key);
  if (open == nullptr) return ERROR_INVALID_HANDLE;
  const std::string_view wanted = name == nullptr ? std::string_view() : std::string_view(name);
  for (const auto& [valueName, value] : open->values) {
    if (!SameText(valueName, wanted)) continue;
    if (type != nullptr) *type = REG_SZ;
    return CopyOut(value, data, size, true);
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  std::lock_guard lock(TheKeys().mutex);
  OpenKey* open = Find(key);
  if (open == nullptr) return ERROR_INVALID_HANDLE;
  if (index >= open->values.size()) return ERROR_NO_MORE_ITEMS;
  const auto& [valueName, value] = open->values[index];
  if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
  // The name's size counts characters without the zero; a name that does not fit is refused whole.
  if (*nameSize < valueName.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, valueName.c_str(), valueName.size() + 1);
  *nameSize = static_cast<DWORD>(valueName.size());
  if (type != nullptr) *type = REG_SZ;
  return CopyOut(value, data, dataSize, true);
}

LSTATUS RegCloseKey(HKEY key) {
  auto& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  return keys.open.erase(reinterpret_cast<ULONG_PTR>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
