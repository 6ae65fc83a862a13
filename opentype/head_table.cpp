#include "opentype/head_table.h"

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/table_fields.h"

namespace otf {

bool HEADTable::VerifyChecksum(std::span<const std::uint8_t> table, std::uint32_t sum) {
  if (f_.checkSumAdjustment == 0 && table.size() >= 12) {
    f_.checkSumAdjustment = bytes::LoadU32(table.data() + 8);
  }
  return GetChecksum() == sum - f_.checkSumAdjustment;
}

bool HEADTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  Take(r, f_.version);
  Take(r, f_.fontRevision);
  Take(r, f_.checkSumAdjustment);
  Take(r, f_.magicNumber);
  Take(r, f_.flags);
  Take(r, f_.unitsPerEm);
  Take(r, f_.created);
  Take(r, f_.modified);
  Take(r, f_.xMin);
  Take(r, f_.yMin);
  Take(r, f_.xMax);
  Take(r, f_.yMax);
  Take(r, f_.macStyle);
  Take(r, f_.lowestRecPPEM);
  Take(r, f_.fontDirectionHint);
  Take(r, f_.indexToLocFormat);
  Take(r, f_.glyphDataFormat);
  return true;
}

bool HEADTable::Write(IOStream& stream) {
  bytes::Writer w;
  w.U32(f_.version);
  w.U32(f_.fontRevision);
  w.U32(f_.checkSumAdjustment);
  w.U32(f_.magicNumber);
  w.U16(f_.flags);
  w.U16(f_.unitsPerEm);
  w.U64(f_.created);
  w.U64(f_.modified);
  w.I16(f_.xMin);
  w.I16(f_.yMin);
  w.I16(f_.xMax);
  w.I16(f_.yMax);
  w.U16(f_.macStyle);
  w.U16(f_.lowestRecPPEM);
  w.I16(f_.fontDirectionHint);
  w.I16(f_.indexToLocFormat);
  w.I16(f_.glyphDataFormat);
  return WriteTable(stream, w);
}

bool HEADTable::SetCheckSumAdjustment(IOStream& stream, std::uint32_t fileSum,
                                      std::uint32_t constant) {
  f_.checkSumAdjustment = constant - fileSum;
  std::int64_t here = stream.Tell();
  bool ok = stream.Seek(std::int64_t(GetOffset()) + 8) && stream.WriteUInt32(f_.checkSumAdjustment);
  stream.Seek(here);
  return ok;
}

}  // namespace otf
