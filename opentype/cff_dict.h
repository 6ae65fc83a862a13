// CFF DICTs and their operands. A DICT is a map from operator key (b, or 0x0C00 | b for the
// escaped operator 12 b) to the operands that came before the operator. Operands are
// integers (plain or 16.16), reals, or offsets in the fixed 5-byte form that can be patched
// after layout without changing the DICT's length; the same operand type carries the tokens
// of Type 2 charstrings.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "opentype/byte_layer_fwd.h"

namespace otf {

struct CffOperand {
  enum Kind : std::int32_t { kInteger = 1, kReal = 2 };
  enum Role : std::int32_t { kPlain = 0, kFixedSize = 1, kOperatorCode = 2 };
  double real = 0;
  std::int32_t integer = 0;
  std::uint8_t isFixed = 0;  // the integer is 16.16
  std::int32_t kind = kInteger;
  std::int32_t role = kPlain;
};

CffOperand CffDictOperand(std::int32_t integer, bool isFixed, std::int32_t role);
CffOperand CffDictRealOperand(double real);
// The operand as an integer; with asFixed, as a 16.16 value.
std::int32_t CffDictOperandValue(const CffOperand& operand, bool asFixed);
double CffDictOperandReal(const CffOperand& operand);
void CffDictOperandSetInt(CffOperand& operand, std::int32_t integer, bool isFixed);
void CffDictOperandSetReal(CffOperand& operand, double real);

// Operator keys used by the library.
namespace cff {
constexpr std::int32_t Escaped(std::int32_t b) { return 0x0C00 | b; }
inline constexpr std::int32_t kVersion = 0, kNotice = 1, kFullName = 2, kFamilyName = 3, kWeight = 4,
                              kFontBBox = 5, kBlueValues = 6, kOtherBlues = 7, kFamilyBlues = 8,
                              kFamilyOtherBlues = 9, kStdHW = 10, kStdVW = 11, kUniqueID = 13,
                              kCharset = 15, kEncoding = 16, kCharStrings = 17, kPrivate = 18,
                              kSubrs = 19, kDefaultWidthX = 20, kNominalWidthX = 21;
inline constexpr std::int32_t kCopyright = Escaped(0), kItalicAngle = Escaped(2), kUnderlinePosition = Escaped(3),
                              kUnderlineThickness = Escaped(4), kFontMatrix = Escaped(7),
                              kBlueScale = Escaped(9), kROS = Escaped(30), kCIDCount = Escaped(34),
                              kFDArray = Escaped(36), kFDSelect = Escaped(37);
}  // namespace cff

// Reads one DICT or charstring number token at the reader's position: the operand, or the
// operator key in `op` (-1 for a number); reserved bytes give neither (op -2).
bool ReadDictToken(bytes::Reader& r, CffOperand& operand, std::int32_t& op);
void WriteDictOperand(bytes::Writer& w, const CffOperand& operand);
// The one- and two-byte integer forms that DICTs and Type 2 charstrings share (-1131 to
// 1131); false, writing nothing, for other values.
bool WriteShortInteger(bytes::Writer& w, std::int32_t v);

class Type1Dict {
 public:
  using Operands = std::vector<CffOperand>;
  Type1Dict() = default;
  explicit Type1Dict(std::int32_t size) : size_(size) {}
  virtual ~Type1Dict() = default;

  const CffOperand* GetValue(std::int32_t key) const;
  const Operands* GetValues(std::int32_t key) const;
  void AddValue(std::int32_t key, const CffOperand& operand);
  // Grows the key's list to index + 1 entries and overwrites entry `index`.
  void SetValueAt(std::int32_t key, const CffOperand& operand, std::size_t index);
  void SetValue(std::int32_t key, const CffOperand& operand);
  bool Has(std::int32_t key) const { return GetValue(key) != nullptr; }
  void RemoveValue(std::int32_t key) { entries_.erase(key); }
  // The first operand of the key as an integer; `fallback` when absent.
  std::int32_t IntValue(std::int32_t key, std::int32_t fallback = 0) const;

  // Parses `size` bytes at the reader's position. Tokens must lie inside those bytes; a DICT
  // that ends inside a token fails.
  bool Read(bytes::Reader& r);
  void Write(bytes::Writer& w) const;
  std::int32_t Size() const { return size_; }
  const std::map<std::int32_t, Operands>& Entries() const { return entries_; }

 private:
  std::int32_t size_ = 0;
  std::map<std::int32_t, Operands> entries_;
};

class TopDict : public Type1Dict {
 public:
  TopDict() = default;               // for writing: no entries
  explicit TopDict(std::int32_t size);  // for reading: the Top DICT defaults first
};

class PrivateDict : public Type1Dict {
 public:
  explicit PrivateDict(std::int32_t size = 0);  // with the Private DICT defaults
};

}  // namespace otf
