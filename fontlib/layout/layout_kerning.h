// What the layout read from a font gives back to the font library: glyph kerning pairs from
// the "kern" and "vkrn" features, the kerning-class flags of the classes they use, a GDEF table
// built from the glyphs' layout records, and the text of the 'name' table's unique identifier.
#pragma once

#include <cstdint>
#include <vector>

namespace fontlib {
class FONT;
}

namespace fontlib::layout {

class AATKerningReader;
class OT_DATA;

// Every "kern" feature to horizontal pairs, every "vkrn" feature to vertical pairs; returns
// the number of features. With an Apple kerning reader the values come from it (per master
// from the tuple indices in `values`, else tuple 0).
int32_t KernPairsFromFeatures(FONT* font, OT_DATA* data, const AATKerningReader* reader,
                              const std::vector<int32_t>* values);
void KernPairsFromFeature(int32_t feature, FONT* font, OT_DATA* data, const AATKerningReader* reader,
                          const std::vector<int32_t>* values);
void VerticalKernPairsFromFeature(int32_t feature, FONT* font, OT_DATA* data);

// The kerning-class flags blob (count, then per class: name, 1024 left | 2048 right, 0) of the
// classes the "kern" feature uses; with keep it replaces the font's blob. Returns the number of
// classes written, or a negative value (and no change) when the layout has no "kern" feature.
int32_t ExportKernClasses(FONT* font, OT_DATA* data, bool keep);

// A GDEF table with the glyph class definition (flags bit 0x0001) and the ligature caret list
// (bit 0x0004) of the font's glyphs; empty when nothing is to be written. *size receives the
// table's length (or, when nothing is built, the length the requested parts would take).
std::vector<uint8_t> BuildGDEF(uint32_t* size, const FONT* font, uint16_t flags);

}  // namespace fontlib::layout
