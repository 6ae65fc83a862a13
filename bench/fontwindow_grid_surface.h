// What the glyph grid's bench and dump share: the document classes made ready once, and the
// 32-bit surface the grid is drawn into headless.
#pragma once

#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/xform.h"
#include "tests/support/dib_surface.h"

namespace fontwindow::bench {

inline void Ready() {
  static const bool ready = [] {
    XformInitIdentities();
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
}

}  // namespace fontwindow::bench
