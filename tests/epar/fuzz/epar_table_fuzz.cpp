// Reads arbitrary bytes as a bare licence-metadata table, exports what was read as XML,
// writes it back and reads that again: the second reading must give the same sections.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "epar/epar_table.h"
#include "epar/xml_export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace epar;
  auto input = IOMStream::newMemoryStream(const_cast<uint8_t*>(data), static_cast<std::uint32_t>(size));
  auto table = EPARTable::newEPARTable();
  if (!table->read(*input)) return 0;
  auto xml = IOMStream::newMemoryStream();
  EPARXMLExporter::newEPARXMLExporter()->exportDocument(
      XMLFilter::newXMLFilter(SmartPtr<IOStream>(xml)).get(), table->document().get());
  auto output = IOMStream::newMemoryStream();
  if (!table->write(*output)) return 0;
  auto again = EPARTable::parse({output->buffer(), output->contentSize()});
  if (!again || again->sectionTotal() != table->document()->sectionTotal()) std::abort();
  return 0;
}
