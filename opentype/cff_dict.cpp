/*
 * Parses DICT bytes into a map from operator key to operands and writes such a map back. Reading
 * queues operands until an operator arrives, then hands the whole queue to that operator's entry,
 * replacing a default set by the TopDict or PrivateDict constructor. Writing walks the map in key
 * order, operands before their operator, and picks the shortest integer form unless the operand
 * has the fixed-size role.
 */
#include "opentype/cff_dict.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "runtime/numeric/fixed.h"
#include "sfnt/cff_data.h"

namespace otf {

CffOperand CffDictOperand(std::int32_t integer, bool isFixed, std::int32_t role) {
  CffOperand o;
  o.integer = integer;
  o.isFixed = isFixed ? 1 : 0;
  o.role = role;
  return o;
}

CffOperand CffDictRealOperand(double real) {
  CffOperand o;
  o.kind = CffOperand::kReal;
  o.real = real;
  return o;
}

std::int32_t CffDictOperandValue(const CffOperand& o, bool asFixed) {
  if (o.kind == CffOperand::kInteger) {
    // A 16.16 operand comes back as its raw bits even when asFixed is false: 1.5 is stored and
    // returned as 98304. WriteCharstringNumber relies on that.
    return asFixed && !o.isFixed ? IntToFixedClamped(o.integer) : o.integer;
  }
  if (o.kind == CffOperand::kReal) {
    // A real asked for as an integer is truncated toward zero (offsets, sizes, widths and
    // SIDs are whole numbers); NaN and values out of range give 0.
    if (asFixed) return std::isfinite(o.real) ? DoubleToFixed(o.real) : 0;
    if (!std::isfinite(o.real) || std::fabs(o.real) >= 2147483648.0) return 0;
    return std::int32_t(o.real);
  }
  return 0;
}

double CffDictOperandReal(const CffOperand& o) {
  if (o.kind == CffOperand::kReal) return o.real;
  if (o.kind == CffOperand::kInteger) return o.isFixed ? FixedToDouble(o.integer) : double(o.integer);
  return 0;
}

void CffDictOperandSetInt(CffOperand& o, std::int32_t integer, bool isFixed) {
  o.kind = CffOperand::kInteger;
  o.integer = integer;
  o.isFixed = isFixed ? 1 : 0;
}

void CffDictOperandSetReal(CffOperand& o, double real) {
  o.kind = CffOperand::kReal;
  o.real = real;
  o.isFixed = 0;
}

namespace {

void PutNibbles(bytes::Writer& w, const std::vector<std::uint8_t>& nibbles) {
  for (std::size_t i = 0; i < nibbles.size(); i += 2) {
    // An odd count is padded with a second end nibble: 2.25 is 2 A 2 5 F, written as 2A 25 FF.
    std::uint8_t low = i + 1 < nibbles.size() ? nibbles[i + 1] : 0xF;
    w.U8((nibbles[i] << 4) | low);
  }
}

void WriteReal(bytes::Writer& w, double x) {
  std::vector<std::uint8_t> nibbles;
  if (x < 0) {
    nibbles.push_back(0xE);
    x = -x;
  }
  if (!std::isfinite(x) || x >= 1e15) x = 0;  // no exponent is written
  double whole = std::floor(x);
  std::string digits = std::to_string(static_cast<long long>(whole));
  for (char c : digits) nibbles.push_back(std::uint8_t(c - '0'));
  nibbles.push_back(0xA);
  // Five decimals are kept and the rest is cut, not rounded: 0.039625 gives 3962, printed as
  // 03962. The zero padding holds the place value, so 0.001 gives 00100 and, without its trailing
  // zeros, the nibbles 0 A 0 0 1 F.
  long fraction = long(std::floor((x - whole) * 100000));
  if (fraction == 0) {
    nibbles.push_back(0);
  } else {
    char five[8];
    std::snprintf(five, sizeof five, "%05ld", fraction);
    std::string decimals = five;
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    for (char c : decimals) nibbles.push_back(std::uint8_t(c - '0'));
  }
  nibbles.push_back(0xF);
  w.U8(30);
  PutNibbles(w, nibbles);
}

}  // namespace

bool ReadDictToken(bytes::Reader& r, CffOperand& operand, std::int32_t& op) {
  operand = CffOperand{};
  op = -1;
  std::uint8_t b0 = r.U8();
  if (!r.ok()) return false;
  if (b0 == 28 || b0 == 29 || (b0 >= 32 && b0 <= 254)) {
    if (!sfnt::ReadCffInteger(r, b0, &operand.integer)) return false;
  } else if (b0 == 30) {
    operand.kind = CffOperand::kReal;
    if (!sfnt::ReadCffReal(r, &operand.real)) return false;
  } else if (b0 == 12) {
    // Tested before the operators up to 21, because 12 lies in that range and its second byte
    // would otherwise be read as a new token.
    op = cff::Escaped(r.U8());
  } else if (b0 <= 21) {
    op = b0;
  } else {
    op = -2;  // reserved: consumed, neither operand nor operator
  }
  return r.ok();
}

bool WriteShortInteger(bytes::Writer& w, std::int32_t v) {
  if (v >= -107 && v <= 107) {
    w.U8(v + 139);
  } else if (v >= 108 && v <= 1131) {
    // 500 less 108 is 392, so the first byte is 247 + 1 = 248 and the second 136. The negative
    // form counts from 251 in the same way: -500 is 252, 136.
    w.U8(((v - 108) >> 8) + 247);
    w.U8((v - 108) & 0xFF);
  } else if (v >= -1131 && v <= -108) {
    w.U8(((-v - 108) >> 8) + 251);
    w.U8((-v - 108) & 0xFF);
  } else {
    return false;
  }
  return true;
}

void WriteDictOperand(bytes::Writer& w, const CffOperand& o) {
  // Tested before the kind and size of the value, so that a placeholder 0 takes the same five
  // bytes as the offset that later replaces it.
  if (o.role == CffOperand::kFixedSize) {
    w.U8(29);
    w.I32(CffDictOperandValue(o, false));
    return;
  }
  if (o.kind == CffOperand::kReal) {
    WriteReal(w, CffDictOperandReal(o));
    return;
  }
  if (o.kind != CffOperand::kInteger) return;
  std::int32_t v = CffDictOperandValue(o, false);
  if (WriteShortInteger(w, v)) return;
  if (v < -32768 || v > 32767) {
    w.U8(29);
    w.I32(v);
  } else {
    w.U8(28);
    w.I16(v);
  }
}

const CffOperand* Type1Dict::GetValue(std::int32_t key) const {
  const Operands* values = GetValues(key);
  // An operator that came without operands leaves an empty list, which counts as absent here and
  // so in Has and IntValue too.
  return values != nullptr && !values->empty() ? &values->front() : nullptr;
}

const Type1Dict::Operands* Type1Dict::GetValues(std::int32_t key) const {
  auto found = entries_.find(key);
  return found != entries_.end() ? &found->second : nullptr;
}

void Type1Dict::AddValue(std::int32_t key, const CffOperand& operand) {
  entries_[key].push_back(operand);
}

void Type1Dict::SetValueAt(std::int32_t key, const CffOperand& operand, std::size_t index) {
  Operands& values = entries_[key];
  // Entries created below index are default operands, that is, plain integers of value 0.
  if (values.size() < index + 1) values.resize(index + 1);
  values[index] = operand;
}

void Type1Dict::SetValue(std::int32_t key, const CffOperand& operand) {
  entries_[key] = Operands{operand};
}

std::int32_t Type1Dict::IntValue(std::int32_t key, std::int32_t fallback) const {
  const CffOperand* value = GetValue(key);
  return value != nullptr ? CffDictOperandValue(*value, false) : fallback;
}

bool Type1Dict::Read(bytes::Reader& outer) {
  if (size_ < 0) return false;
  bytes::Reader r = outer.Sub(outer.pos(), std::uint64_t(size_));
  if (!outer.ok()) return false;
  outer.Skip(std::uint64_t(size_));
  Operands pending;
  while (r.remaining() > 0) {
    CffOperand operand;
    std::int32_t op = -1;
    if (!ReadDictToken(r, operand, op)) return false;
    if (op == -1) {
      // More operands than any operator takes mean a broken DICT; keep the queue bounded.
      if (pending.size() >= 513) return false;
      pending.push_back(operand);
    } else if (op >= 0) {
      // Replaces and does not append: a repeated operator keeps its last operands, and a default
      // such as the six FontMatrix values goes as a whole. Reserved bytes leave the queue
      // untouched, and operands at the end without an operator are dropped.
      entries_[op] = std::move(pending);
      pending.clear();
    }
  }
  return true;
}

void Type1Dict::Write(bytes::Writer& w) const {
  // Escaped keys start at 0x0C00, so the map puts them after the one-byte operators. FontMatrix,
  // 0x0C07, is written as 12 7.
  for (const auto& [key, values] : entries_) {
    for (const CffOperand& o : values) WriteDictOperand(w, o);
    if (key > 255) {
      w.U8(12);
      w.U8(key & 0xFF);
    } else {
      w.U8(key);
    }
  }
}

// CharStrings, Private, ROS, FDSelect and FDArray get no default, so after reading, Has tells
// whether the font itself gave them.
TopDict::TopDict(std::int32_t size) : Type1Dict(size) {
  auto integer = [](std::int32_t v) { return CffDictOperand(v, false, CffOperand::kPlain); };
  for (std::int32_t key : {1, 2, 5, 8}) SetValue(cff::Escaped(key), integer(0));
  SetValue(cff::kUnderlinePosition, integer(-100));
  SetValue(cff::kUnderlineThickness, integer(50));
  SetValue(cff::Escaped(6), integer(2));
  for (double v : {0.001, 0.0, 0.0, 0.001, 0.0, 0.0}) AddValue(cff::kFontMatrix, CffDictRealOperand(v));
  for (int i = 0; i < 4; ++i) AddValue(cff::kFontBBox, integer(0));
  SetValue(cff::kCharset, integer(0));
  SetValue(cff::kEncoding, integer(0));
  for (std::int32_t key : {31, 32, 33}) SetValue(cff::Escaped(key), integer(0));
  SetValue(cff::kCIDCount, integer(8720));
}

// Subrs gets no default, so Has can tell whether a DICT that was read names local subroutines. The
// defaults set here are written out too unless they are replaced.
PrivateDict::PrivateDict(std::int32_t size) : Type1Dict(size) {
  auto integer = [](std::int32_t v) { return CffDictOperand(v, false, CffOperand::kPlain); };
  SetValue(cff::kStdHW, integer(1000));
  SetValue(cff::kStdVW, integer(1000));
  SetValue(cff::kDefaultWidthX, integer(1000));
  SetValue(cff::kNominalWidthX, integer(0));
  SetValue(cff::kBlueScale, CffDictRealOperand(0.039625));
  SetValue(cff::Escaped(10), integer(7));
  SetValue(cff::Escaped(11), integer(1));
  SetValue(cff::Escaped(14), integer(0));
  SetValue(cff::Escaped(17), integer(0));
  SetValue(cff::Escaped(18), CffDictRealOperand(0.06));
  SetValue(cff::Escaped(19), integer(0));
}

}  // namespace otf
