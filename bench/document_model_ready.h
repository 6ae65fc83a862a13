// The document model made ready once per bench process: the identity transforms, the
// collection and document classes registered and the tag names interned, as every bench that
// makes fonts and characters in memory needs first.
#pragma once

#include "model/document/document.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"

namespace bench_support {

inline void ReadyDocumentModel() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
    return true;
  }();
  (void)ready;
}

}  // namespace bench_support
