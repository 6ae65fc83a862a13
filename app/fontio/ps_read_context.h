// The conversion context shared by the PostScript font dictionary conversion and its two
// glyph interpreters (Type 1 charstrings and the program's own Type 3 glyph programs): the
// operand stack of glyph programs, the points of the glyph being built and the contour
// operations that build it.
//
// The operand stack holds 16.16 numbers in 64 bits, so that a large charstring number (the
// five-byte form) keeps its value up to the `div` that usually follows it; a value is cut to
// 32-bit 16.16 only where it becomes a coordinate, a width or a hint edge.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

namespace fontio {

// Failures of glyph programs: the reader drops the glyph and goes on.
inline constexpr int16_t kGlyphStackOverflow = 1001;
inline constexpr int16_t kGlyphStackUnderflow = 1002;
inline constexpr int16_t kGlyphNoMark = 1007;
// Missing font dictionary entries.
inline constexpr int16_t kGlyphTypeError = 1003;

inline constexpr int32_t kGlyphStackCapacity = 1000;
inline constexpr int32_t kCoordinateTableSize = 1000;
inline constexpr int kMaxMasters = 16;
// The mark of the operand stack: the 16.16 value 0x80000000.
inline constexpr int64_t kStackMark = -0x80000000LL;
// Bytes of glyph program (subroutines included) one glyph may run, and the nesting of
// subroutine calls: beyond either the glyph is dropped as a stack overflow. The whole font
// may run its programs' bytes kFontWorkPerByte times over (and kFontWorkBase more).
inline constexpr int64_t kGlyphWorkLimit = 1 << 20;
inline constexpr int64_t kFontWorkBase = 1 << 20;
inline constexpr int64_t kFontWorkPerByte = 16;
inline constexpr int kMaxSubrNesting = 10;

// Glyph-program versions: 1 to 4 for the Type 3 writer versions, 5 for Type 1.
inline constexpr int16_t kType1Version = 5;

// Where a subroutine string's bytes start, and how many there are.
using SubrBytesKey = std::pair<const char*, size_t>;
struct SubrBytesKeyHash {
  size_t operator()(const SubrBytesKey& key) const noexcept {
    return std::hash<const char*>{}(key.first) ^ (std::hash<size_t>{}(key.second) * 0x9E3779B97F4A7C15ULL);
  }
};

struct PSReadContext {
  XformRecord transform{};
  FixedPoint current{}, start{}, previous{}, sideBearing{};

  ObjRef font = kNullObject;
  ObjRef character = kNullObject;
  ObjRef path = kNullObject;
  ObjRef pathList = kNullObject;
  ObjRef contour = kNullObject;
  ObjRef style = kNullObject;

  ObjRef fontDict = kNullObject;
  ObjRef subrs = kNullObject;         // Type 1 subroutines (an array of strings), or none
  // Subroutines decrypted at their first call, lead bytes dropped, keyed by the bytes they
  // were decrypted from (where those bytes start and how many): a string that stands at many
  // numbers, and every view showing the same bytes, is decrypted and kept once. No
  // PostScript runs while the font is converted, so a string's bytes cannot change under
  // what was kept. Views at different places of one storage decrypt differently (the cipher
  // starts at a view's first byte), so the kept ones take at most plainSubrRoom bytes of
  // their encrypted size (the bytes the subroutines' storages hold); past that room a
  // subroutine is decrypted at each call.
  std::unordered_map<SubrBytesKey, std::vector<uint8_t>, SubrBytesKeyHash> plainSubrs;
  size_t plainSubrRoom = 0;
  std::vector<uint8_t> glyphProgram;  // the plain bytes of the glyph program being run
  ObjRef charStrings = kNullObject;
  // Glyph names by code (the encoding array rewritten to names; null where it has none) and
  // the code of each encoded name (a name met again at a higher code maps there).
  std::vector<ObjRef> encoding;
  std::unordered_map<ObjRef, int32_t> nameToCode;

  ObjRef hints = kNullObject;
  ObjRef verticalStems = kNullObject;
  ObjRef horizontalStems = kNullObject;
  int32_t hintFlags = 0;

  int32_t nextCode = 0;
  int16_t version = kType1Version;
  int16_t em = 1000;
  int32_t contourCounter = -1;
  int16_t lenIV = 4;
  int16_t fontType = 1;
  int16_t masterCount = 0;
  bool absolute = false;  // Type 3 "A" dialect: point operands are absolute
  bool flex = false;
  bool scaled = false;    // Type 3 version 4 scaled-number mode
  std::array<Fixed, kMaxMasters> weights{};

  // Work of the glyph being converted, and what the font has left.
  int64_t work = 0;
  int64_t fontWorkLeft = kFontWorkBase;
  int subrNesting = 0;
  XformRecord componentTransform{};

  int32_t depth = 0;
  std::array<int64_t, kGlyphStackCapacity> stack{};
  std::array<int16_t, kCoordinateTableSize> xTable{};
  std::array<int16_t, kCoordinateTableSize> yTable{};

  // Operand stack primitives.
  void Clear() { depth = 0; }
  void Push(int64_t value);
  void PushInteger(int32_t value) { Push(static_cast<int64_t>(value) * 65536); }
  void PushMark() { Push(kStackMark); }
  int64_t Pop();
  // A 16.16 value, saturated to 32 bits.
  Fixed PopFixed();
  // The integer part (arithmetic shift).
  int32_t PopInteger();
  void Exchange();
  void Multiply();
  void Divide();
  void Add();
  // Entries above the nearest mark (1007 when there is none).
  int32_t CountToMark() const;
  // A grey level: (v + 99) / 198 in 16.16 for the popped integer v.
  Fixed PopGray();

  // Charges `bytes` of glyph program to the glyph's and the font's work (a stack overflow
  // past either limit).
  void ChargeWork(int64_t bytes);

  // Contour operations of both interpreters (-108 without a current contour).
  void NewContour(FixedPoint at);
  void LineTo(FixedPoint to);
  // A curve given by its three points, absolute.
  void CurveTo(FixedPoint c1, FixedPoint c2, FixedPoint end);
  // rrcurveto: each point relative to the one before, from the current point.
  void RelativeCurve(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3);
  // Closes the current contour with a line to its first point when it ends elsewhere.
  void ClosePath();

  // Makes the character of `code` with its path, list, style and hint object taken into the
  // context; the character's style is made when it has none.
  void BeginCharacter(int32_t code);
  // Begins the character of `code` and runs `build` to fill it: answers the character. On
  // failure the character is freed and the failure raised again.
  template <class Build>
  ObjRef BuildCharacter(int32_t code, Build&& build) {
    BeginCharacter(code);
    const ObjRef made = character;
    WithCleanupOnFailure(build, [&] {
      character = contour = kNullObject;
      SendFree(made);
    });
    contour = kNullObject;
    return made;
  }
};

// A 64-bit 16.16 value cut to 32 bits, saturated.
Fixed SaturateFixed(int64_t value);
// `from` moved by (dx, dy), each coordinate saturated to the 16.16 range.
FixedPoint OffsetSaturated(FixedPoint from, Fixed dx, Fixed dy);

}  // namespace fontio
