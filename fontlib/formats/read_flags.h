// The flags of a library read: one set for the read entry and the walk of each read font,
// so that any of them combine with `|` into the uint32_t both take.
#pragma once

#include <cstdint>

namespace fontlib {

enum : std::uint32_t {
  // The source is a file path (else a memory image of an sfnt font).
  kReadFromPath = 0x1,
  // A font of several masters is sent as its current design alone.
  kReadMasterDesignOnly = 0x2,
  kReadLayout = 0x4,
  kReadSuitcaseBitmaps = 0x8,
  kReadOptionCopy = 0x10,
  // A glyph of several Unicode values is sent once per value, each further copy under a
  // name made from its value.
  kReadNamesFromUnicode = 0x800,
  // What the document side's reader thread asks for.
  kReadFlagsOfReaderThread =
      kReadFromPath | kReadLayout | kReadSuitcaseBitmaps | kReadOptionCopy | kReadNamesFromUnicode,
};
static_assert(kReadFlagsOfReaderThread == 0x81D);

}  // namespace fontlib
