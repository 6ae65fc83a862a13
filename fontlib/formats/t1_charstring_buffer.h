// The buffer in which one Type 1 charstring or Subr is built: numbers and operators appended
// byte by byte (the one integer encoder of sfnt/type1_number.h), up to 65,535 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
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

// A point of a charstring, in whole font units.
struct CsPoint {
  int32_t x = 0, y = 0;
};

// The Subr that blends k values of a Multiple Master charstring (through OtherSubrs 14 to 18):
// 5 for one value, 6, 7 and 8 for two to four, 9 for six; 0 for any other count.
int32_t BlendSubrFor(int32_t k);

class CHARSTRING_BUFFER {
 public:
  static constexpr size_t kCapacity = 65535;

  // A buffer reused from one charstring to the next keeps its room.
  CHARSTRING_BUFFER() { room_.resize(256); }
  void Reset() { used_ = 0; }
  // A byte past the 65,535th is left out.
  void AppendByte(uint8_t b) {
    if (used_ == room_.size() && !Grow()) return;
    room_[used_++] = b;
  }
  void AppendBytes(const uint8_t* p, size_t n) {
    // A run with room is copied at once; one without takes the room byte by byte.
    if (room_.size() - used_ >= n) {
      if (n > 0) std::memcpy(room_.data() + used_, p, n);
      used_ += n;
      return;
    }
    for (size_t i = 0; i < n; ++i) AppendByte(p[i]);
  }
  // A number; beyond ±32000 it is followed by "1 div", as the format asks of large values.
  // The one-byte numbers, most of a charstring's, are written here in line.
  void WriteNumber(int32_t v) {
    if (v >= -107 && v <= 107) return AppendByte(static_cast<uint8_t>(v + 139));
    WriteWideNumber(v);
  }
  void WriteOperator(uint16_t op) {
    const sfnt::Type1Operator e = sfnt::EncodeType1Operator(op);
    AppendEncoded(e.bytes, e.size);
  }
  // The first n characters of "123456789": the bytes the decryption skips.
  void WriteLenIV(int n) {
    for (int i = 0; i < n && i < 9; ++i) AppendByte(static_cast<uint8_t>('1' + i));
  }
  size_t Used() const { return used_; }
  // The bytes written, valid until the next write or Reset.
  std::span<const uint8_t> Bytes() const { return {room_.data(), used_}; }
  // ---- Multiple Master charstrings (t1_charstring_blend.cpp) ----
  // Every list below holds one value (or point) per master, for the masters set here (1..16).
  void SetMasters(int32_t masters);
  int32_t Masters() const { return masters_; }
  // k values: written plainly when each is equal in all masters; else master 0's values, then
  // for each value its differences master i - master 0, then the blend Subr's call. Two values
  // where one is equal in all masters blend only the other; with nine masters or more two
  // values are blended one at a time.
  void WriteBlend(std::initializer_list<const int32_t*> values);
  void WriteBlend1(const int32_t* values);
  // The differences to - from, as one value.
  void WriteBlend1Diff(const int32_t* from, const int32_t* to);
  // The differences toA - fromA and toB - fromB, as two values.
  void WriteBlend2(const int32_t* fromA, const int32_t* toA, const int32_t* fromB, const int32_t* toB);
  // 1 when the move from -> to is horizontal in every master, 2 when vertical in every
  // master, else 0.
  int32_t AxisTest(const CsPoint* from, const CsPoint* to) const;
  void WriteLineOrMoveMM(const CsPoint* from, const CsPoint* to, bool isLine);
  // A curve from `from` through node[0] and node[1] (the control points) to node[2].
  void WriteCurveMM(const CsPoint* from, const CsPoint* const node[3]);
  void WriteHStem(const int32_t* position, const int32_t* width);
  // The positions less the side bearing of each master.
  void WriteVStem(const int32_t* position, const int32_t* width, const int32_t* sideBearing);
  void WriteHStem3(const int32_t* const position[3], const int32_t* const width[3]);
  void WriteVStem3(const int32_t* const position[3], const int32_t* const width[3], const int32_t* sideBearing);

 private:
  // A number beyond ±107: two or five bytes, then "1 div" beyond ±32000.
  void WriteWideNumber(int32_t v);
  bool Constant(const int32_t* values) const;
  // k values blended as they are, through the blend Subr for k.
  void EmitBlend(const int32_t* const* values, int32_t k);
  void WriteBlendGroups(const std::vector<const int32_t*>& values, int32_t groupSize);
  void WriteThreeStems(const int32_t* const position[3], const int32_t* const width[3], const int32_t* sideBearing,
                       uint16_t op);

  // Doubles the room, up to the capacity; false when it is full.
  bool Grow();
  // The first `size` of an encoder's bytes. With room for them all, the whole array is copied
  // at once (a copy of fixed size, made in line) and the bytes past `size` are left as room.
  template <size_t N>
  void AppendEncoded(const std::array<uint8_t, N>& bytes, size_t size) {
    if (room_.size() - used_ >= N) {
      std::memcpy(room_.data() + used_, bytes.data(), N);
      used_ += size;
      return;
    }
    AppendBytes(bytes.data(), size);
  }

  std::vector<uint8_t> room_;  // the bytes written are the first used_
  size_t used_ = 0;
  int32_t masters_ = 1;
};

}  // namespace fontlib
