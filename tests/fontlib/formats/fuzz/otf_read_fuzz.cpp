// Feeds outside bytes to the sfnt container and the OpenType reader (directory, 'fvar' and
// 'gvar', the CFF or TrueType reader with its 'cmap', 'head' and 'kern' pairs, vertical metrics,
// and the layout: 'GDEF', 'GPOS', 'GSUB', 'kern', kerning and class texts), then writes the
// container back out. The bytes are read a second time with the library's import flags and
// empty glyphs removed (raw tables, contour direction and autohinting after the read).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The library's options, which autohinting after the read follows.
  static const bool started = (InitLibrary(nullptr), true);
  (void)started;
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
  FONT imported(1);
  try {
    OTF_READER().ReadFont(file, &imported, nullptr, kLibraryImportFlags | kTTDropEmpty);
  } catch (const OT_EXCEPTION&) {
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
