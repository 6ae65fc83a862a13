// Fuzz entry point: a 'kern' table read in either header form, edited and written again, and
// the written table read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "truetype/kern_table.h"
#include "truetype/ttf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace truetype;
  kernTABLE kern(nullptr);
  if (!kern.Parse(data, size)) return 0;
  if (kern.GetSubtableCount() > 0 && kern.GetSubtable(0)->PairCount() > 0) {
    const KernPair first = kern.GetSubtable(0)->pairs[0];
    kern.SetPair(0, first.right, first.left, 7);
    kern.RemoveGlyphPairs(first.left);
  }
  TTF_FILE_RAM out(4096);
  kern.SaveTo(&out);
  if (out.GetLength() > 0) {
    kernTABLE again(nullptr);
    again.Parse(out.GetBuffer(), static_cast<size_t>(out.GetLength()));
  }
  return 0;
}
