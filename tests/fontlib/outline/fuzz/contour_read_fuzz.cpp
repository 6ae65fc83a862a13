// Fuzz target: a contour's byte form as outside input. A contour that reads must be fully
// walkable, and writing it back must reproduce what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/contour.h"
#include "fontlib/outline/filter_iterators.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"
#include "fontlib/outline/to_splines.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ByteBuffer in;
  in.Attach(data, static_cast<int32_t>(size));
  CONTOUR contour(1);
  if (!contour.ReadFrom(in)) {
    if (contour.nodeCount != 0 || contour.usedBytes != 0) std::abort();
    return 0;
  }
  // The flag streams may follow the outline.
  contour.ReadPairBits(in);
  contour.ReadSelection(in);

  uint32_t walked = 0;
  for (int32_t i = 0; i < contour.nodeCount; ++i) {
    const NODE* node = contour.GetNode(i);
    if (node == nullptr) std::abort();
    walked += node->Size(contour.masters);
  }
  if (walked != contour.usedBytes) std::abort();
  contour.CountSegments();
  contour.ComputeSmoothFlags(0);
  contour.UpdateSmoothFlag(0, contour.nodeCount / 2);
  BOX box;
  contour.GetBounds(&box, contour.masters - 1);

  // Every walk over what was read must hold: rebuilding, both conversions, flattening and
  // cutting, for the first and the last master.
  for (int master : {0, contour.masters - 1}) {
    CONTOUR rebuilt(1);
    SIMPLE_ITERATOR simple(&rebuilt);
    contour.Iterate(&simple, master, 0, master & 3);
    CONTOUR quadratic(1);
    SIMPLE_ITERATOR toQuadratic(&quadratic);
    TO_SPLINES_ITERATOR splines(&toQuadratic, &contour);
    contour.Iterate(&splines, master, 0, 0);
    CONTOUR cubic(1);
    SIMPLE_ITERATOR toCubic(&cubic);
    TO_CURVES_ITERATOR curves(&toCubic, &contour);
    contour.Iterate(&curves, master, 0, 0);
    BAR_ITERATOR bar(box.min.y / 2 + box.max.y / 2);
    MAKE_EXTREMES_ITERATOR extremes(&bar);
    contour.Iterate(&extremes, master, 0, 0);
    CONTOUR cut(1);
    BREAK_ITERATOR breaks(&cut);
    INTERSECT_ITERATOR intersect(VECTOR(POINT(box.min.x, box.min.y), POINT(box.max.x, box.max.y)), &breaks, nullptr);
    contour.Iterate(&intersect, master, 0, 0);
  }

  ByteBuffer out;
  out.Allocate(256);
  out.SetGrowing(true);
  contour.WriteTo(out);
  ByteBuffer again;
  again.Attach(out.Start(), out.GetSize());
  CONTOUR copy(1);
  if (!copy.ReadFrom(again)) std::abort();
  if (copy.nodeCount != contour.nodeCount || copy.usedBytes != contour.usedBytes) std::abort();
  // Types and points survive; flag bits are those the form keeps.
  const NODE* a = contour.GetNode(0);
  const NODE* b = copy.GetNode(0);
  for (int32_t i = 0; i < contour.nodeCount; ++i) {
    if (a->GetType() != b->GetType()) std::abort();
    int bytes = a->Size(contour.masters) - 2;
    if (std::memcmp(a->Bytes() + 2, b->Bytes() + 2, bytes) != 0) std::abort();
    a = a->Next(contour.masters);
    b = b->Next(copy.masters);
  }
  return 0;
}
