// Fuzz entry point: a font file read into the table tree in both reading modes, then every
// glyph flattened, the glyph-derived values recomputed, the OS/2 values derived from the
// character map, glyphs deleted and added (character maps and device widths follow), and the
// font written, repairs accepted, and read again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/os2_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"
#include "truetype/ttf_file.h"

namespace {

void Exercise(const uint8_t* data, size_t size, uint32_t loadFlags, int depth) {
  using namespace truetype;
  TTF_FILE_RAM in(data, static_cast<int32_t>(size));
  TTF font(loadFlags);
  font.LoadFrom(&in);
  std::vector<TTPoint> points;
  std::vector<uint16_t> ends;
  for (int32_t i = 0; i < font.GetGlyphCount() && i < 64; ++i) {
    TTGLYPH* g = font.GetGlyph(i);
    g->Flatten(points, ends);
    g->GetName();
  }
  if (maxpTABLE* maxp = font.GetMaxp()) maxp->UpdateFromGlyphs();
  if (headTABLE* head = font.GetHead()) head->UpdateFromGlyphs();
  if (auto* os2 = dynamic_cast<OS2TABLE*>(font.GetOS2())) os2->ComputeUnicodeRanges(depth * 50);
  if (depth == 0 && font.GetGlyphCount() > 3) font.DeleteGlyphs(1, 3);
  font.AddGlyph("added", 1, 0, 0, 10, 10);
  font.AcceptRepairs();
  // The written font is about the size of the one read: an output block of that size spares
  // the stream's step-by-step growth.
  TTF_FILE_RAM out(static_cast<int32_t>(std::max<size_t>(size, 4096)));
  try {
    font.SaveTo(&out);
  } catch (const NameTableTooLarge&) {
    return;
  }
  if (depth == 0 && out.GetLength() > 0)
    Exercise(out.GetBuffer(), static_cast<size_t>(out.GetLength()), loadFlags, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Exercise(data, size, 0, 0);
  Exercise(data, size, truetype::kLoadGlyphHeadersOnly, 0);
  return 0;
}
