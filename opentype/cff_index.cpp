/*
 * Keeps CFF INDEXes as offset lists and gives strings their SIDs. Offsets stay in the file's own
 * form, starting at 1, so item i runs from offsets_[i] to offsets_[i + 1]. Reading stores no item
 * bytes; Item cuts them out of the table the caller passes in. Writing goes through WriteItems,
 * which collects the items from a callback and derives the offsets before the header is written.
 */
#include "opentype/cff_index.h"

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "sfnt/cff_data.h"

#include <utility>

namespace otf {

namespace {

static_assert(Strings::kStandardCount == sfnt::kCffStandardStringCount);

std::uint8_t OffSizeFor(std::uint32_t last) {
  return last <= 0xFF ? 1 : last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
}

}  // namespace

const char* StandardString(std::int32_t sid) { return sfnt::CffStandardString(sid); }

std::int32_t StandardEncodingSID(std::int32_t code) { return sfnt::CffStandardEncodingSID(code); }

bool IndexData::Read(bytes::Reader& r) {
  sfnt::CffIndexOffsets index;
  bool ok = sfnt::ReadCffIndex(r, &index);
  count_ = index.count;
  offSize_ = index.offSize;
  dataStart_ = index.dataStart;
  offsets_ = std::move(index.offsets);
  return ok;
}

// An empty INDEX is just its two-byte count, with no offset size and no offsets.
void IndexData::Write(bytes::Writer& w) const {
  w.U16(count_);
  if (count_ == 0) return;
  std::uint8_t offSize = OffSizeFor(offsets_.empty() ? 1 : offsets_[count_]);
  w.U8(offSize);
  for (std::size_t i = 0; i <= count_ && i < offsets_.size(); ++i) w.UBig(offsets_[i], offSize);
}

// Items go to a scratch buffer first, because the offsets precede the data and their width depends
// on the last one. A refused item does not advance k, so the next one takes its slot: lengths 3,
// refused, 5 give offsets 1, 4, 9 and a count of 2. A writer must therefore refuse before it
// writes anything.
void IndexData::WriteItems(bytes::Writer& w, std::uint32_t n, IndexedWriter& writer) {
  bytes::Writer scratch;
  Resize(n);
  std::uint32_t k = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    std::size_t before = scratch.size();
    if (writer.WriteItem(scratch, i)) {
      offsets_[k + 1] = offsets_[k] + std::uint32_t(scratch.size() - before);
      ++k;
    }
  }
  Resize(k);
  Write(w);
  if (count_ != 0) w.Bytes(scratch.view());
  // The count field has 16 bits, so more than 65535 items fail the writer.
  if (!scratch.ok() || n > 0xFFFF) w.Fail();
}

std::uint32_t IndexData::GetItemOffset(std::uint32_t i) const {
  return i < offsets_.size() ? dataStart_ + offsets_[i] : 0;
}

std::uint32_t IndexData::GetItemLength(std::uint32_t i) const {
  if (std::size_t(i) + 1 >= offsets_.size()) return 0;
  return offsets_[i + 1] - offsets_[i];
}

std::span<const std::uint8_t> IndexData::Item(std::span<const std::uint8_t> table,
                                              std::uint32_t i) const {
  std::uint64_t start = GetItemOffset(i);
  std::uint64_t length = GetItemLength(i);
  // Subtracting from the table size, after start is checked, keeps the test free of overflow.
  if (length == 0 || start > table.size() || length > table.size() - start) return {};
  return table.subspan(std::size_t(start), std::size_t(length));
}

void IndexData::Resize(std::uint32_t n) {
  offsets_.resize(std::size_t(n) + 1, 1);
  count_ = std::uint16_t(n);
}

// Each offset builds on the one before, so lengths have to be set in ascending item order.
void IndexData::SetItemLength(std::uint32_t i, std::uint32_t length) {
  if (count_ < i + 1) count_ = std::uint16_t(i + 1);
  if (std::size_t(i) + 1 < offsets_.size()) offsets_[i + 1] = offsets_[i] + length;
}

bool Strings::GetString(std::int32_t sid, std::string& text) const {
  if (sid >= 0 && sid < kStandardCount) {
    text = sfnt::CffStandardString(sid);
    return true;
  }
  if (sid < kStandardCount || std::size_t(sid - kStandardCount) >= custom_.size()) return false;
  text = custom_[std::size_t(sid - kStandardCount)];
  return true;
}

bool Strings::GetSID(const std::string& text, std::int32_t& sid) {
  if (sids_.empty()) {
    for (std::int32_t s = 0; s < kStandardCount; ++s) sids_.emplace(sfnt::CffStandardString(s), s);
  }
  auto found = sids_.find(text);
  if (found == sids_.end()) {
    // With the standard strings entered first, the map's size is the next free SID: the first new
    // string gets 391 and lands at custom_[0]. This needs custom_ to grow here and not through
    // Load.
    sid = std::int32_t(sids_.size());
    sids_.emplace(text, sid);
    custom_.push_back(text);
    return true;
  }
  sid = found->second;
  return sid < kStandardCount;
}

bool Strings::Load(std::span<const std::uint8_t> table, const IndexData& index) {
  for (std::uint32_t i = 0; i < index.GetCount(); ++i) {
    std::span<const std::uint8_t> item = index.Item(table, i);
    custom_.emplace_back(item.begin(), item.end());
  }
  return true;
}

bool Strings::GetCustom(std::size_t k, std::string& text) const {
  if (k >= custom_.size()) return false;
  text = custom_[k];
  return true;
}

}  // namespace otf
