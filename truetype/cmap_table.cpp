#include "truetype/cmap_table.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/registries.h"
#include "truetype/sfnt_file.h"

namespace truetype {
namespace {

// Code-map cells (16-bit glyph slots) the subtables of one table may hold in all: eight full
// 16-bit maps, and more in the same proportion to the table's bytes as the codes it may map.
constexpr uint64_t kMapCellFloor = 8 * 65536;
constexpr uint64_t kMapCellsPerByte = 64;
constexpr uint32_t kCodeCount = 65536;
constexpr uint32_t kFormat0Size = 256;

bool HasCodeMap(uint16_t format) { return format == 0 || format == 2 || format == 4 || format == 6; }

// The full-Unicode encoding of a 16-bit Unicode one: (3, 1) → (3, 10), (0, 3) → (0, 4).
std::optional<uint16_t> WideUnicodeEncoding(uint16_t platform, uint16_t encoding) {
  if (platform == 3 && encoding == 1) return uint16_t{10};
  if (platform == 0 && encoding == 3) return uint16_t{4};
  return std::nullopt;
}

// The code-map cells the model holds for a decoded subtable.
uint64_t CellsHeld(const sfnt::CmapSubtable& decoded) {
  if (decoded.format == 0) return kFormat0Size;
  if (HasCodeMap(decoded.format)) return kCodeCount;
  if (decoded.format == 12) return 3 * uint64_t(decoded.runs.size());
  return decoded.bytes.size() / 2;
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
  return CloneTable(*this);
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
  return AddSubtable(platform, encoding, format);
}

TTcmapSubtable* cmapTABLE::AddSubtable(uint16_t platform, uint16_t encoding, uint16_t format) {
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
  std::vector<sfnt::CmapEncodingRecord> records;
  if (!sfnt::ReadCmapRecords(bytes, version, records)) {
    error_ = kTTReadFailure;
    return 0;
  }
  // Records often share a subtable: each offset is read once and its other records are
  // added to it. Each subtable read holds a code map, so their number is bounded in
  // proportion to the table's bytes, and so are the codes they map; the records past those
  // bounds are dropped as damage.
  std::map<uint32_t, TTcmapSubtable*> readAt;
  // The subtable of each encoding pair so far, looked up here rather than by walking every
  // subtable's records for each of up to 65,535 records.
  std::map<std::pair<uint16_t, uint16_t>, TTcmapSubtable*> ofEncoding;
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i)
    for (int32_t j = 0; TTcmapTable* e = s->GetEncodingRecord(j); ++j)
      ofEncoding.emplace(std::pair(e->platformId, e->encodingId), s);
  auto subtableOf = [&](uint16_t platform, uint16_t encoding) -> TTcmapSubtable* {
    auto found = ofEncoding.find({platform, encoding});
    return found == ofEncoding.end() ? nullptr : found->second;
  };
  uint64_t mapBudget = kMapCellFloor + kMapCellsPerByte * bytes.size();
  uint64_t codeBudget = sfnt::CmapMappingBudget(bytes.size());
  bool dropped = false;
  for (const sfnt::CmapEncodingRecord& record : records) {
    const uint16_t platform = record.platformId, encoding = record.encodingId;
    if (auto shared = readAt.find(record.offset); shared != readAt.end()) {
      if (!subtableOf(platform, encoding)) {
        shared->second->AddEncodingRecord(platform, encoding);
        ofEncoding[{platform, encoding}] = shared->second;
      }
      continue;
    }
    sfnt::CmapSubtable decoded;
    const sfnt::CmapDecode result = sfnt::DecodeCmapSubtable(bytes, record.offset, decoded);
    if (result == sfnt::CmapDecode::kTruncated) {
      error_ = kTTReadFailure;
      return 0;
    }
    const bool overBudget = decoded.codeCount > codeBudget;
    if (result == sfnt::CmapDecode::kRefused || overBudget) {
      decoded.runs.clear();
      decoded.codeCount = 0;
      dropped = true;
    }
    // The budget is checked before the subtable's code map is allocated.
    TTcmapSubtable* sub = subtableOf(platform, encoding);
    const uint64_t cells = CellsHeld(decoded);
    if (!sub && (cells > mapBudget || overBudget)) {
      dropped = true;
      continue;
    }
    const bool fresh = sub == nullptr;
    if (fresh) {
      if (!(sub = AddSubtable(platform, encoding, decoded.format))) return 0;
      ofEncoding[{platform, encoding}] = sub;
    }
    sub->offset = record.offset;
    FillSubtable(bytes, decoded, *sub, fresh);
    mapBudget -= std::min(mapBudget, cells);
    codeBudget -= std::min(codeBudget, decoded.codeCount);
    readAt[record.offset] = sub;
  }
  if (dropped) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageCmapRanges);
  }
  // Reading changes nothing: the table and its subtables are as read.
  state_ = kTTRead;
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i) s->SetState(kTTRead);
  return 1;
}

void cmapTABLE::FillSubtable(std::span<const uint8_t> table, const sfnt::CmapSubtable& decoded,
                             TTcmapSubtable& sub, bool fresh) {
  bool damaged = decoded.damaged;
  if (!fresh) sub.SetFormat(decoded.format);
  sub.length = static_cast<uint16_t>(decoded.length);
  sub.language = static_cast<uint16_t>(decoded.language);
  if (!decoded.bytes.empty()) sub.rawBytes.assign(decoded.bytes.begin(), decoded.bytes.end());
  for (const sfnt::CmapRun& run : decoded.runs) {
    if (decoded.format == 12) {
      sub.groups.push_back({run.firstCode, run.lastCode, run.base});
      continue;
    }
    for (uint32_t code = run.firstCode; code <= run.lastCode && code < sub.map.size(); ++code) {
      // An array entry outside the table is damage and reads as unmapped.
      uint32_t glyph = 0;
      if (!sfnt::CmapRunGlyph(table, run, code, glyph)) damaged = true;
      sub.map[code] = static_cast<uint16_t>(glyph);
      // Only lead bytes that map something are written back.
      if (decoded.format == 2 && glyph) sub.leadByteFlags[code >> 8] = 1;
    }
  }
  if (damaged) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageCmapRanges);
  }
}

bool cmapTABLE::WriteSubtable(bytes::Writer& w, TTcmapSubtable& sub, uint16_t alignment) {
  const size_t start = w.size();
  sub.offset = static_cast<uint32_t>(start);
  if (!sub.rawBytes.empty()) {
    w.Bytes(sub.rawBytes.data(), sub.rawBytes.size());
    w.PadTo(alignment);
    return true;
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
      w.U16(4), w.U16(0), w.U16(sub.language);
      WriteFormat4Body(w, sub.map);
      break;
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

void cmapTABLE::WidenOverfullFormat4() {
  for (int32_t i = 0; TTcmapSubtable* sub = GetSubtable(i); ++i) {
    if (sub->format != 4 || !sub->rawBytes.empty()) continue;
    bytes::Writer body;
    WriteFormat4Body(body, sub->map);
    if (body.size() + 6 <= 0xFFFF) continue;
    sub->BuildGroupsFromMap();
    std::vector<CmapGroup> groups = std::move(sub->groups);
    sub->SetFormat(12);
    sub->groups = std::move(groups);
    // Format 12 belongs under the full-Unicode encodings: a 16-bit record moves to its wide
    // twin, or leaves when the twin is already taken.
    for (int32_t j = sub->GetChildCount() - 1; j >= 0; --j) {
      TTcmapTable* record = sub->GetEncodingRecord(j);
      if (!record) continue;
      const auto wide = WideUnicodeEncoding(record->platformId, record->encodingId);
      if (!wide) continue;
      if (FindSubtable(record->platformId, *wide)) {
        delete sub->DetachChild(j);
        continue;
      }
      record->encodingId = *wide;
      record->registryRow = FindCmapEncoding(record->platformId, *wide);
    }
    state_ = kTTChanged;
  }
}

int32_t cmapTABLE::Save() {
  if (!BeginSave()) return 0;
  WidenOverfullFormat4();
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
  // Subtables whose bytes come out alike are written once and share that offset: a map that
  // copies another one (the Unicode platform's copy of the Windows map) takes no room of its own.
  struct Written {
    size_t offset, length;
  };
  std::vector<Written> written;
  for (int32_t i = 0; TTcmapSubtable* s = GetSubtable(i); ++i) {
    bytes::Writer body;
    if (!WriteSubtable(body, *s, 1)) return 0;
    const std::vector<uint8_t>& b = body.bytes();
    const auto same = std::find_if(written.begin(), written.end(), [&](const Written& earlier) {
      return earlier.length == b.size() && std::equal(b.begin(), b.end(), w.bytes().begin() + earlier.offset);
    });
    if (same != written.end()) {
      s->offset = static_cast<uint32_t>(same->offset);
      continue;
    }
    s->offset = static_cast<uint32_t>(w.size());
    written.push_back({w.size(), b.size()});
    w.Bytes(b);
    w.PadTo(alignment);
  }
  for (size_t i = 0; i < records.size(); ++i) w.SetU32At(directory + 8 * i + 4, records[i].subtable->offset);
  if (!w.ok()) {
    error_ = kTTInvalid;
    return 0;
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

}  // namespace truetype
