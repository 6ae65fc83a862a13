// Fuzz target: a contour's byte form as outside input. A contour that reads must be fully
// walkable, and writing it back must reproduce what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/contour.h"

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
