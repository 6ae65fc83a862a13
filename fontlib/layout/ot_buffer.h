// The big-endian cursor over one table's bytes on which the sfnt container, the OpenType
// reader, GDEF import and the GSUB, GPOS and 'kern' readers parse, and the failure all of
// them throw. Every read goes through the checked byte reader: a read or seek past the end
// throws OT_EXCEPTION -100.
//
// The buffer also keeps the table's work budget: the layout readers charge every glyph
// reference they build and every record they visit, in proportion to the table's size, so
// that a small table whose offsets point many times at the same bytes cannot make a reader
// spend gigabytes or minutes. A table that asks for more fails like a cut table (-100).
#pragma once

#include <cstdint>
#include <span>

#include "bytes/reader.h"

namespace fontlib {

namespace layout {
class GlyphRefCache;
}

struct OT_EXCEPTION {
  int32_t code;
};

enum : int32_t {
  kOtBadDirectory = -2,
  kOtNoSource = -3,
  kOtNoOwner = -4,
  kOtBadFeatureIndex = -5,
  kOtNotInSource = -6,
  kOtNoOutput = -7,
  kOtPastEnd = -100,
  kOtUnknownFormat = -101,
  kOtInconsistentCounts = -200,
};

// A position argument meaning "read at the cursor, without a seek".
inline constexpr uint32_t kAtCursor = 0x0FFFFFFF;

// base + offset as a buffer position; a position beyond 32 bits lies past every table.
inline uint32_t BufferAt(uint64_t base, uint64_t offset) {
  uint64_t p = base + offset;
  if (p >= kAtCursor) throw OT_EXCEPTION{kOtPastEnd};
  return static_cast<uint32_t>(p);
}

class OT_BUFFER {
 public:
  // Units of work allowed for a table: a fixed base and a share per byte.
  static constexpr uint64_t kWorkBase = 1u << 20;
  static constexpr uint64_t kWorkPerByte = 32;

  uint32_t flags = 0;  // bit 0: store the backtrack coverages of chaining format 3 reversed
  // Glyph references shared by the readers of one lookup list while it is read (not owned;
  // null outside): readers take their references of the cache's font from it.
  layout::GlyphRefCache* sharedRefs = nullptr;

  virtual ~OT_BUFFER() = default;

  // Sets the bytes (not owned), the cursor to 0 and a fresh work budget.
  void Init(std::span<const uint8_t> bytes);
  std::span<const uint8_t> Data() const { return {reader_.data(), reader_.size()}; }
  uint32_t Size() const { return static_cast<uint32_t>(reader_.size()); }
  void Seek(uint32_t position);
  uint32_t Tell() const { return static_cast<uint32_t>(reader_.pos()); }
  void ReadBytes(void* destination, uint32_t n);
  uint32_t ReadULong(uint32_t position = kAtCursor);
  uint16_t ReadUShort(uint32_t position = kAtCursor);
  int16_t ReadShort(uint32_t position = kAtCursor) { return static_cast<int16_t>(ReadUShort(position)); }
  uint8_t ReadByte(uint32_t position = kAtCursor);
  void ReadUShortArray(uint16_t* values, uint32_t count, uint32_t position = kAtCursor);
  // Four raw bytes at *position, in file order, as a tag; *position moves past them.
  uint32_t ReadTagAt(uint32_t* position);

  // Charges units of work; throws -100 when the table's budget is spent.
  void Spend(uint64_t units);
  // Charges units of work when the budget holds them all, else charges nothing and says so:
  // for a reader that takes a run of records at once only when each of them, charged one by
  // one, would have been allowed.
  uint64_t WorkLeft() const { return workLeft_; }
  bool TrySpend(uint64_t units) {
    if (units > workLeft_) return false;
    workLeft_ -= units;
    return true;
  }

 private:
  void Check(bool ok);

  bytes::Reader reader_;
  uint64_t workLeft_ = kWorkBase;
};

}  // namespace fontlib
