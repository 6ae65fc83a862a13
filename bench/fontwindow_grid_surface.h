// What the glyph grid's bench and dump share: the document classes made ready once, and the
// 32-bit surface the grid is drawn into headless.
#pragma once

#include "bench/document_model_ready.h"
#include "model/document/encoding_loader.h"
#include "tests/support/dib_surface.h"

namespace fontwindow::bench {

inline void Ready() {
  static const bool ready = [] {
    bench_support::ReadyDocumentModel();
    LoadEncodingLists();
    return true;
  }();
  (void)ready;
}

}  // namespace fontwindow::bench
