/*
 * Reads and writes the head table through the same field walk, so both directions keep one field
 * order.
 */
#include "sfnt/head_table.h"

#include "bytes/reader.h"
#include "sfnt/table_fields.h"

namespace sfnt {

bool ReadHead(std::span<const std::uint8_t> table, HeadFields& f) {
  bytes::Reader r(table);
  VisitHeadFields(f, FieldReader{r});
  return table.size() >= kHeadSize;
}

void WriteHead(bytes::Writer& w, const HeadFields& f) { VisitHeadFields(f, FieldWriter{w}); }

}  // namespace sfnt
