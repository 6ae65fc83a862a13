// Fuzz entry point: the embedded bitmap tables read from arbitrary bytes. The input is split
// into the index ('EBLC', its length in the first four bytes) and the data ('EBDT'); the same
// bytes are read as a scaling table ('EBSC'). The strikes read are written again and read back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "bytes/reader.h"
#include "truetype/bitmap_scales.h"
#include "truetype/bitmap_strikes.h"
#include "truetype/bitmap_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace truetype;
  const std::span<const uint8_t> input(data, size);
  bytes::Reader r(input);
  const uint32_t index_length = r.U32();
  if (!r.ok()) return 0;
  const std::span<const uint8_t> rest = r.Rest();
  const size_t split = std::min<size_t>(index_length, rest.size());
  const std::vector<SbitStrike> strikes = ReadBitmapStrikes(rest.first(split), rest.subspan(split));
  WriteBitmapScales(ReadBitmapScales(input));
  EmbeddedBitmapTables tables;
  std::string reason;
  if (BuildEmbeddedBitmapTables(strikes, 65535, &tables, &reason)) ReadBitmapStrikes(tables.eblc, tables.ebdt);
  return 0;
}
