#include "fontlib/font/mmm_file.h"

#include <string_view>

#include "bytes/reader.h"

namespace fontlib {
namespace {

using namespace mmm;

// The text of a fixed field of `size` bytes, up to its first zero.
std::string FieldText(bytes::Reader& file, uint64_t at, uint64_t size) {
  bytes::Reader field = file.Sub(at, size);
  const std::string_view text = field.Text(field.size());
  return std::string(text.substr(0, text.find('\0')));
}

// `count` values of 16 bits from `at`; an empty list needs no valid offset.
bool ReadShorts(bytes::Reader& block, uint64_t at, uint64_t count, std::vector<int16_t>* out) {
  if (count == 0) return true;
  bytes::Reader in = block.Sub(at, count * 2);
  out->reserve(count);
  for (uint64_t i = 0; i < count; ++i) out->push_back(in.I16LE());
  return in.ok();
}

// The offset table of a section: `count` u32 offsets counted from the table's start, each
// giving a reader over the rest of the file from there.
bool SectionEntries(bytes::Reader& file, uint64_t tableAt, uint64_t count, std::vector<bytes::Reader>* out) {
  if (count == 0) return true;
  bytes::Reader table = file.Sub(tableAt, count * 4);
  for (uint64_t i = 0; i < count && table.ok(); ++i) {
    const uint64_t at = tableAt + table.U32LE();
    out->push_back(file.SubFrom(at));
  }
  return table.ok() && file.ok();
}

bool ReadAxis(bytes::Reader record, MMM_AXIS* axis) {
  if (!record.Contains(0, kAxisRecordSize)) return false;
  axis->label = FieldText(record, kAxisLabelAt, kAxisTextSize);
  axis->name = FieldText(record, kAxisNameAt, kAxisTextSize);
  // The field pads the short name with blanks, which are not part of it (they would reach
  // every instance name built from the axis). At most 5 characters, so that the font's 6-byte
  // field stays terminated.
  axis->shortName = FieldText(record, kAxisShortNameAt, kAxisShortNameSize - 1);
  axis->shortName.erase(0, axis->shortName.find_first_not_of(' '));
  axis->shortName.erase(axis->shortName.find_last_not_of(' ') + 1);
  axis->firstDesign = record.SubFrom(kAxisFirstDesignAt).I16LE();
  axis->lastDesign = record.SubFrom(kAxisLastDesignAt).I16LE();
  const uint16_t mapCount = record.SubFrom(kAxisMapCountAt).U16LE();
  if (mapCount > kMaxDesignMapPoints) return false;
  bytes::Reader points = record.Sub(record.SubFrom(kAxisPointsAt).U32LE(), uint64_t{mapCount} * kMapPointSize);
  for (uint16_t i = 0; i < mapCount; ++i) {
    const int16_t design = points.I16LE();
    points.Skip(2);
    axis->points.push_back(DesignMapPoint{static_cast<double>(design), FixedToDouble(points.U32LE())});
  }
  return points.ok() && record.ok();
}

bool ReadMaster(bytes::Reader block, const MMM_FILE& file, MMM_MASTER* master) {
  if (!block.Contains(0, kMasterBlockSize)) return false;
  const auto u32 = [&](uint64_t at) { return block.SubFrom(at).U32LE(); };
  master->ascender = block.SubFrom(kMasterAscenderAt).U16LE();
  master->capHeight = block.SubFrom(kMasterCapHeightAt).I16LE();
  master->xHeight = block.SubFrom(kMasterXHeightAt).I16LE();
  master->descender = -block.SubFrom(kMasterDescenderAt).I16LE();
  const uint64_t axes = file.axes.size();
  if (axes > 0) {
    bytes::Reader coords = block.Sub(u32(kMasterCoordsAt), axes * 4);
    for (uint64_t a = 0; a < axes; ++a) master->coords.values[a] = FixedToDouble(coords.U32LE());
    if (!coords.ok()) return false;
  }
  return ReadShorts(block, u32(kMasterCodeWidthsAt), static_cast<uint64_t>(file.CodeCount()), &master->codeWidths) &&
         ReadShorts(block, u32(kMasterUnencodedWidthsAt), file.unencodedNames.size(), &master->unencodedWidths) &&
         ReadShorts(block, u32(kMasterEncodedValuesAt), file.encodedPairs.size(), &master->encodedPairValues) &&
         ReadShorts(block, u32(kMasterUnencodedValuesAt), file.unencodedPairs.size(), &master->unencodedPairValues) &&
         block.ok();
}

}  // namespace

bool ParseMmmHeader(std::span<const uint8_t> bytes, MMM_HEADER* out) {
  bytes::Reader file(bytes);
  if (!file.Contains(0, kHeaderSize)) return false;
  out->menuName = FieldText(file, kMenuNameAt, kMenuNameSize);
  out->charSet = file.SubFrom(kCharSetAt).U16LE();
  out->familyByte = file.SubFrom(kFamilyClassAt).U8();
  out->masterCount = file.SubFrom(kMasterCountAt).U16LE();
  return file.ok();
}

bool ParseMmmFile(std::span<const uint8_t> bytes, MMM_FILE* out) {
  MMM_FILE& m = *out;
  if (!ParseMmmHeader(bytes, &m.header)) return false;
  bytes::Reader file(bytes);
  const auto u16 = [&](uint64_t at) { return file.SubFrom(at).U16LE(); };
  const auto u32 = [&](uint64_t at) { return file.SubFrom(at).U32LE(); };
  const uint16_t axisCount = u16(kAxisCountAt);
  if (axisCount > kMaxAxes || m.header.masterCount > kMaxMasters16) return false;
  m.firstCode = u16(kFirstCodeAt);
  m.lastCode = u16(kLastCodeAt);

  // The unencoded names, zero-terminated one after another.
  if (const uint16_t count = u16(kUnencodedCountAt); count > 0) {
    bytes::Reader names = file.SubFrom(u32(kUnencodedNamesAt));
    for (uint16_t i = 0; i < count && names.ok(); ++i) {
      const std::span<const uint8_t> rest = names.Rest();
      const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
      const size_t end = text.find('\0');
      if (end == std::string_view::npos) return false;
      m.unencodedNames.emplace_back(text.substr(0, end));
      names.Skip(end + 1);
    }
    if (!names.ok()) return false;
  }
  if (const uint16_t count = u16(kEncodedPairCountAt); count > 0) {
    bytes::Reader pairs = file.Sub(u32(kEncodedPairsAt), uint64_t{count} * 2);
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t left = pairs.U8();
      m.encodedPairs.emplace_back(left, pairs.U8());
    }
    if (!pairs.ok()) return false;
  }
  if (const uint16_t count = u16(kUnencodedPairCountAt); count > 0) {
    bytes::Reader pairs = file.Sub(u32(kUnencodedPairsAt), uint64_t{count} * 4);
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t left = pairs.U16LE();
      m.unencodedPairs.emplace_back(left, pairs.U16LE());
    }
    if (!pairs.ok()) return false;
  }

  std::vector<bytes::Reader> records;
  if (!SectionEntries(file, u32(kAxisSectionAt), axisCount, &records)) return false;
  m.axes.resize(records.size());
  for (size_t a = 0; a < records.size(); ++a)
    if (!ReadAxis(records[a], &m.axes[a])) return false;
  std::vector<bytes::Reader> blocks;
  if (!SectionEntries(file, u32(kMasterSectionAt), static_cast<uint64_t>(m.header.masterCount), &blocks)) return false;
  m.masters.resize(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    if (!ReadMaster(blocks[i], m, &m.masters[i])) return false;

  if (const uint16_t count = u16(kInstanceCountAt); count > 0) {
    bytes::Reader names = file.Sub(u32(kInstanceNamesAt), uint64_t{count} * kInstanceNameSize);
    for (uint16_t i = 0; i < count && names.ok(); ++i)
      m.instanceNames.push_back(FieldText(names, uint64_t{i} * kInstanceNameSize, kInstanceNameSize));
    if (!names.ok()) return false;
  }
  return file.ok();
}

}  // namespace fontlib
