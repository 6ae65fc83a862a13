// The byte buffer TrueType programs are written into, with a shadow of the graphics state
// the generator changes (freedom and projection axis, round state, rp0) so that a
// state-setting instruction is written only where the state actually changes.
//
// The buffer grows as needed; a program longer than a TrueType table or glyph can carry
// (65,535 bytes) is refused: further bytes are dropped and Failed() turns true.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace truetype {

enum TtOpcode : uint8_t {
#define TT_OPCODE(name, value) kOp##name = value,
#include "truetype/tt_opcodes.def"
#undef TT_OPCODE
};

// Round states of the shadow (and of the rounding kinds mapped onto them).
enum TtRoundState : int32_t {
  kRoundHalfGrid = 0,
  kRoundGrid = 1,
  kRoundDoubleGrid = 2,
  kRoundDownToGrid = 3,
  kRoundUpToGrid = 4,
  kRoundOff = 5,
};

constexpr int32_t kMostProgramBytes = 65535;

class TTInstructionBuffer {
 public:
  virtual ~TTInstructionBuffer() = default;

  void Emit(int32_t opcode) { AppendByte(opcode); }
  void AppendByte(int32_t value);
  void AppendWord(int32_t value);
  // PUSHB[n-1] / PUSHW[n-1] with 1 … 8 values in argument order (others write nothing).
  void PushB(std::initializer_list<int32_t> values);
  void PushW(std::initializer_list<int32_t> values);
  void Seed(const uint8_t* bytes, int32_t n);
  void SetAside();
  void AppendSetAside();
  int32_t Length() const { return static_cast<int32_t>(code_.size()); }
  const std::vector<uint8_t>& Code() const { return code_; }
  std::vector<uint8_t> CopyOut() const { return code_; }
  // All pushed values first in one NPUSHB or NPUSHW; unchanged with 256 values or more, or
  // when a push runs past the end of the program.
  void PackPushes();
  // True once a byte was refused because the program would exceed kMostProgramBytes.
  bool Failed() const { return failed_; }

  void SelectAxis(int32_t axis);
  void SetRoundState(int32_t state);
  void SetRp0(int32_t point);
  void Mdap(int32_t point, bool round);
  void Miap(int32_t cvt, int32_t point, bool round);
  void Mdrp(int32_t reference, int32_t point, bool minimumDistanceAndRound);
  void Mirp(int32_t cvt, int32_t point, bool setRp0, bool round, bool minimumDistance);
  void IupOnce();

  int32_t RoundState() const { return roundState_; }
  int32_t Rp0() const { return rp0_; }

 private:
  void Push(uint8_t base, std::initializer_list<int32_t> values, bool words);

  std::vector<uint8_t> setAside_;
  bool hasSetAside_ = false;
  std::vector<uint8_t> code_;
  bool failed_ = false;
  int32_t roundState_ = kRoundGrid;
  int32_t freedomAxis_ = 1;
  int32_t projectionAxis_ = 1;
  int32_t rp0_ = 0;
  bool finalIupWritten_ = false;
};

}  // namespace truetype
