// The CFF reader's small mechanisms: INDEXes over the table bytes, the operand stack shared
// by DICTs and charstrings, DICT decoding with embedded charstrings, and SIDs to text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bytes/reader.h"
#include "fontlib/formats/cff_reader.h"
#include "fontlib/glyph/library_helpers.h"
#include "sfnt/cff_data.h"

namespace fontlib {

namespace {

constexpr int32_t kDictKeys[] = {
#define CFF_DICT_KEY(name, code) code,
#include "fontlib/formats/cff_dict_keys.def"
#undef CFF_DICT_KEY
};
static_assert(std::size(kDictKeys) == 58, "the DICT key table has 58 keys");

}  // namespace

int32_t CffDictKeyIndex(int32_t code) {
  for (size_t i = 0; i < std::size(kDictKeys); ++i) {
    if (kDictKeys[i] == code) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CffSubrBias(int32_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

int32_t CFF_INDEX::Read(std::span<const uint8_t> table, uint64_t offset) {
  table_ = table;
  bytes::Reader r(table);
  if (!r.Seek(offset) || !sfnt::ReadCffIndex(r, &index_)) {
    index_ = sfnt::CffIndexOffsets();
    end_ = std::min<uint64_t>(offset, table.size());
    return 0;
  }
  end_ = r.pos();
  return Count();
}

char* CFF_INDEX::ItemString(int32_t i) const {
  std::span<const uint8_t> item = Item(i);
  std::string text(reinterpret_cast<const char*>(item.data()), item.size());
  return DupTrimmedString(text.c_str());
}

const char* CFF_READER::GetString(int32_t sid) const {
  uint32_t s = static_cast<uint16_t>(sid);
  if (s < static_cast<uint32_t>(sfnt::kCffStandardStringCount)) return sfnt::CffStandardString(static_cast<int32_t>(s));
  s -= static_cast<uint32_t>(sfnt::kCffStandardStringCount);
  return s < customStrings_.size() ? customStrings_[s] : nullptr;
}

int32_t CFF_READER::NextDictOperator() {
  depth_ = 0;
  while (at_ < data_.size()) {
    const uint8_t b = data_[at_];
    if (b == 31) {
      ++at_;
      endFlag_ = 0;
      depth_ = 0;
      int32_t result = ReadCharstring(nullptr);
      if (result < 0) return result;
      continue;
    }
    if (b <= 27 && b != 12) {
      ++at_;
      return b;
    }
    if (b == 12) {
      if (at_ + 1 >= data_.size()) return kCffEndOfData;
      at_ += 2;
      return 1000 + data_[at_ - 1];
    }
    if (b == 30) {
      bytes::Reader r(data_.subspan(at_ + 1));
      double real = 0;
      if (!sfnt::ReadCffReal(r, &real)) return r.ok() ? kCffBadReal : kCffEndOfData;
      at_ += 1 + r.pos();
      // The value as a single-precision number, kept to 7 decimal places.
      double v = std::isfinite(real) && std::fabs(real) <= 3.4e38 ? static_cast<float>(real) : 0.0;
      double kept = std::ceil(v * 10000000.0 - 0.5) / 10000000.0;
      PushReal(std::isfinite(kept) ? kept : 0.0);  // the 49th and later operands are dropped
      continue;
    }
    // Bytes 29 and 255 both lead a 32-bit integer in a DICT.
    ++at_;
    int32_t value = 0;
    if (!ReadType1Integer(data_, &at_, b, &value)) return kCffEndOfData;
    PushInt(value);  // the 49th and later operands are dropped
  }
  return kCffEndOfData;
}

}  // namespace fontlib
