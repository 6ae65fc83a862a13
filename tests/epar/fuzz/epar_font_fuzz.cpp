// Reads arbitrary bytes the way a licence-metadata file is imported (as a font, then as a
// bare table). A font that reads is written back and must read again with the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "epar/font.h"
#include "epar/manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace epar;
  EPARManager& manager = EPARManager::instance();
  auto input = IOMStream::newMemoryStream(const_cast<uint8_t*>(data), static_cast<std::uint32_t>(size));
  SmartPtr<Document> document;
  manager.importFromStream(input.get(), document, false);

  SmartPtr<Font> font;
  if (manager.readFont(input.get(), font) != kOk) return 0;
  auto output = IOMStream::newMemoryStream();
  if (!font->write(*output)) return 0;
  SmartPtr<Font> again;
  if (manager.readFont(output.get(), again) != kOk || again->tables().size() != font->tables().size()) std::abort();
  return 0;
}
