/*
 * Loads and stores the head table through the sfnt helpers, with its checksum adjustment patched
 * in after Write, once the sum of the whole file is known.
 */
#include "opentype/head_table.h"

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "sfnt/head_table.h"
#include "sfnt/table_directory.h"

namespace otf {

// The table's checksum is defined with the adjustment taken as zero, so it is subtracted from the
// sum, modulo 2^32. Before Read it comes from bytes 8 to 11.
bool HEADTable::VerifyChecksum(std::span<const std::uint8_t> table, std::uint32_t sum) {
  if (f_.checkSumAdjustment == 0 && table.size() >= 12) {
    f_.checkSumAdjustment = bytes::LoadU32(table.data() + 8);
  }
  return GetChecksum() == sum - f_.checkSumAdjustment;
}

bool HEADTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  sfnt::ReadHead(table, f_);
  return true;
}

bool HEADTable::Write(IOStream& stream) {
  bytes::Writer w;
  sfnt::WriteHead(w, f_);
  return WriteTable(stream, w);
}

bool HEADTable::SetCheckSumAdjustment(IOStream& stream, std::uint32_t fileSum,
                                      std::uint32_t constant) {
  f_.checkSumAdjustment = constant - fileSum;
  std::int64_t here = stream.Tell();
  bool ok = stream.Seek(std::int64_t(GetOffset()) + sfnt::kHeadChecksumAdjustmentOffset) && stream.WriteUInt32(f_.checkSumAdjustment);
  // Puts the stream back where the caller left it, even when the write failed.
  stream.Seek(here);
  return ok;
}

}  // namespace otf
