/*
 * Checks and writes single sfnt tables against the checksum, offset and length in their directory
 * entry. The entry must be set before a read, and the offset before a write; a derived write()
 * puts out its bytes and then calls FontTable::write() to work out length, padding and checksum.
 * Raw tables keep their bytes as read, while "head" is split into fields and has its own checksum
 * rule, since it contains a value derived from the whole file.
 */
#include "epar/font_table.h"

#include <algorithm>
#include <cstdio>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "sfnt/table_directory.h"

namespace epar {

std::string tagText(std::uint32_t tag) {
  char text[16];
  // The tag's high byte is the first letter: 0x68656164 gives "head" in quotes.
  std::snprintf(text, sizeof text, "\"%c%c%c%c\"", static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                static_cast<char>(tag >> 8), static_cast<char>(tag));
  return text;
}

// ---- FontTable ----

void FontTable::setEntry(std::uint32_t checksum, std::uint32_t offset, std::uint32_t length) {
  checksum_ = checksum;
  offset_ = offset;
  length_ = length;
}

bool FontTable::verifyChecksum(IOStream&, std::uint32_t computed) { return computed == checksum_; }

bool FontTable::read(IOStream& stream) {
  if (!stream.seek(offset_)) return false;
  const std::uint32_t sum = calcTableChecksum(stream, offset_, length_);
  return verifyChecksum(stream, sum);
}

bool FontTable::write(IOStream& stream) {
  const std::int64_t position = stream.tell();
  if (position < offset_) return false;
  // The length leaves out the padding: offset 60 and position 114 give 54, then two zeros bring
  // the stream to 116.
  length_ = static_cast<std::uint32_t>(position - offset_);
  static const std::uint8_t kZeros[3] = {0, 0, 0};
  if (length_ % 4 != 0) stream.write(kZeros, 4 - length_ % 4);
  const std::int64_t end = stream.tell();
  checksum_ = calcTableChecksum(stream, offset_, length_);
  // The checksum pass may move the stream, and the next table starts wherever it is left.
  stream.seek(end);
  return true;
}

// ---- DefaultTable ----

SmartPtr<DefaultTable> DefaultTable::makeDefaultTable(std::uint32_t tag) {
  SmartPtr<DefaultTable> table(new DefaultTable);
  table->setTag(tag);
  return table;
}

bool DefaultTable::allocData(std::uint32_t n) {
  data_.assign(n, 0);
  return !data_.empty();
}

void DefaultTable::setData(const std::uint8_t* bytes, std::uint32_t n) {
  if (bytes && n)
    data_.assign(bytes, bytes + n);
  else
    data_.clear();
}

bool DefaultTable::read(IOStream& stream) {
  // Rounds up to a multiple of four, 5 becoming 8, in 64 bits so that adding 3 cannot wrap.
  const std::uint64_t padded = (std::uint64_t{length_} + 3) / 4 * 4;
  // The caller has checked offset and length against the stream, so the allocation is
  // bounded by the data actually present (plus at most 3 padding bytes).
  if (std::uint64_t{offset_} + length_ > static_cast<std::uint64_t>(stream.size())) return false;
  // The bytes are read once and the checksum worked out over them, padding included (bytes
  // past the end of the stream count as zeros, as the data holds them).
  if (!allocData(static_cast<std::uint32_t>(padded))) return false;
  if (!stream.seek(offset_)) return false;
  // A short read is accepted when the last table's padding is absent from the stream; allocData()
  // has already put zeros there.
  const std::uint32_t got = stream.read(data_.data(), static_cast<std::uint32_t>(padded));
  return verifyChecksum(stream, bytes::TableChecksum(data_)) && got > 0;
}

bool DefaultTable::write(IOStream& stream) {
  if (data_.empty() || length_ == 0) return false;
  // The data also holds the padding: a table of length 5 has 8 bytes here, of which 5 are written,
  // and FontTable::write() adds the 3 zeros again.
  const std::uint32_t n = length_ < data_.size() ? length_ : static_cast<std::uint32_t>(data_.size());
  if (stream.write(data_.data(), n) == 0) return false;
  return FontTable::write(stream);
}

// ---- HEADTable ----

bool HEADTable::verifyChecksum(IOStream& stream, std::uint32_t computed) {
  // The entry's checksum was taken with the adjustment at zero, so the adjustment is subtracted
  // from the computed sum: 0x1200 - 0x0200 matches an entry of 0x1000. At this point read() has
  // not yet parsed the fields, so the value is fetched from the stream and the position put back.
  if (f_.checkSumAdjustment == 0) {
    const std::int64_t kept = stream.tell();
    if (stream.seek(std::int64_t{offset_} + sfnt::kHeadChecksumAdjustmentOffset))
      stream.readUInt32(f_.checkSumAdjustment);
    stream.seek(kept);
  }
  return checksum_ == computed - f_.checkSumAdjustment;
}

bool HEADTable::read(IOStream& stream) {
  if (length_ < kSize) return false;
  // Leaves the stream at the table's offset, where the fields are read next. Bytes beyond kSize
  // count in the checksum but are not kept.
  if (!FontTable::read(stream)) return false;
  std::array<std::uint8_t, kSize> table{};
  if (stream.read(table.data(), kSize) != kSize) return false;
  return sfnt::ReadHead(table, f_);
}

bool HEADTable::write(IOStream& stream) {
  bytes::Writer w;
  sfnt::WriteHead(w, f_);
  stream.write(w.view().data(), static_cast<std::uint32_t>(w.size()));
  return FontTable::write(stream);
}

std::array<std::uint8_t, 8> HEADTable::DateBytes(std::uint64_t date) {
  bytes::Writer w;
  w.U64(date);
  std::array<std::uint8_t, 8> out{};
  std::copy(w.view().begin(), w.view().end(), out.begin());
  return out;
}

std::uint64_t HEADTable::DateValue(const std::array<std::uint8_t, 8>& date) {
  return bytes::Reader(date.data(), date.size()).U64();
}

void HEADTable::setCheckSumAdjustment(IOStream& stream, std::uint32_t sum, std::uint32_t target) {
  // Unsigned wrap-around is intended: target 0x10 and sum 0x30 give 0xFFFFFFE0, which added to the
  // sum yields 0x10 again. The sum must have been taken with the field at zero.
  f_.checkSumAdjustment = target - sum;
  const std::int64_t kept = stream.tell();
  if (stream.seek(std::int64_t{offset_} + sfnt::kHeadChecksumAdjustmentOffset))
    stream.writeUInt32(f_.checkSumAdjustment);
  stream.seek(kept);
}

}  // namespace epar
