// Small members the library's readers and writers share: the progress range pair, the
// F2Dot14 conversion, the kerning pair record with its sort order, and the one progress
// reporter of the OpenType table code.
#pragma once

#include <cstdint>

namespace fontlib {

// A range handed to a progress callback: (0, n) before n steps, passed by address.
struct IntPair {
  int32_t first = 0;
  int32_t second = 0;

  IntPair& Set(int32_t a, int32_t b) {
    first = a;
    second = b;
    return *this;
  }
};

// The low 16 bits of value as a signed 2.14 number.
double F2Dot14ToDouble(int32_t value);

// One kerning pair with a value per master, master 0 first.
struct KernPairRecord {
  int32_t left;
  int32_t right;
  int32_t values[16];
  int32_t sequence;
};

// Three-way order by (left << 16 | right), then by the master-0 value.
int32_t KernPairRecordOrder(const KernPairRecord& a, const KernPairRecord& b);

// The progress reporter of the OpenType table code: at most one, made on first request.
class OtfProgress {
 public:
  static OtfProgress* Get();

 private:
  OtfProgress() = default;
};

}  // namespace fontlib
