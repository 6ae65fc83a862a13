// The fuzz targets' start and end: for each run the classes registered and a fresh font
// whose own encoding names a few glyphs; at its end the font and the process-wide names go,
// so that every run leaves nothing behind.
#pragma once

#include <utility>

#include "model/document/encodings.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "model/document/tag_access.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/collections_context.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/xform.h"

namespace fontio::fuzzing {

inline ObjRef NewFuzzFont() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterHintClasses();
  InternTagNames();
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

// The end of a run: the font and every process-wide object made for it go.
inline void FreeFuzzFont(ObjRef font) {
  Release(font);
  ResetEncodingTable();
  ResetRuntimeContexts();
}

}  // namespace fontio::fuzzing
