// Feeds outside bytes to the layout model. The input's first byte chooses the buffer flags
// (bit 0) and whether the rest is a 'kern' table (bit 1, read with the variation of bit 2);
// otherwise the next two bytes split the rest into a GPOS and a GSUB table, read in that order.
// The layout over a small font (some glyphs unnamed) is then named, its lookups applied to a
// short glyph run, its kerning given to the glyphs and its GDEF built, so that what was read
// is also walked.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_context.h"
#include "fontlib/layout/apple_kerning.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/layout/layout_kerning.h"

using namespace fontlib;
using namespace fontlib::layout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t flags = data[0] & 1;
  size_t split = std::min<size_t>(static_cast<size_t>(data[1]) << 8 | data[2], size - 3);
  std::span<const uint8_t> rest(data + 3, size - 3);

  FONT font(0);
  static const char* const kNames[] = {"a", "b", "c", "f", "i", "l", "f_i", nullptr, "a.sc", nullptr, "T", "o", "acute"};
  for (const char* name : kNames) {
    GLYPH* g = new GLYPH(1);
    if (name != nullptr) g->SetName(name, 0);
    font.glyphs->Append(&g, 1);
  }
  auto* layout = new fontlib::layout::OT_DATA();
  font.layout = layout;
  AATKerningReader kern;
  if (data[0] & 2) {
    kern.Init(rest);
    layout->sourceUnitsPerEm = 2048;
    int32_t converted = 0;
    try {
      kern.ReadKernTable(&font, layout, (data[0] >> 2) & 1, &converted);
    } catch (const OT_EXCEPTION&) {
    }
  } else {
    layout->flags = flags;
    layout->ReadTable(kTableGpos, rest.first(split), &font);
    layout->flags = flags;
    layout->ReadTable(kTableGsub, rest.subspan(split), &font);
  }
  layout->NameClasses();
  layout->GenerateNames(&font, nullptr);

  OT_COVERAGE run;
  for (uint16_t id : {3, 3, 4, 0, 10, 11, 1, 5}) {
    OT_GLYPHREF g;
    g.SetFromFont(&font, id);
    run.Add(g);
  }
  for (const auto& lookup : layout->lookups) {
    if (lookup->table == kTableGsub) {
      OT_COVERAGE out;
      lookup->ApplySubstitution(run, &out, layout, 0);
    } else {
      std::vector<OT_POSITIONED> positioned(static_cast<size_t>(run.Count()));
      lookup->ApplyPositioning(run, positioned, layout, 0);
    }
  }
  const std::vector<int32_t> tuples = {0, 1};
  KernPairsFromFeatures(&font, layout, (data[0] & 2) ? &kern : nullptr, (data[0] & 8) ? &tuples : nullptr);
  ExportKernClasses(&font, layout, true);
  uint32_t gdefSize = 0;
  BuildGDEF(&gdefSize, &font, 5);
  ResetLayoutContext();
  return 0;
}
