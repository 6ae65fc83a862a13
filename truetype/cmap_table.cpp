#include "truetype/cmap_table.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/registries.h"
#include "truetype/sfnt_file.h"

namespace truetype {
namespace {

// Code-map cells (16-bit glyph slots) the subtables of one table may hold in all: eight full
// 16-bit maps, and more in proportion to the table's bytes.
constexpr uint64_t kMapCellFloor = 8 * 65536;
constexpr uint64_t kMapCellsPerByte = 512;
constexpr uint32_t kCodeCount = 65536;
constexpr uint32_t kFormat0Size = 256;
constexpr uint32_t kLastUnicode = 0x10FFFF;

bool HasCodeMap(uint16_t format) { return format == 0 || format == 2 || format == 4 || format == 6; }

// The length of a subtable of a format this library keeps as bytes: formats 8 and above
// (except 14) store a 32-bit length after a reserved word, 14 right after the format.
bool RawSubtableLength(bytes::Reader r, uint16_t format, uint32_t* length) {
  r.U16();
  if (format < 8) *length = r.U16();
  else if (format == 14) *length = r.U32();
  else r.U16(), *length = r.U32();
  return r.ok();
}

}  // namespace

TTcmapTable::TTcmapTable(uint16_t platform, uint16_t encoding)
    : registryRow(FindCmapEncoding(platform, encoding)), platformId(platform), encodingId(encoding) {}

TTObject* TTcmapTable::Clone() const {
  auto* copy = new (std::nothrow) TTcmapTable(platformId, encodingId);
  if (copy) copy->Assign(*this), copy->SetParent(parent_);
  return copy;
}

void TTcmapTable::Assign(const TTObject& other) {
  TTObject::Assign(other);
  if (const auto* o = dynamic_cast<const TTcmapTable*>(&other)) {
    registryRow = o->registryRow, platformId = o->platformId, encodingId = o->encodingId;
    value = o->value;
  }
}

TTcmapSubtable::TTcmapSubtable(uint16_t f) { SetFormat(f); }

TTObject* TTcmapSubtable::Clone() const {
  auto* copy = new (std::nothrow) TTcmapSubtable(format);
  if (copy) copy->Assign(*this), copy->SetParent(parent_);
  return copy;
}

void TTcmapSubtable::Assign(const TTObject& other) {
  TTObject::Assign(other);  // clones the encoding records
  if (const auto* o = dynamic_cast<const TTcmapSubtable*>(&other)) {
    format = o->format, length = o->length, language = o->language, offset = o->offset;
    map = o->map;
    groups = o->groups;
    leadByteFlags = o->leadByteFlags;
    rawBytes = o->rawBytes;
  }
}

void TTcmapSubtable::SetFormat(uint16_t f) {
  format = f;
  map.clear();
  groups.clear();
  rawBytes.clear();
  if (f == 0) map.assign(kFormat0Size, 0);
  else if (HasCodeMap(f)) map.assign(kCodeCount, 0);
  if (f == 2) leadByteFlags.fill(0);
}

uint16_t& TTcmapSubtable::GetGlyphSlot(uint32_t code) {
  if (format == 12 || code >= map.size()) {
    scratch_ = 0;
    return scratch_;
  }
  return map[code];
}

uint32_t TTcmapSubtable::Lookup(uint32_t code) const {
  if (format != 12) return code < map.size() ? map[code] : 0;
  for (const CmapGroup& g : groups)
    if (code >= g.startCharCode && code <= g.endCharCode) return g.startGlyphID + (code - g.startCharCode);
  return 0;
}

void TTcmapSubtable::RenumberGlyphs(int32_t first, int32_t last) {
  const auto lo = static_cast<uint32_t>(first), hi = static_cast<uint32_t>(last);
  const uint32_t removed = hi - lo + 1;
  if (format != 12) {
    for (uint16_t& g : map) {
      if (g < lo) continue;
      g = g <= hi ? 0 : static_cast<uint16_t>(g - removed);
    }
    return;
  }
  // A group maps a run of codes onto a run of glyphs: the part below the removed glyphs stays,
  // the part inside goes, the part above moves down.
  std::vector<CmapGroup> kept;
  for (const CmapGroup& g : groups) {
    if (g.endCharCode < g.startCharCode) continue;
    const uint64_t gEnd = uint64_t(g.startGlyphID) + (g.endCharCode - g.startCharCode);
    auto piece = [&](uint64_t fromGlyph, uint64_t toGlyph, int64_t shift) {
      if (fromGlyph > toGlyph) return;
      kept.push_back({static_cast<uint32_t>(g.startCharCode + (fromGlyph - g.startGlyphID)),
                      static_cast<uint32_t>(g.startCharCode + (toGlyph - g.startGlyphID)),
                      static_cast<uint32_t>(int64_t(fromGlyph) + shift)});
    };
    piece(g.startGlyphID, std::min<uint64_t>(gEnd, lo == 0 ? 0 : lo - 1), 0);
    if (lo == 0 && g.startGlyphID == 0) kept.pop_back();  // glyph 0 is never removed
    piece(std::max<uint64_t>(g.startGlyphID, uint64_t(hi) + 1), gEnd, -int64_t(removed));
  }
  groups = std::move(kept);
}

bool TTcmapSubtable::IsEmpty() const {
  if (!rawBytes.empty()) return false;
  if (format == 12) return groups.empty();
  return std::all_of(map.begin(), map.end(), [](uint16_t g) { return g == 0; });
}

TTcmapTable* TTcmapSubtable::AddEncodingRecord(uint16_t platform, uint16_t encoding) {
  auto* record = new (std::nothrow) TTcmapTable(platform, encoding);
  if (!record) return nullptr;
  AddChild(record);
  state_ = kTTChanged;
  return record;
}

bool TTcmapSubtable::HasEncoding(uint16_t platform, uint16_t encoding) const {
  for (int32_t i = 0; const TTcmapTable* r = GetEncodingRecord(i); ++i)
    if (r->platformId == platform && r->encodingId == encoding) return true;
  return false;
}

void TTcmapSubtable::BuildGroupsFromMap() {
  std::vector<CmapGroup> built;
  for (uint32_t c = 0; c < map.size(); ++c) {
    if (map[c] == 0) continue;
    if (!built.empty() && built.back().endCharCode + 1 == c &&
        built.back().startGlyphID + (c - built.back().startCharCode) == map[c]) {
      built.back().endCharCode = c;
    } else {
      built.push_back({c, c, map[c]});
    }
  }
  groups = std::move(built);
}

cmapTABLE::cmapTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("cmap"), parent, length, checksum, offset) {}

TTObject* cmapTABLE::Clone() const {
  auto* copy = new (std::nothrow) cmapTABLE(parent_);
  if (copy) copy->Assign(*this);
  return copy;
}

void cmapTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);  // deep-copies the subtables with their records
  if (const auto* o = dynamic_cast<const cmapTABLE*>(&other)) version = o->version;
}

void cmapTABLE::Reset() {
  TTF_TABLE::Reset();
  DeleteChildren();
  version = 0;
}

TTcmapSubtable* cmapTABLE::FindSubtable(uint16_t platform, uint16_t encoding) const {
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i)
    if (s->HasEncoding(platform, encoding)) return s;
  return nullptr;
}

TTcmapSubtable* cmapTABLE::GetOrAddSubtable(uint16_t platform, uint16_t encoding, uint16_t format) {
  if (TTcmapSubtable* s = FindSubtable(platform, encoding)) return s->format == format ? s : nullptr;
  auto* s = new (std::nothrow) TTcmapSubtable(format);
  if (!s) {
    error_ = kTTOutOfMemory;
    return nullptr;
  }
  AddChild(s);
  s->AddEncodingRecord(platform, encoding);
  state_ = kTTChanged;
  return s;
}

TTcmapSubtable* cmapTABLE::GetOrAddDefaultSubtable(uint16_t platform, uint16_t encoding) {
  if (TTcmapSubtable* s = FindSubtable(platform, encoding)) return s;
  const CmapEncodingEntry* e = GetCmapEncodingEntry(FindCmapEncoding(platform, encoding));
  return GetOrAddSubtable(platform, encoding, e ? e->defaultFormat : 6);
}

TTcmapSubtable* cmapTABLE::ShareSubtable(uint16_t newPlatform, uint16_t newEncoding,
                                         uint16_t platform, uint16_t encoding) {
  TTcmapSubtable* s = FindSubtable(platform, encoding);
  if (!s) return nullptr;
  s->AddEncodingRecord(newPlatform, newEncoding);
  state_ = kTTChanged;
  return s;
}

uint16_t& cmapTABLE::GetGlyphSlot(uint32_t code, uint16_t platform, uint16_t encoding) {
  if (TTcmapSubtable* s = FindSubtable(platform, encoding)) return s->GetGlyphSlot(code);
  scratch_ = 0;
  return scratch_;
}

void cmapTABLE::BuildMacRomanSubtable(uint16_t platform, uint16_t encoding, const uint32_t codes[256]) {
  TTcmapSubtable* mac = GetOrAddSubtable(1, 0, 0);
  TTcmapSubtable* source = FindSubtable(platform, encoding);
  if (!mac || !source) return;
  for (uint32_t i = 0; i < kFormat0Size; ++i) mac->map[i] = static_cast<uint16_t>(source->Lookup(codes[i]));
  state_ = kTTChanged;
}

void cmapTABLE::CopyToMacRomanSubtable(uint16_t platform, uint16_t encoding) {
  TTcmapSubtable* mac = GetOrAddSubtable(1, 0, 0);
  TTcmapSubtable* source = FindSubtable(platform, encoding);
  if (!mac || !source) return;
  for (uint32_t i = 0; i < kFormat0Size; ++i) mac->map[i] = static_cast<uint16_t>(source->Lookup(i));
  state_ = kTTChanged;
}

void cmapTABLE::RemoveGlyphs(int32_t first, int32_t last) {
  state_ = kTTChanged;
  for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
    TTcmapSubtable* s = GetSubtable(i);
    if (!s) continue;
    s->RenumberGlyphs(first, last);
    if (s->IsEmpty()) RemoveSubtable(i);
  }
}

void cmapTABLE::RemoveSubtable(int32_t index) {
  if (index < 0 || index >= GetChildCount()) return;
  delete DetachChild(index);
  state_ = kTTChanged;
}

int32_t cmapTABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U16();
  const uint16_t numTables = r.U16();
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return 0;
  }
  // Records often share a subtable: each offset is read once and its other records are
  // added to it. Each subtable read holds a code map, so their number is bounded in
  // proportion to the table's bytes; the records past that bound are dropped as damage.
  std::map<uint32_t, TTcmapSubtable*> readAt;
  uint64_t mapBudget = kMapCellFloor + kMapCellsPerByte * bytes.size();
  bool dropped = false;
  for (uint32_t i = 0; i < numTables; ++i) {
    const uint16_t platform = r.U16(), encoding = r.U16();
    const uint32_t subOffset = r.U32();
    if (!r.ok()) {
      error_ = kTTReadFailure;
      return 0;
    }
    if (auto shared = readAt.find(subOffset); shared != readAt.end()) {
      if (!FindSubtable(platform, encoding)) shared->second->AddEncodingRecord(platform, encoding);
      continue;
    }
    const bool known = FindSubtable(platform, encoding) != nullptr;
    TTcmapSubtable* sub = GetOrAddDefaultSubtable(platform, encoding);
    if (!sub) return 0;
    sub->offset = subOffset;
    if (!ReadSubtable(r, *sub, subOffset)) return 0;
    const uint64_t cells = sub->map.size() + 3 * uint64_t(sub->groups.size()) + sub->rawBytes.size() / 2;
    if (cells > mapBudget && !known) {
      RemoveSubtable(GetChildCount() - 1);
      dropped = true;
      continue;
    }
    mapBudget -= std::min(mapBudget, cells);
    readAt[subOffset] = sub;
  }
  if (dropped) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageCmapRanges);
  }
  // Reading changes nothing: the table and its subtables are as read.
  state_ = kTTRead;
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i) s->SetState(kTTRead);
  return 1;
}

bool cmapTABLE::ReadSubtable(bytes::Reader& table, TTcmapSubtable& sub, uint32_t subOffset) {
  bool damaged = false;
  auto fail = [&] {
    error_ = kTTReadFailure;
    return false;
  };
  bytes::Reader r = table.SubFrom(subOffset);
  const uint16_t format = r.U16();
  if (!r.ok()) return fail();
  sub.SetFormat(format);
  if (format < 8) sub.length = r.U16(), sub.language = r.U16();
  // Reads a glyph value at an absolute position of the cmap table; a position outside the
  // table is damage and reads as unmapped.
  auto glyphAt = [&](uint64_t position) -> uint16_t {
    if (!table.Contains(position, 2)) {
      damaged = true;
      return 0;
    }
    return bytes::LoadU16(table.data() + position);
  };
  switch (format) {
    case 0:
      if (!r.CanRead(kFormat0Size, 1)) return fail();
      for (uint32_t i = 0; i < kFormat0Size; ++i) sub.map[i] = r.U8();
      break;
    case 2: {
      // Each lead byte names its subheader by key / 8; key 0 marks a single-byte code, read
      // through subheader 0. Lead bytes may share a subheader.
      uint16_t keys[256];
      for (uint16_t& k : keys) k = r.U16();
      if (!r.ok()) return fail();
      const size_t subheaders = r.pos();
      for (uint32_t lead = 0; lead < 256; ++lead) {
        if (keys[lead] % 8) {
          damaged = true;
          continue;
        }
        bytes::Reader h = r.Sub(subheaders + keys[lead], 8);
        const uint16_t firstCode = h.U16(), entryCount = h.U16();
        const int16_t idDelta = h.I16();
        const uint16_t idRangeOffset = h.U16();
        if (!h.ok()) return fail();
        const uint64_t p = subOffset + subheaders + keys[lead] + 6;
        auto glyph = [&](uint32_t j) -> uint16_t {
          const uint16_t v = glyphAt(p + idRangeOffset + 2 * j);
          return v == 0 ? 0 : static_cast<uint16_t>(v + idDelta);
        };
        if (uint32_t(firstCode) + entryCount > 256) damaged = true;
        if (keys[lead] == 0) {
          if (lead >= firstCode && lead < uint32_t(firstCode) + entryCount) sub.map[lead] = glyph(lead - firstCode);
          if (sub.map[lead]) sub.leadByteFlags[0] = 1;
          continue;
        }
        const uint32_t count = std::min<uint32_t>(entryCount, firstCode < 256 ? 256 - firstCode : 0);
        for (uint32_t j = 0; j < count; ++j) {
          uint16_t& cell = sub.map[lead * 256 + firstCode + j];
          cell = glyph(j);
          // Only lead bytes that map something are written back.
          if (cell) sub.leadByteFlags[lead] = 1;
        }
      }
      break;
    }
    case 4: {
      const uint16_t segCount = r.U16() / 2;
      r.Skip(6);
      if (!r.CanRead(uint64_t(segCount) * 4 + 1, 2)) return fail();
      const size_t ends = r.pos(), starts = ends + 2 * segCount + 2, deltas = starts + 2 * segCount,
                   ranges = deltas + 2 * segCount;
      const uint8_t* base = r.data();
      for (uint32_t i = 0; i < segCount; ++i) {
        const uint16_t endCode = bytes::LoadU16(base + ends + 2 * i);
        if (endCode == 0xFFFF) break;
        const uint16_t startCode = bytes::LoadU16(base + starts + 2 * i);
        const uint16_t idDelta = bytes::LoadU16(base + deltas + 2 * i);
        const uint16_t idRangeOffset = bytes::LoadU16(base + ranges + 2 * i);
        if (idRangeOffset == 0xFFFF) continue;
        if (startCode > endCode) {
          damaged = true;
          continue;
        }
        const uint64_t field = subOffset + ranges + 2 * i;
        for (uint32_t code = startCode; code <= endCode; ++code) {
          if (idRangeOffset == 0) {
            sub.map[code] = static_cast<uint16_t>(code + idDelta);
          } else {
            const uint16_t v = glyphAt(field + idRangeOffset + 2 * (code - startCode));
            sub.map[code] = v == 0 ? 0 : static_cast<uint16_t>(v + idDelta);
          }
        }
      }
      break;
    }
    case 6: {
      const uint16_t firstCode = r.U16(), entryCount = r.U16();
      if (!r.CanRead(entryCount, 2)) return fail();
      for (uint32_t j = 0; j < entryCount; ++j) {
        const uint16_t v = r.U16();
        if (firstCode + j < kCodeCount) sub.map[firstCode + j] = v;
        else damaged = true;
      }
      break;
    }
    case 12: {
      r.U16();
      const uint32_t length = r.U32(), language = r.U32(), nGroups = r.U32();
      sub.length = static_cast<uint16_t>(length), sub.language = static_cast<uint16_t>(language);
      if (!r.CanRead(nGroups, 12)) return fail();
      sub.groups.reserve(nGroups);
      for (uint32_t j = 0; j < nGroups; ++j) {
        CmapGroup g{r.U32(), r.U32(), r.U32()};
        // Groups that run backwards or beyond Unicode map nothing anyone can type.
        if (g.startCharCode > g.endCharCode || g.endCharCode > kLastUnicode) {
          damaged = true;
          continue;
        }
        sub.groups.push_back(g);
      }
      break;
    }
    default: {
      uint32_t length = 0;
      if (!RawSubtableLength(table.SubFrom(subOffset), format, &length) || length < 4 ||
          !table.Contains(subOffset, length))
        return fail();
      const uint8_t* start = table.data() + subOffset;
      sub.rawBytes.assign(start, start + length);
      break;
    }
  }
  if (damaged) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageCmapRanges);
  }
  return true;
}

bool cmapTABLE::WriteSubtable(bytes::Writer& w, TTcmapSubtable& sub, uint16_t alignment) {
  const size_t start = w.size();
  sub.offset = static_cast<uint32_t>(start);
  if (!sub.rawBytes.empty()) {
    w.Bytes(sub.rawBytes.data(), sub.rawBytes.size());
    w.PadTo(alignment);
    return true;
  }
  if (sub.format == 4) {
    // A mapping too scattered for the 16-bit length and offsets of format 4 is written as
    // format 12 under the same encoding records.
    bytes::Writer body;
    WriteFormat4Body(body, sub.map);
    if (body.size() + 6 > 0xFFFF) {
      sub.BuildGroupsFromMap();
      std::vector<CmapGroup> groups = std::move(sub.groups);
      sub.SetFormat(12);
      sub.groups = std::move(groups);
    } else {
      w.U16(4), w.U16(0), w.U16(sub.language);
      w.Bytes(body.view());
    }
  }
  switch (sub.format) {
    case 0:
      w.U16(0), w.U16(0), w.U16(sub.language);
      for (uint32_t i = 0; i < kFormat0Size; ++i) w.U8(sub.map[i] > 255 ? 0 : sub.map[i]);
      break;
    case 2: {
      w.U16(2), w.U16(0), w.U16(sub.language);
      // Lead byte 0 always has the first subheader: key 0 marks the single-byte codes, so a
      // two-byte lead byte given key 0 would lose its codes.
      sub.leadByteFlags[0] = 1;
      std::vector<uint32_t> flagged;
      for (uint32_t b = 0; b < 256; ++b)
        if (sub.leadByteFlags[b]) flagged.push_back(b);
      const auto n = static_cast<uint32_t>(flagged.size());
      uint32_t k = 0;
      for (uint32_t b = 0; b < 256; ++b) w.U16(sub.leadByteFlags[b] ? 8 * k++ : 0);
      for (k = 0; k < n; ++k) w.U16(0), w.U16(256), w.U16(0), w.U16(512 * k + 8 * (n - k - 1) + 2);
      for (uint32_t b : flagged)
        for (uint32_t c = 0; c < 256; ++c) {
          const uint16_t g = sub.map[b * 256 + c];
          w.U16(g == 0xFFFF ? 0 : g);
        }
      break;
    }
    case 4:
      break;  // written above
    case 6: {
      w.U16(6), w.U16(0), w.U16(sub.language);
      uint32_t firstCode = 0xFFFF;
      for (uint32_t c = 0; c < kCodeCount; ++c)
        if (sub.map[c]) {
          firstCode = c;
          break;
        }
      uint32_t last = firstCode;
      for (uint32_t c = kCodeCount - 1; c > firstCode; --c)
        if (sub.map[c]) {
          last = c;
          break;
        }
      w.U16(firstCode), w.U16(last - firstCode + 1);
      for (uint32_t c = firstCode; c <= last; ++c) w.U16(sub.map[c]);
      break;
    }
    case 12:
      w.U16(12), w.U16(0), w.U32(0), w.U32(sub.language), w.U32(sub.groups.size());
      for (const CmapGroup& g : sub.groups) w.U32(g.startCharCode), w.U32(g.endCharCode), w.U32(g.startGlyphID);
      break;
    default:
      w.U16(sub.format), w.U16(0), w.U16(sub.language);
      break;
  }
  const size_t length = w.size() - start;
  if (sub.format == 12) {
    w.SetU32At(start + 4, length);
  } else if (length > 0xFFFF) {
    error_ = kTTInvalid;  // a 16-bit length would wrap: the subtable cannot be written
    return false;
  } else {
    w.SetU16At(start + 2, length);
  }
  sub.length = static_cast<uint16_t>(length);
  w.PadTo(alignment);
  return true;
}

int32_t cmapTABLE::Save() {
  if (!BeginSave()) return 0;
  const TTF* font = Font();
  const uint16_t alignment = font ? font->GetSubtableAlignment() : 4;
  struct Record {
    TTcmapTable* record;
    TTcmapSubtable* subtable;
  };
  std::vector<Record> records;
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i)
    for (int32_t j = 0; TTcmapTable* e = s->GetEncodingRecord(j); ++j) records.push_back({e, s});
  // Readers look records up by binary search: they go in (platform, encoding) order.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::pair(a.record->platformId, a.record->encodingId) <
           std::pair(b.record->platformId, b.record->encodingId);
  });
  if (records.size() > 0xFFFF) {
    error_ = kTTInvalid;
    return 0;
  }
  bytes::Writer w;
  w.U16(version);
  w.U16(records.size());
  const size_t directory = w.size();
  for (const Record& r : records) w.U16(r.record->platformId), w.U16(r.record->encodingId), w.U32(0);
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i)
    if (!WriteSubtable(w, *s, alignment)) return 0;
  for (size_t i = 0; i < records.size(); ++i) w.SetU32At(directory + 8 * i + 4, records[i].subtable->offset);
  if (!w.ok()) {
    error_ = kTTInvalid;
    return 0;
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

}  // namespace truetype
