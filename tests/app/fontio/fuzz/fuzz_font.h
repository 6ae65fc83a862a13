// The fuzz targets' start and end: the classes registered once, and for each run a fresh
// font whose own encoding names a few glyphs, released at the run's end; the process-wide
// objects go when the process ends.
#pragma once

#include <cstdlib>
#include <utility>

#include "model/document/encodings.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "model/document/tag_access.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/xform.h"

namespace fontio::fuzzing {

inline ObjRef NewFuzzFont() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterHintClasses();
    InternTagNames();
    // The process-wide objects go before the leak check at the end of the process.
    std::atexit([] {
      ResetEncodingTable();
      FreeTagNames();
      ShutdownCollections();
    });
    return true;
  }();
  (void)ready;
  const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef encoding = ObjectNew(kClassPSArray);
  for (auto [code, text] : {std::pair{65, "A"}, std::pair{66, "B"}, std::pair{67, "C"}, std::pair{128, "Euro"}}) {
    const ObjRef name = MakeName(text);
    EncodingVectorPut(encoding, code, name);
    Release(name);
  }
  EncodingVectorPut(encoding, 255, kNullObject);
  PutObject(font, kTagEncoding, kTagHandOver, encoding);
  PutLong(font, kTagMaxChars, 0, 256);
  return font;
}

// The end of a run: the font and everything read into it go.
inline void FreeFuzzFont(ObjRef font) { Release(font); }

}  // namespace fontio::fuzzing
