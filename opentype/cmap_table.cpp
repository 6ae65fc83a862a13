#include "opentype/cmap_table.h"

#include <algorithm>
#include <set>
#include <utility>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "opentype/encoding_service.h"
#include "sfnt/cmap_format4.h"

namespace otf {

namespace {

// Format 4 can map each 16-bit code once; more codes than that mean overlapping segments.
constexpr std::uint32_t kMaxFormat4Codes = 0x10000;
// Codes one format-12 subtable may map in all: the Unicode code space.
constexpr std::uint64_t kMaxFormat12Codes = 0x110000;
constexpr std::uint32_t kMaxFormat4Length = 0xFFFF;
constexpr std::uint32_t kMaxGlyph = 0xFFFF;
// Codes the whole table may map, in all its subtables: a floor that holds two full 16-bit
// subtables, and more in proportion to the table's bytes.
constexpr std::uint64_t kMappingFloor = 0x20000;
constexpr std::uint64_t kMappingsPerByte = 64;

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

bool CMAPSubtable::Read(bytes::Reader& r) {
  mappingCount = 0;
  std::uint16_t format = r.U16();
  std::uint16_t second = r.U16();
  std::uint32_t length = second;
  std::size_t header = 6;
  if (second != 0) {
    r.U16();  // language
  } else {
    length = r.U32();
    r.U32();  // language
    header = 12;
  }
  if (!r.ok()) return false;
  std::uint32_t body = length >= header ? std::uint32_t(length - header) : 0;
  switch (format) {
    case 0: return ReadFormat0(r);
    case 4: return ReadFormat4(r);
    case 6: return ReadFormat6(r, body);
    case 12: return ReadFormat12(r);
    default: return false;  // formats 2, 8, 10, 14 and any other are not read
  }
}

bool CMAPSubtable::ReadFormat0(bytes::Reader& r) {
  std::span<const std::uint8_t> glyphs = r.View(256);
  if (!r.ok() || mappingBudget < 256) return false;
  for (std::uint32_t code = 0; code < 256; ++code) AddMapping(glyphs[code], code);
  mappingCount = 256;
  return true;
}

bool CMAPSubtable::ReadFormat4(bytes::Reader& r) {
  std::uint16_t segCountX2 = r.U16();
  r.Skip(6);  // searchRange, entrySelector, rangeShift
  std::uint16_t segCount = segCountX2 / 2;
  if (!r.ok() || !r.CanRead(std::uint64_t(segCount) * 4 + 1, 2)) return false;
  // The four arrays, each read through its own view; idRangeOffset entries address glyph
  // ids relative to their own position, which must stay inside the table.
  const std::size_t base = r.pos();
  auto at = [&](std::size_t array, std::uint16_t i) {
    return bytes::LoadU16(r.data() + base + array + 2 * std::size_t(i));
  };
  const std::size_t endCodes = 0;
  const std::size_t startCodes = 2 * std::size_t(segCount) + 2;
  const std::size_t deltas = startCodes + 2 * std::size_t(segCount);
  const std::size_t rangeOffsets = deltas + 2 * std::size_t(segCount);
  std::uint32_t total = 0;
  for (std::uint16_t i = 0; i < segCount; ++i) {
    std::uint32_t start = at(startCodes, i);
    std::uint32_t end = at(endCodes, i);
    std::uint16_t delta = at(deltas, i);
    std::uint16_t rangeOffset = at(rangeOffsets, i);
    if (start == 0xFFFF && end == 0xFFFF) break;
    if (start > end) continue;
    total += end - start + 1;
    if (total > kMaxFormat4Codes || total > mappingBudget) return false;
    const std::size_t entry = base + rangeOffsets + 2 * std::size_t(i);
    for (std::uint32_t code = start; code <= end; ++code) {
      std::uint16_t glyph;
      if (rangeOffset == 0) {
        glyph = std::uint16_t(code + delta);
      } else {
        std::uint64_t at = entry + rangeOffset + 2 * std::uint64_t(code - start);
        if (!r.Contains(at, 2)) continue;  // a glyph id outside the table: no mapping
        glyph = bytes::LoadU16(r.data() + at);
        if (glyph != 0) glyph = std::uint16_t(glyph + delta);
      }
      AddMapping(glyph, code);
      ++mappingCount;
    }
  }
  return true;
}

bool CMAPSubtable::ReadFormat6(bytes::Reader& r, std::uint32_t bodyLength) {
  const std::size_t begin = r.pos();
  std::uint16_t firstCode = r.U16();
  std::uint16_t count = r.U16();
  if (!r.ok() || !r.CanRead(count, 2) || count > mappingBudget) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t glyph = r.U16();
    if (glyph != 0) AddMapping(glyph, firstCode + i);
  }
  mappingCount = count;
  return r.pos() - begin == bodyLength;
}

bool CMAPSubtable::ReadFormat12(bytes::Reader& r) {
  std::uint32_t groups = r.U32();
  if (!r.ok() || !r.CanRead(groups, 12)) return false;
  std::uint64_t claimed = 0;  // codes the groups claim: more than Unicode has is refused
  std::uint64_t total = 0;    // codes they map
  const std::size_t first = r.pos();
  // A group maps its codes to consecutive glyph ids, so it maps no code past glyph 0xFFFF:
  // each group maps at most 65,536 codes, whatever range it claims.
  auto lastMapped = [](std::uint32_t start, std::uint32_t end, std::uint32_t glyph) {
    if (glyph > kMaxGlyph) return std::int64_t(start) - 1;
    return std::int64_t(std::min<std::uint64_t>(end, std::uint64_t(start) + (kMaxGlyph - glyph)));
  };
  // Checks every group before mapping any, so that a refused subtable stays empty.
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t start = r.U32();
    std::uint32_t end = r.U32();
    std::uint32_t glyph = r.U32();
    if (start > end) return false;
    claimed += std::uint64_t(end) - start + 1;
    total += std::uint64_t(lastMapped(start, end, glyph) - std::int64_t(start) + 1);
    if (claimed > kMaxFormat12Codes || total > mappingBudget) return false;
  }
  r.Seek(first);
  for (std::uint32_t g = 0; g < groups; ++g) {
    std::uint32_t start = r.U32();
    std::uint32_t end = r.U32();
    std::uint32_t glyph = r.U32();
    const std::int64_t last = lastMapped(start, end, glyph);
    for (std::int64_t code = start; code <= last; ++code) {
      AddMapping(std::uint16_t(glyph + (code - start)), std::uint32_t(code));
    }
  }
  return r.ok();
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
  // its run. Codes above U+FFFF cannot be expressed in this format and are left out.
  std::vector<Segment> segments;
  for (std::uint32_t code : codes) {
    if (code > 0xFFFF) break;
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
  bytes::Reader r(table);
  version_ = r.U16();
  numTables_ = r.U16();
  if (!r.ok() || !r.CanRead(numTables_, 8)) {
    numTables_ = 0;
    return true;
  }
  subtables_.clear();
  std::vector<std::uint32_t> offsets;
  for (std::uint16_t i = 0; i < numTables_; ++i) {
    std::uint16_t platform = r.U16();
    std::uint16_t encoding = r.U16();
    offsets.push_back(r.U32());
    subtables_.emplace_back(platform, encoding);
    subtables_.back().offset = offsets.back();
  }
  // Records often share a subtable: each offset is read once, and what it maps is copied to
  // the other records. Every code mapped, read or copied, is charged to one budget.
  std::uint64_t budget = kMappingFloor + kMappingsPerByte * table.size();
  struct Parsed {
    std::int32_t index;                          // the subtable it was read into
    bool ok;
  };
  std::map<std::uint32_t, Parsed> readAt;
  std::set<std::pair<std::uint32_t, std::int32_t>> applied;  // (offset, subtable index)
  for (std::uint16_t i = 0; i < numTables_; ++i) {
    std::int32_t index = FindSubtable(subtables_[i].platformID, subtables_[i].encodingID);
    // FindSubtable treats 0xFFFF as a wildcard; a record with such an ID reads into itself.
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
    bytes::Reader body = r.SubFrom(offsets[i]);
    if (!r.ok()) {
      r = bytes::Reader(table);  // an offset outside the table spoils only its own record
      readAt[offsets[i]] = {index, false};
      continue;
    }
    // A subtable that fails leaves the one it would have filled as it was.
    CMAPSubtable attempt(target.platformID, target.encodingID);
    attempt.glyphToCodes = target.glyphToCodes;
    attempt.codeToGlyph = target.codeToGlyph;
    attempt.codes = target.codes;
    attempt.offset = target.offset;
    attempt.mappingBudget = budget;
    const std::size_t before = attempt.codes.size();
    const bool ok = attempt.Read(body);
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
