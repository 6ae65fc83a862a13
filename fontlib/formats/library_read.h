// The library's read entry point: a font file (or a memory image of an sfnt font) read by
// its kind into library fonts, each handed to a transfer receiver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/formats/font_walk.h"
#include "fontlib/formats/read_flags.h"

namespace fontlib {

// The receiver's status after the reads: -1 for a null source, -5 for a kind that is not
// read here (kinds whose reader is not available answer -5 too), -3 a reader failed or a
// collection is damaged, -6 a collection of 257 or more fonts, -9 glyphs refused, or what
// the receiver stored. Without kReadFromPath the source is a memory image of `size` bytes.
int32_t ReadFontFileByKind(uint32_t flags, const void* source, int32_t size, LibraryProgress progress,
                           zt2qlm_transfer* receiver);

// The names of the glyphs whose outline data the last read on this thread found damaged and
// read as empty (the fonts of a collection each add theirs); emptied when a read starts.
const std::vector<std::string>& DamagedGlyphsOfLastRead();

// Hands one read font to the receiver (announcing it with ListFonts and WantsFont when
// `announce`, completing a PostScript font's values when `finish`); the answer tells the
// caller to delete the font. A font of several masters is sent as fonts of one master each:
// with kReadMasterDesignOnly its current design, else the masters and the intermediate
// design the receiver asks for (AddAxis, SetDesignWeights and GetInstanceWeights carry design
// coordinates, one per axis); it is deleted here and the answer is false.
bool SendFontToReceiver(int32_t kind, uint32_t flags, FONT* font, zt2qlm_transfer* receiver, int keep,
                        int finish, int announce, LibraryProgress progress);

}  // namespace fontlib
