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

namespace {

template <class Fields, class Visit>
void VisitFields(Fields& f, Visit&& visit) {
  visit(f.version);
  visit(f.fontRevision);
  visit(f.checkSumAdjustment);
  visit(f.magicNumber);
  visit(f.flags);
  visit(f.unitsPerEm);
  visit(f.created);
  visit(f.modified);
  visit(f.xMin);
  visit(f.yMin);
  visit(f.xMax);
  visit(f.yMax);
  visit(f.macStyle);
  visit(f.lowestRecPPEM);
  visit(f.fontDirectionHint);
  visit(f.indexToLocFormat);
  visit(f.glyphDataFormat);
}

}  // namespace

bool HEADTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  VisitFields(f_, FieldReader{r});
  return true;
}

bool HEADTable::Write(IOStream& stream) {
  bytes::Writer w;
  VisitFields(f_, FieldWriter{w});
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
