// Telling a font file's kind from its name or, failing that, from the Mac file type of a
// MacBinary header (bytes 65 to 68).
#pragma once

#include <cstdint>

namespace fontlib {

enum : int32_t {
  kFileKindDkf = 1,
  kFileKindType1Binary = 2,
  kFileKindType1Text = 3,
  kFileKindTrueType = 4,
  kFileKindOldBinary = 5,
  kFileKindOpenType = 7,
  kFileKindCollection = 10,
  kFileKindDataForkSuitcase = 11,
  kFileKindMacOutline = 15,
  kFileKindSuitcase = 17,
  kFileKindSuitcaseDataFork = 18,
};

// The kind, or -1 when neither the extension nor the file type matches.
int32_t DetectFontFileKind(const char* path);

}  // namespace fontlib
