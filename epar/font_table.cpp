#include "epar/font_table.h"

#include <cstdio>

namespace epar {

std::string tagText(std::uint32_t tag) {
  char text[16];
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
  length_ = static_cast<std::uint32_t>(position - offset_);
  static const std::uint8_t kZeros[3] = {0, 0, 0};
  if (length_ % 4 != 0) stream.write(kZeros, 4 - length_ % 4);
  const std::int64_t end = stream.tell();
  checksum_ = calcTableChecksum(stream, offset_, length_);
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
  const std::uint64_t padded = (std::uint64_t{length_} + 3) / 4 * 4;
  // The caller has checked offset and length against the stream, so the allocation is
  // bounded by the data actually present (plus at most 3 padding bytes).
  if (std::uint64_t{offset_} + length_ > static_cast<std::uint64_t>(stream.size())) return false;
  if (!FontTable::read(stream)) return false;
  if (!allocData(static_cast<std::uint32_t>(padded))) return false;
  if (!stream.seek(offset_)) return false;
  return stream.read(data_.data(), static_cast<std::uint32_t>(padded)) > 0;
}

bool DefaultTable::write(IOStream& stream) {
  if (data_.empty() || length_ == 0) return false;
  const std::uint32_t n = length_ < data_.size() ? length_ : static_cast<std::uint32_t>(data_.size());
  if (stream.write(data_.data(), n) == 0) return false;
  return FontTable::write(stream);
}

// ---- HEADTable ----

bool HEADTable::verifyChecksum(IOStream& stream, std::uint32_t computed) {
  if (checkSumAdjustment_ == 0) {
    const std::int64_t kept = stream.tell();
    if (stream.seek(std::int64_t{offset_} + 8)) stream.readUInt32(checkSumAdjustment_);
    stream.seek(kept);
  }
  return checksum_ == computed - checkSumAdjustment_;
}

bool HEADTable::read(IOStream& stream) {
  if (length_ < kSize) return false;
  if (!FontTable::read(stream)) return false;
  std::uint16_t u16[9] = {};
  bool ok = stream.readUInt32(version_) && stream.readUInt32(fontRevision_) &&
            stream.readUInt32(checkSumAdjustment_) && stream.readUInt32(magicNumber_) &&
            stream.readUInt16(flags_) && stream.readUInt16(unitsPerEm_) &&
            stream.read(created_.data(), 8) == 8 && stream.read(modified_.data(), 8) == 8;
  for (auto& v : u16) ok = ok && stream.readUInt16(v);
  if (!ok) return false;
  xMin_ = static_cast<std::int16_t>(u16[0]);
  yMin_ = static_cast<std::int16_t>(u16[1]);
  xMax_ = static_cast<std::int16_t>(u16[2]);
  yMax_ = static_cast<std::int16_t>(u16[3]);
  macStyle_ = u16[4];
  lowestRecPPEM_ = u16[5];
  fontDirectionHint_ = static_cast<std::int16_t>(u16[6]);
  indexToLocFormat_ = static_cast<std::int16_t>(u16[7]);
  glyphDataFormat_ = static_cast<std::int16_t>(u16[8]);
  return true;
}

bool HEADTable::write(IOStream& stream) {
  stream.writeUInt32(version_);
  stream.writeUInt32(fontRevision_);
  stream.writeUInt32(checkSumAdjustment_);
  stream.writeUInt32(magicNumber_);
  stream.writeUInt16(flags_);
  stream.writeUInt16(unitsPerEm_);
  stream.write(created_.data(), 8);
  stream.write(modified_.data(), 8);
  for (std::int16_t v : {xMin_, yMin_, xMax_, yMax_})
    stream.writeUInt16(static_cast<std::uint16_t>(v));
  stream.writeUInt16(macStyle_);
  stream.writeUInt16(lowestRecPPEM_);
  for (std::int16_t v : {fontDirectionHint_, indexToLocFormat_, glyphDataFormat_})
    stream.writeUInt16(static_cast<std::uint16_t>(v));
  return FontTable::write(stream);
}

void HEADTable::setCheckSumAdjustment(IOStream& stream, std::uint32_t sum, std::uint32_t target) {
  checkSumAdjustment_ = target - sum;
  const std::int64_t kept = stream.tell();
  if (stream.seek(std::int64_t{offset_} + 8)) stream.writeUInt32(checkSumAdjustment_);
  stream.seek(kept);
}

}  // namespace epar
