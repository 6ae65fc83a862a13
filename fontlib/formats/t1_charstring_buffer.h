// The buffer in which one Type 1 charstring or Subr is built: numbers and operators appended
// byte by byte (the one integer encoder of sfnt/type1_number.h), up to 65,535 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/type1_number.h"

namespace fontlib {

// Charstring operators.
enum : uint16_t {
  kCsHstem = 1,
  kCsVstem = 3,
  kCsVmoveto = 4,
  kCsRlineto = 5,
  kCsHlineto = 6,
  kCsVlineto = 7,
  kCsRrcurveto = 8,
  kCsClosepath = 9,
  kCsCallsubr = 10,
  kCsReturn = 11,
  kCsHsbw = 13,
  kCsEndchar = 14,
  kCsRmoveto = 21,
  kCsHmoveto = 22,
  kCsVhcurveto = 30,
  kCsHvcurveto = 31,
  kCsVstem3 = sfnt::kType1Escape | 1,
  kCsHstem3 = sfnt::kType1Escape | 2,
  kCsSeac = sfnt::kType1Escape | 6,
  kCsDiv = sfnt::kType1Escape | 12,
  kCsCallothersubr = sfnt::kType1Escape | 16,
  kCsPop = sfnt::kType1Escape | 17,
  kCsSetcurrentpoint = sfnt::kType1Escape | 33,
};

class CHARSTRING_BUFFER {
 public:
  static constexpr size_t kCapacity = 65535;

  // A buffer reused from one charstring to the next keeps its room.
  CHARSTRING_BUFFER() { bytes_.reserve(256); }
  void Reset() { bytes_.clear(); }
  void AppendByte(uint8_t b) {
    if (bytes_.size() < kCapacity) bytes_.push_back(b);
  }
  void AppendBytes(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) AppendByte(p[i]);
  }
  // A number; beyond ±32000 it is followed by "1 div", as the format asks of large values.
  void WriteNumber(int32_t v) {
    if (v >= -107 && v <= 107) return AppendByte(static_cast<uint8_t>(v + 139));
    const sfnt::Type1Integer e = sfnt::EncodeType1Integer(v);
    AppendBytes(e.bytes.data(), e.size);
    if (v > 32000 || v < -32000) {
      WriteNumber(1);
      WriteOperator(kCsDiv);
    }
  }
  void WriteOperator(uint16_t op) {
    const sfnt::Type1Operator e = sfnt::EncodeType1Operator(op);
    AppendBytes(e.bytes.data(), e.size);
  }
  // The first n characters of "123456789": the bytes the decryption skips.
  void WriteLenIV(int n) {
    for (int i = 0; i < n && i < 9; ++i) AppendByte(static_cast<uint8_t>('1' + i));
  }
  size_t Used() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // The bytes handed over in exchange for the vector's room; the buffer is emptied.
  void SwapOut(std::vector<uint8_t>* out) {
    out->swap(bytes_);
    bytes_.clear();
  }
  // A copy of the bytes; the buffer is emptied and keeps its room.
  std::vector<uint8_t> Detach() {
    std::vector<uint8_t> out = bytes_;
    bytes_.clear();
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace fontlib
