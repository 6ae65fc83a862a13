// The ".strings" catalogue text: UTF-16 little-endian with a byte-order mark, entries
// `"key" = "value";` separated by white space and by `//` line or `/* */` block comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace ui::platform {

using StringsTable = std::map<std::u16string, std::u16string>;

// Reads the entries of a ".strings" resource. Null when the data do not start with the
// byte-order mark U+FEFF (little-endian); otherwise the entries read up to the end or up to
// the first item that fits no form of the grammar (those before it are kept). A key that
// occurs twice keeps its last value; an odd last byte is ignored.
std::optional<StringsTable> ParseStringsTable(std::span<const std::uint8_t> data);

}  // namespace ui::platform
