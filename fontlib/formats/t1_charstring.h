// The Type 1 charstring interpreter's operand stack with its Multiple Master blend table,
// and the records seac glyphs leave for the import's completion.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace fontlib {

constexpr int32_t kT1StackSize = 24;
constexpr int32_t kT1MaxMasters = 16;

// Interpreter error codes: they reject the glyph being built, never the import.
enum : uint16_t {
  kT1StackOverflow = 5,
  kT1StackUnderflow = 6,
  kT1UnknownSubr = 7,
  kT1DivideByZero = 8,
  kT1UnknownOperator = 9,
  kT1BlendCount = 16,
  kT1TooDeep = 17,        // subroutines nested past the format's 10 levels
  kT1OverBudget = 18,     // the program ran more operations than any glyph needs
};

class CHARSTRING_STACK {
 public:
  uint32_t count = 0;
  uint32_t blendCount = 0;
  uint16_t error = 0;
  uint16_t masters = 1;
  int32_t values[kT1StackSize] = {};
  int32_t blendPositions[kT1StackSize] = {};
  int32_t blendValues[kT1MaxMasters][kT1StackSize] = {};

  void Reset(int32_t masterCount);
  void Push(int32_t v);
  int32_t Pop();
  bool CheckDepth(uint32_t n);
  // Value i places below the top (0 = top), without removing; 0 when there is none.
  int32_t ArgAt(uint32_t i) const;
  void Drop(uint32_t n);
  // Master m's value of the operand i places below the top.
  int32_t MasterArg(int32_t m, uint32_t i) const;
  // Removes n values and the blend entries that refer to them.
  void DropBlended(uint32_t n);
  // The blend OtherSubrs: k results from k x masters operands.
  void Blend(int32_t k);
};

// What a seac glyph needs to become two components.
struct SEAC_RECORD {
  uint16_t bchar = 0;
  uint16_t achar = 0;
  int16_t adx[kT1MaxMasters] = {};
  int16_t ady[kT1MaxMasters] = {};
  int16_t asb[kT1MaxMasters] = {};
};

// The seac records of a font's glyphs and every glyph's side bearings, which place a seac's
// parts, by glyph index. Few glyphs call seac: their records are kept apart, in glyph order,
// so that a font keeps two bytes a master for most of its glyphs.
class SEAC_TABLE {
 public:
  // Room for the side bearings of `glyphs` glyphs.
  void Reserve(int32_t glyphs);
  // Master m's side bearing of the glyph; 0 for one never given.
  int16_t SideBearing(int32_t glyph, int32_t m) const;
  void SetSideBearing(int32_t glyph, int32_t m, int16_t value);
  // The glyph's seac record, made when missing; Drop takes it away (a glyph that starts again
  // calls no seac until it does).
  SEAC_RECORD* Seac(int32_t glyph);
  void Drop(int32_t glyph);
  // Every glyph's record, in glyph order.
  const std::vector<std::pair<int32_t, SEAC_RECORD>>& Records() const { return seacs_; }

 private:
  std::vector<int16_t> bearings_;  // kT1MaxMasters a glyph
  std::vector<std::pair<int32_t, SEAC_RECORD>> seacs_;
};

}  // namespace fontlib
