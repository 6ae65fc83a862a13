// Opening a font file through the library as the reader thread opens it (no choices asked),
// for tests of files that hold one font.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bridge/library_open.h"
#include "bridge/received_fonts.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"

namespace bridge::testing {

// The received fonts (freed with FreeReceivedFonts) and the one font among them.
struct OneFont {
  ObjRef fonts = kNullObject;
  ObjRef font = kNullObject;
};

// Opens `path` and answers its one font. An open that fails or brings other than one font
// is recorded as a test failure, what came is freed, and nothing is answered: callers assert
// on `font`.
inline OneFont OpenOneFont(const std::string& path) {
  int32_t status = 1;
  const ObjRef fonts = OpenFontThroughLibrary(path.c_str(), &status, 0);
  const int32_t count = fonts != kNullObject ? ArrayGetCount(fonts) : 0;
  if (status == 0 && count == 1) return {fonts, OidArrayGet(fonts, 0)};
  ADD_FAILURE() << path << ": status " << status << ", " << count << " fonts";
  if (fonts != kNullObject) FreeReceivedFonts(fonts);
  return {};
}

}  // namespace bridge::testing
