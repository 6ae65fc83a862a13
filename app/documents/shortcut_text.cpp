#include "app/documents/shortcut_text.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "model/document/encodings.h"
#include "model/document/reencoding.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "winapi/user.h"

namespace app::documents {
namespace {

// The Unicode value of the character, else of the code's name in slot 1000; -1 for none.
int32_t UnicodeOf(ObjRef character, int32_t code) {
  if (character != kNullObject && TagKnown(character, kTagUnicode)) return TagLong(character, kTagUnicode);
  return code >= 0 ? CharGetUnicode(EncodingNameOfCode(kNoEncodingSlot, code)) : -1;
}

std::string Modifiers(int shift_state) {
  static constexpr struct {
    int bit;
    const char* text;
  } kPrefixes[] = {{0x100, "Shift+"}, {0x200, "Ctrl+"}, {0x400, "Alt+"}, {0x800, "Hnkk+"}};
  std::string prefix;
  for (const auto& p : kPrefixes) {
    if (shift_state & p.bit) prefix += p.text;
  }
  return prefix;
}

std::string KeyText(int key) {
  switch (key) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 12: return "Del";
    case 13: return "Enter";
    default: {
      const auto character = static_cast<unsigned char>(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_CHAR));
      return std::string(1, static_cast<char>(std::tolower(character)));
    }
  }
}

}  // namespace

bool FormatShortcutText(ObjRef character, int32_t code, char* buffer, size_t size) {
  if (buffer == nullptr || size <= 2) return false;
  if (character != kNullObject) code = TagLong(character, kTagCharNum);
  const int32_t unicode = UnicodeOf(character, code);
  // The layout answers for one UTF-16 unit; characters beyond it have no key.
  const SHORT key = unicode > 0 && unicode <= 0xFFFF ? VkKeyScanW(static_cast<WCHAR>(unicode)) : SHORT(-1);
  if (key != -1) {
    const std::string text = Modifiers(key & 0xFF00) + KeyText(key & 0xFF);
    std::snprintf(buffer, size, "%s", text.c_str());
    return true;
  }
  const EncodingRoles& roles = Encodings().roles;
  const int32_t windows = unicode >= 0 ? RecodeChar(roles.unicode, roles.windows, unicode) : -1;
  if (windows < 1) {
    std::snprintf(buffer, size, "**");
  } else {
    std::snprintf(buffer, size, "Alt+0%u", static_cast<unsigned>(windows));
  }
  return windows != -1;
}

}  // namespace app::documents
