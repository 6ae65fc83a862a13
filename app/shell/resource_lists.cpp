#include "app/shell/resource_lists.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bytes/text_conversion.h"
#include "model/document/encoding_loader.h"
#include "model/document/list_text.h"
#include "ui/platform/services/resource_access.h"

namespace app::shell {
namespace {

std::string_view TextOf(std::span<const std::uint8_t> data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

std::span<const std::uint8_t> Resource(std::u16string_view type, std::string_view name) {
  return ui::platform::LoadNamedResource(type, bytes::Utf8ToWide(name));
}

// Calls `each` with every non-empty line of a LIST resource (lines end with CR, LF or both)
// until it answers false.
template <class Each>
void EachItem(std::string_view text, Each&& each) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start && !each(text.substr(start, i - start))) return;
    start = i + 1;
  }
}

int32_t ItemCount(std::string_view list_name) {
  const std::span<const std::uint8_t> data = Resource(u"LIST", list_name);
  if (data.empty()) return -1;
  int32_t count = 0;
  EachItem(TextOf(data), [&](std::string_view) { return ++count, true; });
  return count;
}

std::string Item(std::string_view list_name, int32_t item) {
  std::string out;
  int32_t n = 0;
  EachItem(TextOf(Resource(u"LIST", list_name)), [&](std::string_view line) {
    if (++n != item) return true;
    out = line;
    return false;
  });
  return out;
}

std::string EncText(std::string_view resource_name) {
  return std::string(TextOf(Resource(u"enc", resource_name)));
}

const ListTextSource kResourceLists{&ItemCount, &Item};

}  // namespace

void InstallResourceLists() {
  SetListTextSource(&kResourceLists);
  SetEncResourceSource(&EncText);
}

void RemoveResourceLists() {
  SetListTextSource(nullptr);
  SetEncResourceSource(nullptr);
}

}  // namespace app::shell
