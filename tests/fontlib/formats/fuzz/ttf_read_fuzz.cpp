// Feeds outside bytes to the TrueType reader into the library font on its own (no container
// pass before it): the first byte picks the reading options (cubic or quadratic outlines,
// reversed contours, 1000 units, composites decomposed, TrueType data kept, embedded bitmaps,
// glyph names registered in a fresh library name table), the rest is the font file. A font
// with 'fvar' and 'gvar' is read with one master per corner. A font read also takes the
// file's bitmaps by character code.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "sfnt/table_directory.h"

using namespace fontlib;

namespace {

constexpr uint8_t kRegisterNamesBit = 0x20;

std::span<const uint8_t> TableBytes(std::span<const uint8_t> file, const sfnt::TableDirectory& directory, const char* tag) {
  const sfnt::DirectoryEntry* entry = directory.Find(bytes::Tag(tag));
  if (entry == nullptr || !entry->inBounds) return {};
  return file.subspan(entry->offset, entry->length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t options = data[0] & (kTTKeepData | kTTCubic | kTTReversed | kTTThousandUnits | kTTDecompose | kTTBitmaps);
  if (data[0] & kRegisterNamesBit) options |= kTTRegisterNames;
  std::span<const uint8_t> file(data + 1, size - 1);
  // The library is started once; only its name table starts empty for every input, so that
  // registered names never pile up.
  static const bool started = (InitLibrary(nullptr), true);
  (void)started;
  *LibraryNameTableForUpdate() = NAMETABLE();
  auto* font = new FONT(1);
  TrueTypeReader reader(file, 0);
  const sfnt::TableDirectory directory = sfnt::ReadTableDirectory(file);
  const std::span<const uint8_t> fvar = TableBytes(file, directory, "fvar");
  if (!fvar.empty()) reader.UseVariations(font, fvar, TableBytes(file, directory, "gvar"));
  if (reader.ReadFont(&font, nullptr, options) == 0) {
    BOX box;
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      if (GLYPH* g = font->glyphs->data[i]) {
        for (int32_t m = 0; m < g->masters; ++m) g->GetBounds(&box, m);
      }
    }
    reader.ReadKerning(font);
    TrueTypeReader(file, 0).ImportBitmapsByCode(font, (data[0] & 0x80) != 0);
  }
  delete font;
  return 0;
}
