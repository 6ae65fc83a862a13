/*
 * Answers name and table queries for a caller with limited buffers by cutting or copying what the
 * reader returns.
 */
#include "ui/framework/services/truetype_source.h"

namespace ui::framework {

std::string TTSourceNameString(const TrueTypeReader& reader, int platform, int encoding, int language, int nameId,
                               size_t bufferSize) {
  std::string text = reader.NameRecord(platform, encoding, language, nameId);
  if (bufferSize == 0) return {};
  if (text.size() > bufferSize - 1) text.resize(bufferSize - 1);
  return text;
}

int32_t TTSourceTableLength(const TrueTypeReader& reader, uint32_t tag) {
  const std::span<const uint8_t> table = reader.TableBytes(tag);
  // The pointer, not the size, tells a missing table from an empty one, which gives 0.
  return table.data() == nullptr ? -1 : static_cast<int32_t>(table.size());
}

bool TTSourceReadTable(const TrueTypeReader& reader, uint32_t tag, size_t start, int32_t count,
                       std::vector<uint8_t>& out) {
  const std::span<const uint8_t> table = reader.TableBytes(tag);
  if (table.data() == nullptr || start > table.size()) return false;
  const size_t n = count < 1 ? table.size() - start : static_cast<size_t>(count);
  // Subtracting avoids an overflow in start + n, and start <= size is already known. Of 10 bytes,
  // start 8 takes 2 with count 0 and fails with count 3.
  if (n > table.size() - start) return false;
  out.assign(table.begin() + static_cast<long>(start), table.begin() + static_cast<long>(start + n));
  return true;
}

}  // namespace ui::framework
