#include "opentype/os2_table.h"

#include <algorithm>
#include <iterator>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/helpers.h"
#include "sfnt/os2_table.h"
#include "sfnt/table_fields.h"

namespace otf {

using sfnt::FieldReader;
using sfnt::FieldWriter;

void OS2Table::SetPanose(const std::uint8_t (&panose)[10]) {
  std::copy(std::begin(panose), std::end(panose), std::begin(f_.panose));
}

bool OS2Table::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  sfnt::VisitOs2Fields(f_, FieldReader{r});
  return true;
}

bool OS2Table::Write(IOStream& stream) {
  // The layout written is that of versions 2 to 4; a table read with another version is
  // labelled as the nearest of them, so that the version matches the bytes.
  Os2Fields fields = f_;
  fields.version = std::clamp<std::uint16_t>(fields.version, 2, 4);
  bytes::Writer w;
  sfnt::VisitOs2Fields(fields, FieldWriter{w});
  return WriteTable(stream, w);
}

bool OS2Table::WriteFeatureText(IOStream& s) {
  s.Printf("table OS/2 {\n");
  s.Printf("\tFSType %d;\n", f_.fsType);
  s.Printf("\tPanose");
  for (std::uint8_t b : f_.panose) s.Printf(" %d", b);
  s.Printf(";\n");
  s.Printf("\tUnicodeRange 0;\n");
  s.Printf("\tCodePageRange 1252;\n");
  s.Printf("\tTypoAscender %d;\n", f_.sTypoAscender);
  s.Printf("\tTypoDescender %d;\n", f_.sTypoDescender);
  s.Printf("\tTypoLineGap %d;\n", f_.sTypoLineGap);
  s.Printf("\twinAscent %d;\n", f_.usWinAscent);
  s.Printf("\twinDescent %d;\n", f_.usWinDescent);
  s.Printf("\tXHeight %d;\n", f_.sxHeight);
  s.Printf("\tCapHeight %d;\n", f_.sCapHeight);
  s.Printf("\tWeightClass %d;\n", f_.usWeightClass);
  s.Printf("\tWidthClass %d;\n", f_.usWidthClass);
  s.Printf("\tVendor %s;\n", TagToText(f_.achVendID).c_str());
  s.Printf("} OS/2\n");
  return true;
}

}  // namespace otf
