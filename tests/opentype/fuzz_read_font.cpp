// Reads arbitrary bytes as a font, both typed (Read) and raw (ReadRaw), writes what was read
// and asks the tables the questions the font reader asks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "opentype/cmap_table.h"
#include "opentype/gpos_table.h"
#include "opentype/kern_table.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "runtime/io/memory_streams.h"

namespace {

void WriteBack(otf::OpenTypeFont& font) {
  HeapStream heap;
  otf::IOMStream out(heap);
  font.Write(out);
}

void Question() {
  otf::TableFactory& f = otf::TableFactory::Instance();
  if (auto* cmap = f.Get<otf::CMAPTable>(otf::MakeTag("cmap"))) {
    for (std::uint32_t code : {0x20u, 0x41u, 0xE9u, 0x1F600u}) {
      std::vector<std::uint32_t> codes;
      cmap->GetCodesForGlyph(cmap->GetGlyphForCode(code), codes);
    }
  }
  if (auto* name = f.Get<otf::NAMETable>(otf::MakeTag("name"))) {
    std::string text;
    for (std::uint16_t id = 0; id <= 7; ++id) name->GetName(id, text);
  }
  if (auto* gpos = f.Get<otf::GPOSTable>(otf::MakeTag("GPOS"))) {
    std::vector<otf::KernPair> pairs;
    gpos->GetKernPairs(pairs);
    std::vector<otf::KernClassPair> classes;
    gpos->GetKernClassPairs(classes);
  }
  if (auto* kern = f.Get<otf::KERNTable>(otf::MakeTag("kern"))) {
    std::vector<otf::KernPair> pairs(kern->GetPairCount());
    kern->GetPairs(pairs.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  HeapStream heap;
  otf::IOMStream stream(heap);
  stream.Write(data, size);
  {
    otf::OpenTypeFont font;
    if (font.Read(stream)) {
      Question();
      WriteBack(font);
    }
  }
  {
    otf::OpenTypeFont font;
    if (font.ReadRaw(stream)) WriteBack(font);
  }
  return 0;
}
