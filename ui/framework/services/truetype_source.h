// The installed-font outline source's table and name calls over the TrueType reader of the
// character import: a name text cut to a caller's buffer, and a table's length and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/services/truetype_reader.h"

namespace ui::framework {

// The first name record matching the four numbers (0x7FFF matches any), as UTF-8, cut to
// `bufferSize` − 1 bytes; empty when nothing matches.
std::string TTSourceNameString(const TrueTypeReader& reader, int platform, int encoding, int language, int nameId,
                               size_t bufferSize);
// The table's length, −1 when the font has none.
int32_t TTSourceTableLength(const TrueTypeReader& reader, uint32_t tag);
// `count` bytes of the table from `start` (the rest of the table when count < 1); false when
// the font has no such table or the table is shorter.
bool TTSourceReadTable(const TrueTypeReader& reader, uint32_t tag, size_t start, int32_t count,
                       std::vector<uint8_t>& out);

}  // namespace ui::framework
