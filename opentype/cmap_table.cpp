#include "opentype/cmap_table.h"

#include <algorithm>
#include <set>
#include <utility>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "opentype/encoding_service.h"
#include "sfnt/cmap_format4.h"
#include "sfnt/cmap_subtable.h"

namespace otf {

namespace {

constexpr std::uint32_t kMaxFormat4Length = 0xFFFF;
constexpr std::uint32_t kMaxGlyph = 0xFFFF;

struct Segment {
  std::uint16_t start;
  std::uint16_t end;
  std::uint16_t delta;
};

}  // namespace

// ---- one subtable ----

void CMAPSubtable::AddMapping(std::uint16_t glyph, std::uint32_t code) {
  codes.push_back(code);
  glyphToCodes[glyph].push_back(code);
  codeToGlyph[code] = glyph;
}

bool CMAPSubtable::IsUnicode() const {
  return platformID == 0 || (platformID == 3 && (encodingID == 1 || encodingID == 10));
}

bool CMAPSubtable::HoldsFullUnicode() const {
  return platformID == 0 || (platformID == 3 && encodingID == 10);
}

bool CMAPSubtable::Read(std::span<const std::uint8_t> table, std::uint32_t at) {
  mappingCount = 0;
  sfnt::CmapSubtable decoded;
  if (sfnt::DecodeCmapSubtable(table, at, decoded) != sfnt::CmapDecode::kDecoded) return false;
  switch (decoded.format) {
    case 0:
    case 4:
      break;
    case 6:
      if (!decoded.lengthAgrees) return false;
      break;
    case 12:
      if (decoded.damaged) return false;  // a group backwards or past Unicode spoils the subtable
      break;
    default:
      return false;  // format 2 is not read
  }
  // A group maps its codes to consecutive glyph ids, so it maps no code past glyph 0xFFFF:
  // each group maps at most 65,536 codes, whatever range it claims.
  auto lastMapped = [](const sfnt::CmapRun& run) -> std::int64_t {
    if (run.kind != sfnt::CmapRunKind::kConsecutive) return run.lastCode;
    if (run.base > kMaxGlyph) return std::int64_t(run.firstCode) - 1;
    return std::int64_t(std::min<std::uint64_t>(run.lastCode, std::uint64_t(run.firstCode) + (kMaxGlyph - run.base)));
  };
  // Every run is charged before any is mapped, so that a refused subtable stays empty.
  std::uint64_t total = 0;
  for (const sfnt::CmapRun& run : decoded.runs) total += std::uint64_t(lastMapped(run) - run.firstCode + 1);
  if (total > mappingBudget) return false;
  for (const sfnt::CmapRun& run : decoded.runs) {
    const std::int64_t last = lastMapped(run);
    for (std::int64_t code = run.firstCode; code <= last; ++code) {
      std::uint32_t glyph = 0;
      // A glyph id outside the table: no mapping.
      if (!sfnt::CmapRunGlyph(table, run, std::uint32_t(code), glyph)) continue;
      ++mappingCount;
      // Format 6 lists every code of its range; its zero entries map nothing.
      if (glyph == 0 && decoded.format == 6) continue;
      AddMapping(std::uint16_t(glyph), std::uint32_t(code));
    }
  }
  return true;
}

bool CMAPSubtable::Write(bytes::Writer& w) {
  std::sort(codes.begin(), codes.end());
  bool beyondBmp = !codes.empty() && codes.back() > 0xFFFF;
  std::size_t start = w.size();
  if (!(beyondBmp && HoldsFullUnicode()) && WriteFormat4(w)) return true;
  if (!HoldsFullUnicode()) return false;
  // Format 4 cannot hold this subtable: write it in format 12 from where it began.
  bytes::Writer redo;
  redo.Bytes(w.view().first(start));
  WriteFormat12(redo);
  w = std::move(redo);
  return w.ok();
}

bool CMAPSubtable::WriteFormat4(bytes::Writer& w) const {
  if (WriteFormat4Deltas(w)) return true;
  // Too many runs for idDelta segments alone: segments with glyph arrays where they are
  // shorter (the sfnt layer's optimiser).
  std::vector<std::uint16_t> map(0x10000, 0);
  for (const auto& [code, glyph] : codeToGlyph) {
    if (code < 0xFFFF) map[code] = glyph;
  }
  bytes::Writer body;
  sfnt::WriteFormat4Body(body, map);
  if (body.size() + 6 > kMaxFormat4Length) return false;
  w.U16(4);
  w.U16(body.size() + 6);
  w.U16(0);  // language
  w.Bytes(body.view());
  return w.ok();
}

bool CMAPSubtable::WriteFormat4Deltas(bytes::Writer& w) const {
  // Runs of consecutive codes with one glyph - code difference; a repeated code continues
  // its run. Code 0xFFFF belongs to the closing segment, and codes above it cannot be
  // expressed in this format: they are left out.
  std::vector<Segment> segments;
  for (std::uint32_t code : codes) {
    if (code >= 0xFFFF) break;
    std::uint16_t delta = std::uint16_t(codeToGlyph.at(code) - code);
    if (!segments.empty()) {
      Segment& last = segments.back();
      if ((code == last.end || code == last.end + 1u) && delta == last.delta) {
        last.end = std::uint16_t(code);
        continue;
      }
    }
    segments.push_back({std::uint16_t(code), std::uint16_t(code), delta});
  }
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const std::size_t count = segments.size();
  const std::size_t length = 16 + 8 * count;
  if (length > kMaxFormat4Length) return false;
  bytes::SearchFields search = bytes::ComputeSearchFields(std::uint32_t(count), 2);
  w.U16(4);
  w.U16(length);
  w.U16(0);  // language
  w.U16(2 * count);
  w.U16(search.searchRange);
  w.U16(search.entrySelector);
  w.U16(search.rangeShift);
  for (const Segment& s : segments) w.U16(s.end);
  w.U16(0);  // reservedPad
  for (const Segment& s : segments) w.U16(s.start);
  for (const Segment& s : segments) w.U16(s.delta);
  for (std::size_t i = 0; i < count; ++i) w.U16(0);  // idRangeOffset
  return w.ok();
}

void CMAPSubtable::WriteFormat12(bytes::Writer& w) const {
  struct Group {
    std::uint32_t start, end, glyph;
  };
  std::vector<Group> groups;
  for (const auto& [code, glyph] : codeToGlyph) {
    if (!groups.empty()) {
      Group& last = groups.back();
      if (code == last.end + 1 && glyph == last.glyph + (code - last.start)) {
        last.end = code;
        continue;
      }
    }
    groups.push_back({code, code, glyph});
  }
  w.U16(12);
  w.U16(0);
  w.U32(16 + 12 * std::uint64_t(groups.size()));
  w.U32(0);  // language
  w.U32(groups.size());
  for (const Group& g : groups) {
    w.U32(g.start);
    w.U32(g.end);
    w.U32(g.glyph);
  }
}

// ---- the table ----

bool CMAPTable::Read(IOStream& stream) {
  current_ = 0;
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  std::vector<sfnt::CmapEncodingRecord> records;
  if (!sfnt::ReadCmapRecords(table, version_, records)) {
    numTables_ = 0;
    return true;
  }
  numTables_ = std::uint16_t(records.size());
  subtables_.clear();
  std::vector<std::uint32_t> offsets;
  // The first subtable of each pair of IDs, found here once rather than by a scan per record.
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::int32_t> firstOf;
  for (const sfnt::CmapEncodingRecord& record : records) {
    offsets.push_back(record.offset);
    firstOf.emplace(std::pair(record.platformId, record.encodingId), std::int32_t(subtables_.size()));
    subtables_.emplace_back(record.platformId, record.encodingId);
    subtables_.back().offset = record.offset;
  }
  // Records often share a subtable: each offset is read once, and what it maps is copied to
  // the other records. Every code mapped, read or copied, is charged to one budget.
  std::uint64_t budget = sfnt::CmapMappingBudget(table.size());
  struct Parsed {
    std::int32_t index;                          // the subtable it was read into
    bool ok;
  };
  std::map<std::uint32_t, Parsed> readAt;
  std::set<std::pair<std::uint32_t, std::int32_t>> applied;  // (offset, subtable index)
  for (std::uint16_t i = 0; i < numTables_; ++i) {
    // A record with an ID of 0xFFFF (a wildcard to FindSubtable) reads into itself.
    std::int32_t index = firstOf.at({subtables_[i].platformID, subtables_[i].encodingID});
    if (subtables_[i].platformID == 0xFFFF || subtables_[i].encodingID == 0xFFFF) index = i;
    if (!applied.insert({offsets[i], index}).second) continue;  // the same subtable again
    CMAPSubtable& target = subtables_[index];
    auto earlier = readAt.find(offsets[i]);
    if (earlier != readAt.end()) {
      if (!earlier->second.ok) continue;  // refused once, refused again
      const CMAPSubtable& source = subtables_[earlier->second.index];
      // An empty target takes the source's mappings as they are, as a read would give them.
      if (target.codes.empty() && source.codes.size() <= budget) {
        budget -= source.codes.size();
        target.glyphToCodes = source.glyphToCodes;
        target.codeToGlyph = source.codeToGlyph;
        target.codes = source.codes;
        target.mappingCount = source.mappingCount;
        current_ = index;
        continue;
      }
    }
    // A subtable that fails leaves the one it would have filled as it was.
    CMAPSubtable attempt(target.platformID, target.encodingID);
    attempt.glyphToCodes = target.glyphToCodes;
    attempt.codeToGlyph = target.codeToGlyph;
    attempt.codes = target.codes;
    attempt.offset = target.offset;
    attempt.mappingBudget = budget;
    const std::size_t before = attempt.codes.size();
    const bool ok = attempt.Read(table, offsets[i]);
    if (!readAt.count(offsets[i])) readAt[offsets[i]] = {index, ok};
    if (ok) {
      budget -= std::min<std::uint64_t>(budget, attempt.codes.size() - before);
      attempt.mappingBudget = UINT64_MAX;
      target = std::move(attempt);
      current_ = index;
    }
  }
  return true;
}

bool CMAPTable::Write(IOStream& stream) {
  // Subtables whose IDs the table refuses are left out, record and all.
  std::vector<CMAPSubtable*> written;
  for (CMAPSubtable& sub : subtables_) {
    if (sub.platformID == 0xFFFF || (sub.encodingID == 0xFFFF && sub.platformID != 4)) continue;
    written.push_back(&sub);
  }
  // Readers look records up by binary search: they go in (platform, encoding) order.
  std::stable_sort(written.begin(), written.end(), [](const CMAPSubtable* a, const CMAPSubtable* b) {
    return std::pair(a->platformID, a->encodingID) < std::pair(b->platformID, b->encodingID);
  });
  bytes::Writer w;
  w.U16(version_);
  w.U16(written.size());
  const std::size_t records = w.size();
  for (CMAPSubtable* sub : written) {
    w.U16(sub->platformID);
    w.U16(sub->encodingID);
    w.U32(0);
  }
  // Records whose subtables come out byte for byte the same point at one copy.
  std::map<std::vector<std::uint8_t>, std::uint32_t> offsetOf;
  for (std::size_t i = 0; i < written.size(); ++i) {
    bytes::Writer body;
    if (!written[i]->Write(body)) return false;
    std::vector<std::uint8_t> bytes = body.bytes();
    auto [at, added] = offsetOf.emplace(std::move(bytes), std::uint32_t(w.size()));
    if (added) w.Bytes(at->first.data(), at->first.size());
    written[i]->offset = at->second;
    w.SetU32At(records + 8 * i + 4, at->second);
  }
  return WriteTable(stream, w);
}

std::int32_t CMAPTable::AddSubtable(std::uint16_t platformID, std::uint16_t encodingID,
                                    bool makeCurrent) {
  if (platformID == 0xFFFF || (encodingID == 0xFFFF && platformID != 4)) return -1;
  std::int32_t index = FindSubtable(platformID, encodingID);
  if (index < 0) {
    subtables_.emplace_back(platformID, encodingID);
    numTables_ = std::uint16_t(subtables_.size());
    index = std::int32_t(subtables_.size() - 1);
  }
  if (makeCurrent) current_ = index;
  return index;
}

std::int32_t CMAPTable::FindSubtable(std::uint16_t platformID, std::uint16_t encodingID) const {
  for (std::size_t i = 0; i < subtables_.size(); ++i) {
    const CMAPSubtable& s = subtables_[i];
    if ((platformID == 0xFFFF || s.platformID == platformID) &&
        (encodingID == 0xFFFF || s.encodingID == encodingID)) {
      return std::int32_t(i);
    }
  }
  return -1;
}

std::int32_t CMAPTable::SetCurrent(std::uint32_t index) {
  if (index >= subtables_.size()) return -1;
  std::int32_t previous = current_;
  current_ = std::int32_t(index);
  return previous;
}

bool CMAPTable::IsCurrentUnicode() const {
  const CMAPSubtable* current = Current();
  return current != nullptr && current->IsUnicode();
}

void CMAPTable::AddMapping(std::uint16_t glyph, std::uint32_t code) {
  if (current_ >= 0 && std::size_t(current_) < subtables_.size()) {
    subtables_[current_].AddMapping(glyph, code);
  }
}

void CMAPTable::AddMappingTo(std::uint16_t glyph, std::uint32_t code, std::uint16_t index) {
  if (index < subtables_.size()) subtables_[index].AddMapping(glyph, code);
}

std::uint16_t CMAPTable::GetGlyphForCode(std::uint32_t code) const {
  const CMAPSubtable* current = Current();
  if (current != nullptr) {
    auto found = current->codeToGlyph.find(code);
    if (found != current->codeToGlyph.end() && found->second != 0) return found->second;
  }
  std::uint16_t glyph = 0;
  for (const CMAPSubtable& s : subtables_) {
    if (&s == current) continue;
    auto found = s.codeToGlyph.find(code);
    if (found != s.codeToGlyph.end()) glyph = found->second;
  }
  return glyph;
}

bool CMAPTable::GetCodesForGlyph(std::uint16_t glyph, std::vector<std::uint32_t>& codes) const {
  const CMAPSubtable* current = Current();
  if (current != nullptr) {
    auto found = current->glyphToCodes.find(glyph);
    if (found != current->glyphToCodes.end()) codes = found->second;
  }
  if (codes.empty()) {
    for (const CMAPSubtable& s : subtables_) {
      if (&s == current) continue;
      auto found = s.glyphToCodes.find(glyph);
      if (found != s.glyphToCodes.end()) codes = found->second;
    }
  }
  return !codes.empty();
}

void CMAPTable::MergeSubtable(std::int32_t target, std::int32_t source) {
  std::int32_t count = std::int32_t(subtables_.size());
  if (target < 0 || source < 0 || target >= count || source >= count) return;
  CMAPSubtable& to = subtables_[target];
  const CMAPSubtable& from = subtables_[source];
  if (to.platformID == from.platformID || to.encodingID == from.encodingID) return;
  std::int32_t fromSlot = EncodingSlotOfPlatform(from.platformID, from.encodingID);
  std::int32_t toSlot = EncodingSlotOfPlatform(to.platformID, to.encodingID);
  std::vector<std::uint32_t> sourceCodes = from.codes;
  for (std::uint32_t code : sourceCodes) {
    std::uint16_t glyph = from.codeToGlyph.at(code);
    std::int32_t recoded = RecodeChar(fromSlot, toSlot, std::int32_t(code));
    if (recoded < 0) continue;
    if (to.codeToGlyph.count(std::uint32_t(recoded)) != 0) continue;  // already mapped
    to.AddMapping(glyph, std::uint32_t(recoded));
  }
  std::sort(to.codes.begin(), to.codes.end());
}

std::uint32_t CMAPTable::GetMappingCount() const {
  const CMAPSubtable* current = Current();
  return current != nullptr ? current->mappingCount : 0;
}

std::uint32_t CMAPTable::GetCodeCount() const {
  const CMAPSubtable* current = Current();
  return current != nullptr ? std::uint32_t(current->codes.size()) : 0;
}

}  // namespace otf
