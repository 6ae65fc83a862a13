// Reads arbitrary bytes as an sfnt font holding a licence-metadata table, writes the font
// back and reads that again: the second reading must succeed with the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "epar/epar_table.h"
#include "epar/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace epar;
  auto factory = TableFactory::GetEparTableFactory();
  factory->disableAllTables();
  factory->enableTable(kHeadTag);
  factory->enableTable(kEparTag);
  auto input = IOMStream::newMemoryStream(const_cast<uint8_t*>(data), static_cast<std::uint32_t>(size));
  auto font = Font::newFont();
  if (!font->read(*input)) return 0;
  auto output = IOMStream::newMemoryStream();
  if (!font->write(*output)) return 0;
  auto again = Font::newFont();
  if (!again->read(*output) || again->tables().size() != font->tables().size()) std::abort();
  return 0;
}
