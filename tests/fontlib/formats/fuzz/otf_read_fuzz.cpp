// Feeds outside bytes to the sfnt container and the OpenType reader (directory, 'fvar' and
// 'gvar', the CFF or TrueType reader with its 'kern' pairs, vertical metrics, and the layout:
// 'GDEF', 'GPOS', 'GSUB', 'kern', kerning and class texts), then writes the container back out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  FONT font(1);
  layout::OT_DATA layout;
  OTF_READER reader(&layout);
  try {
    reader.ReadFont(file, &font, nullptr, 0);
  } catch (const OT_EXCEPTION&) {
  }
  BOX box;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    if (GLYPH* g = font.glyphs->data[i]) g->GetBounds(&box, 0);
  }
  bytes::Writer out;
  reader.output = &out;
  try {
    reader.AddEmptyGsub();
    reader.Write(0);
  } catch (const OT_EXCEPTION&) {
  }
  return 0;
}
