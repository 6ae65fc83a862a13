/*
 * Turns the kerning table into a list of subtables with their pairs and back, and flattens the
 * horizontal pairs for callers. A caller first asks `GetPairCount`, makes room, then calls
 * `GetPairs`. When building, pairs are appended to subtables, and lengths and search fields are
 * worked out only in `Write`.
 */
#include "opentype/kern_table.h"

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"

namespace otf {

namespace {
constexpr std::size_t kSubtableHeader = 14;
constexpr std::size_t kPairSize = 6;
}  // namespace

bool KERNTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  bytes::Reader r(table);
  version_ = r.U16();
  std::uint16_t count = r.U16();
  // Every subtable takes at least its 6-byte header.
  if (!r.ok() || !r.CanRead(count, 6)) return true;
  for (std::uint16_t i = 0; i < count; ++i) {
    KernSubtable sub;
    sub.version = r.U16();
    sub.length = r.U16();
    sub.coverage = r.U16();
    // Damaged data ends the loop but not the load: subtables completed before this point are kept.
    if (!r.ok()) break;
    if (sub.version == 0) {
      std::uint16_t pairs = r.U16();
      // Skips the three 16-bit search fields, which `Write` computes anew from the pair count.
      r.Skip(6);
      // The count is checked against the remaining bytes before the resize, so a false count
      // cannot cause a large allocation.
      if (!r.ok() || !r.CanRead(pairs, kPairSize)) break;
      sub.pairs.resize(pairs);
      for (KernPair& p : sub.pairs) {
        p.first = r.U16();
        p.second = r.U16();
        p.value = r.I16();
      }
    }
    subtables_.push_back(std::move(sub));
  }
  return true;
}

bool KERNTable::Write(IOStream& stream) {
  bytes::Writer w;
  w.U16(version_);
  w.U16(subtables_.size());
  for (KernSubtable& sub : subtables_) {
    std::size_t pairs = sub.pairs.size();
    // The 16-bit length allows 10920 pairs: 14 + 6 * 10920 = 65534.
    std::size_t length = kSubtableHeader + kPairSize * pairs;
    // A subtable too long for its length field is refused, never written cut short.
    if (pairs > 0xFFFF || length > 0xFFFF) return false;
    sub.length = std::uint16_t(length);
    w.U16(sub.version);
    w.U16(sub.length);
    w.U16(sub.coverage);
    if (sub.version != 0) continue;
    w.U16(pairs);
    // The search fields start from the largest power of two within the pair count, which zero
    // pairs do not have, so fixed values are written.
    if (pairs == 0) {
      w.U16(0);
      w.U16(0xFFFF);
      w.U16(0);
    } else {
      bytes::SearchFields search = bytes::ComputeSearchFields(std::uint32_t(pairs), kPairSize);
      w.U16(search.searchRange);
      w.U16(search.entrySelector);
      w.U16(search.rangeShift);
    }
    for (const KernPair& p : sub.pairs) {
      w.U16(p.first);
      w.U16(p.second);
      w.I16(p.value);
    }
  }
  return WriteTable(stream, w);
}

std::uint32_t KERNTable::GetPairCount() const {
  std::uint32_t count = 0;
  for (const KernSubtable& sub : subtables_) {
    // `GetPairs` must apply this same test, since callers size their array by this count.
    if (sub.version == 0 && (sub.coverage & 1) != 0) count += std::uint32_t(sub.pairs.size());
  }
  return count;
}

void KERNTable::GetPairs(KernPair* pairs) const {
  for (const KernSubtable& sub : subtables_) {
    if (sub.version != 0 || (sub.coverage & 1) == 0) continue;
    for (const KernPair& p : sub.pairs) *pairs++ = p;
  }
}

std::uint32_t KERNTable::AddSubtable() {
  subtables_.emplace_back();
  return std::uint32_t(subtables_.size() - 1);
}

void KERNTable::AddPair(std::uint16_t left, std::uint16_t right, std::int16_t value,
                        std::uint32_t subtable) {
  if (subtable < subtables_.size()) subtables_[subtable].pairs.push_back({left, right, value});
}

void KERNTable::AddPairs(const KernPair* pairs, std::uint32_t count) {
  if (pairs == nullptr || count == 0) return;
  // Pairs go to the last subtable, so one must exist first.
  if (subtables_.empty()) AddSubtable();
  subtables_.back().pairs.insert(subtables_.back().pairs.end(), pairs, pairs + count);
}

}  // namespace otf
