#include "ui/framework/dialogs/system_locales.h"

#include <cstring>
#include <string>

#include "bytes/text_conversion.h"
#include "winapi/locale.h"

namespace ui::framework {
namespace {

constexpr int kNameUnits = 85;
constexpr size_t kNameBytes = 170;

// The list being filled while the enumeration runs.
TextList*& Filling() {
  static TextList* list = nullptr;
  return list;
}

BOOL EnumerateOne(LPSTR locale) {
  AddLocaleName(Filling(), LocaleIdentifierOf(locale));
  return TRUE;
}

}  // namespace

uint32_t LocaleIdentifierOf(const char* locale) {
  if (!locale || std::strlen(locale) < 8) return 0;
  uint32_t id = 0;
  for (int i = 4; i < 8; ++i) {
    const char c = locale[i];
    id = id * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return id;
}

void AddLocaleName(TextList* list, uint32_t identifier) {
  if (!list) return;
  char16_t name[kNameUnits + 1] = {};
  if (GetLocaleInfoW(identifier, LOCALE_SLANGUAGE, name, kNameUnits + 1) == 0 || name[0] == 0) return;
  std::string utf8 = bytes::WideToUtf8(name);
  if (utf8.size() > kNameBytes) utf8.resize(kNameBytes);
  if (TextListNode* node = ListNodeNew(utf8.c_str(), int32_t(identifier))) ListInsert(list, node, nullptr);
}

void ListSystemLocales(TextList* list) {
  Filling() = list;
  EnumSystemLocalesA(EnumerateOne, LCID_SUPPORTED);
  Filling() = nullptr;
}

}  // namespace ui::framework
