// The font the metrics benchmarks work on: DejaVu Sans's codes 32 to 255 in the document model,
// with every pair of letters from A to z (every third right-hand letter) kerned, after the
// model's classes are registered once.
#pragma once

#include "bench/document_model_ready.h"
#include "model/document/document.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/collections.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace metrics_bench {

inline ObjRef MakeKernedDejaVu() {
  static const bool ready = [] {
    bench_support::ReadyDocumentModel();
    fontwindow::testing::LoadModelTables();
    return true;
  }();
  (void)ready;
  const ObjRef font = fontwindow::testing::MakeDejaVuFont(32, 255, 256).font;
  ObjRef table = TagObject(font, kTagKernPairs);
  if (table == kNullObject) {
    table = NewKerning();
    PutObject(font, kTagKernPairs, kTagHandOver, table);
  }
  for (int32_t l = 'A'; l <= 'z'; ++l) {
    for (int32_t r = 'A'; r <= 'z'; r += 3) PutPair(table, l, r, -(l + r) % 40 * 65536 - 65536);
  }
  return font;
}

}  // namespace metrics_bench
