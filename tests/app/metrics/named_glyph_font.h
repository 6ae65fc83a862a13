// Gives a test font an encoding that names some of its glyphs (and makes those glyphs), as a
// font read from a file has.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"

namespace app::metrics::testing {

inline void NameGlyphs(ObjRef font, const std::vector<std::pair<int32_t, const char*>>& names) {
  const ObjRef vector = ObjectNew(kClassPSArray);
  for (const auto& [code, text] : names) {
    const ObjRef name = MakeName(text);
    EncodingVectorPut(vector, code, name);
    Release(name);
    FontGetChar(font, code, nullptr, true);
  }
  EncodingVectorPut(vector, 255, kNullObject);
  PutObject(font, kTagEncoding, kTagHandOver, vector);
  PutLong(font, kTagMaxChars, 0, 256);
}

}  // namespace app::metrics::testing
