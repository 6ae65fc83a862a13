// Bitmap strikes imported from a Windows raster font file (".fon"): each chosen FONT resource
// (version 2.0) goes into the document's strike of its point size, into the template layer
// (each glyph scaled to the em), or both, one undoable command per glyph. A file whose
// resource table, fonts, character ranges or images lie outside it, or a chosen font of
// another version, is refused whole before anything is imported.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"
#include "bytes/raster_font_layout.h"

namespace generate {

// Import flags.
inline constexpr int kFonOverwrite = 1;     // replace a glyph's bitmap; a new template image list
inline constexpr int kFonIntoStrikes = 2;   // the document's strikes
inline constexpr int kFonIntoTemplate = 4;  // the template layer
// "there were no bitmap fonts in the file that you chose"
inline constexpr int16_t kErrNoFonFonts = 12030;

// One FONT resource of a file: its place and the entry the Choose Font list shows.
struct FonEntry {
  bytes::fon::FontResource where;
  std::string name;  // "<face> - <points>"
};
// The file's FONT resources; false with the reason when there are none or they lie outside it.
bool ListFonEntries(std::span<const uint8_t> file, std::vector<FonEntry>* entries, std::string* reason);

struct FonStrike {
  bytes::fon::FontHeader header;
  std::vector<bytes::fon::FontGlyph> glyphs;
};
// Reads the chosen entries whole; false with the reason when any cannot be imported.
bool ReadFonStrikes(std::span<const uint8_t> file, const std::vector<FonEntry>& chosen, std::vector<FonStrike>* strikes,
                    std::string* reason);

// A glyph's pixels: the image's byte columns, top row first, with its top row at ascent - 1
// and its first column at the shift (the width's high byte), reduced to the ink.
bitmaps::MonoBitmap FonGlyphPixels(const bytes::fon::FontHeader& header, const bytes::fon::FontGlyph& glyph);

// Imports one strike read whole (the glyphs refer to the file's bytes) into the document,
// each glyph one command of the document's manager.
void ImportFonStrike(const FonStrike& strike, ObjRef document, int flags);

// Lists the file's strikes, lets the user choose (no dialog for one) and imports the chosen
// ones with `flags`; raises kErrNoFonFonts with the file and the reason when the file cannot
// be imported, and nothing when the user cancels.
void ImportBitmapsFromFon(const std::string& path, ObjRef document, int flags);
// Every strike of the file, overwriting, into the document's strikes; false instead of a
// failure.
bool ImportBitmapsFromFile(ObjRef document, const std::string& path);
// File ▸ Import ▸ Bitmaps: asks for the file and the options, then imports into the document
// of `font`.
void DoImportBitmapsFromFon(ObjRef font);

}  // namespace generate
