// The fuzz targets' start: the classes and encodings registered once, and a fresh font for
// each run (retained; the caller releases it).
#pragma once

#include "model/document/encoding_loader.h"
#include "model/hints/hints.h"
#include "runtime/collections/collections.h"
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
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
  return Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
}

}  // namespace fontio::fuzzing
