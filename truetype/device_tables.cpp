#include "truetype/device_tables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

constexpr uint16_t kMaxHdmxVersion = 256;
constexpr int32_t kMaxHdmxRecords = 2048;
constexpr uint32_t kSmallHdmxRecord = 65;
constexpr uint32_t kPcltSize = 54;

int32_t GlyphCountOf(const TTF_TABLE& table) {
  const TTF* font = table.Font();
  return font ? font->GetGlyphCount() : 0;
}

}  // namespace

// LTSH

ltshTABLE::ltshTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("LTSH"), parent, length, checksum, offset) {}

TTObject* ltshTABLE::Clone() const { return CloneTable(*this); }

void ltshTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const ltshTABLE*>(&other)) version = o->version;
}

void ltshTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0;
}

int32_t ltshTABLE::Load() {
  std::vector<uint8_t> bytes;
  if (!BeginLoad() || !ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U16();
  const int32_t n = std::clamp<int32_t>(r.U16(), 0, GlyphCountOf(*this));
  if (!r.CanRead(n, 1)) {
    error_ = kTTReadFailure;
    return 0;
  }
  const TTF* font = Font();
  for (int32_t i = 0; i < GlyphCountOf(*this); ++i) font->GetGlyph(i)->linearThreshold = i < n ? r.U8() : 1;
  return 1;
}

int32_t ltshTABLE::Save() {
  if (!BeginSave()) return 0;
  const TTF* font = Font();
  if (!font || !font->GetGlyf()) return 1;
  const int32_t count = font->GetGlyphCount();
  bytes::Writer w;
  w.U16(version);
  w.U16(static_cast<uint16_t>(count));
  for (int32_t i = 0; i < count; ++i) w.U8(font->GetGlyph(i)->linearThreshold);
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

// VDMX

vdmxTABLE::vdmxTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("VDMX"), parent, length, checksum, offset) {}

TTObject* vdmxTABLE::Clone() const { return CloneTable(*this); }

void vdmxTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const vdmxTABLE*>(&other))
    version = o->version, ratios = o->ratios, groups = o->groups;
}

void vdmxTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0;
  ratios.clear();
  groups.clear();
}

int32_t vdmxTABLE::Load() {
  std::vector<uint8_t> bytes;
  if (!BeginLoad() || !ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U16();
  const uint16_t numRecs = r.U16(), numRatios = r.U16();
  if (!r.CanRead(numRatios, 6)) {
    error_ = kTTReadFailure;
    return 0;
  }
  ratios.assign(numRatios, VdmxRatio{});
  for (VdmxRatio& q : ratios) q.bCharSet = r.U8(), q.xRatio = r.U8(), q.yStartRatio = r.U8(), q.yEndRatio = r.U8();
  for (VdmxRatio& q : ratios) q.offset = r.U16();
  groups.clear();
  for (uint16_t k = 0; k < numRecs; ++k) {
    for (VdmxRatio& q : ratios)
      if (q.offset == r.pos()) q.groupIndex = static_cast<int16_t>(k);
    VdmxGroup g;
    const uint16_t recs = r.U16();
    g.startsz = r.U8(), g.endsz = r.U8();
    if (!r.CanRead(recs, 6)) {
      error_ = kTTReadFailure;
      return 0;
    }
    g.entries.resize(recs);
    for (VdmxEntry& e : g.entries) e.yPelHeight = r.U16(), e.yMax = r.I16(), e.yMin = r.I16();
    groups.push_back(std::move(g));
  }
  // A ratio whose offset leads to no group is dropped; the last ratio takes its place.
  for (size_t i = 0; i < ratios.size();) {
    if (ratios[i].groupIndex >= 0) {
      ++i;
      continue;
    }
    ratios[i] = ratios.back();
    ratios.pop_back();
  }
  return 1;
}

int32_t vdmxTABLE::Save() {
  if (!BeginSave()) return 0;
  if (ratios.size() > 0xFFFF || groups.size() > 0xFFFF) {
    error_ = kTTInvalid;
    return 0;
  }
  bytes::Writer w;
  w.U16(version), w.U16(groups.size()), w.U16(ratios.size());
  for (const VdmxRatio& q : ratios) w.U8(q.bCharSet), w.U8(q.xRatio), w.U8(q.yStartRatio), w.U8(q.yEndRatio);
  uint64_t offset = 6 + 6 * uint64_t(ratios.size());
  for (VdmxGroup& g : groups) {
    // Offsets are 16-bit: a group starting beyond them cannot be reached.
    if (offset > 0xFFFF) {
      error_ = kTTInvalid;
      return 0;
    }
    g.offset = static_cast<uint16_t>(offset);
    offset += g.Size();
  }
  for (VdmxRatio& q : ratios) {
    q.offset = q.groupIndex >= 0 && size_t(q.groupIndex) < groups.size() ? groups[q.groupIndex].offset : 0;
    w.U16(q.offset);
  }
  for (const VdmxGroup& g : groups) {
    w.U16(g.entries.size()), w.U8(g.startsz), w.U8(g.endsz);
    for (const VdmxEntry& e : g.entries) w.U16(e.yPelHeight), w.I16(e.yMax), w.I16(e.yMin);
  }
  if (!w.ok()) {
    error_ = kTTInvalid;
    return 0;
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

// hdmx

hdmxTABLE::hdmxTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("hdmx"), parent, length, checksum, offset) {}

TTObject* hdmxTABLE::Clone() const { return CloneTable(*this); }

void hdmxTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const hdmxTABLE*>(&other))
    version = o->version, sizeDeviceRecord = o->sizeDeviceRecord, records = o->records;
}

void hdmxTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0;
  sizeDeviceRecord = 0;
  records.clear();
}

int32_t hdmxTABLE::Load() {
  std::vector<uint8_t> bytes;
  if (!BeginLoad() || !ReadTableBytes(bytes)) return 0;
  records.clear();
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U16();
  const int16_t numRecords = r.I16();
  sizeDeviceRecord = r.U32();
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return 0;
  }
  const int32_t glyphCount = GlyphCountOf(*this);
  // A table that cannot be trusted is taken as empty: its widths are lost, which the font
  // reports as damage.
  if (version > kMaxHdmxVersion || numRecords < 0 || numRecords > kMaxHdmxRecords ||
      (sizeDeviceRecord >= kSmallHdmxRecord && uint64_t(2) * glyphCount < sizeDeviceRecord)) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageDeviceWidths);
    return 1;
  }
  const size_t first = r.pos();
  for (int32_t i = 0; i < numRecords; ++i) {
    bytes::Reader record = r.Sub(first + uint64_t(i) * sizeDeviceRecord, 2 + uint64_t(glyphCount));
    HdmxRecord h;
    h.pixelSize = record.U8(), h.maxWidth = record.U8();
    const auto widths = record.View(glyphCount);
    if (!record.ok()) {
      error_ = kTTReadFailure;
      records.clear();
      return 0;
    }
    h.widths.assign(widths.begin(), widths.end());
    records.push_back(std::move(h));
  }
  return 1;
}

int32_t hdmxTABLE::Save() {
  if (!BeginSave()) return 0;
  const int32_t numGlyphs = GlyphCountOf(*this);
  sizeDeviceRecord = static_cast<uint32_t>(numGlyphs + 5) & ~3u;
  bytes::Writer w;
  w.U16(version), w.I16(static_cast<int16_t>(records.size())), w.U32(sizeDeviceRecord);
  for (const HdmxRecord& h : records) {
    const size_t start = w.size();
    w.U8(h.pixelSize), w.U8(h.maxWidth);
    for (int32_t g = 0; g < numGlyphs; ++g) w.U8(size_t(g) < h.widths.size() ? h.widths[g] : 0);
    while (w.size() - start < sizeDeviceRecord) w.U8(0);
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

void hdmxTABLE::AddGlyphWidths(const TTGLYPH* glyph) {
  const TTF* font = Font();
  const headTABLE* head = font ? font->GetHead() : nullptr;
  const uint32_t em = head && head->unitsPerEm ? head->unitsPerEm : 2048;
  for (HdmxRecord& h : records) {
    // Widths are bytes: a wider glyph is stored as 255 rather than wrapped.
    const uint32_t width = glyph ? std::min<uint32_t>(uint32_t(glyph->advanceWidth) * h.pixelSize / em, 255) : 255;
    try {
      h.widths.push_back(static_cast<uint8_t>(width));
    } catch (const std::bad_alloc&) {
      h.failed = kTTOutOfMemory;
      if (error_ == kTTNoError) error_ = kTTOutOfMemory;
      continue;
    }
    if (width == 255) h.maxWidth = 255;
  }
  state_ = kTTChanged;
}

void hdmxTABLE::RemoveGlyphs(int32_t first, int32_t end) {
  for (HdmxRecord& h : records) {
    const auto size = static_cast<int32_t>(h.widths.size());
    const int32_t a = std::clamp(first, 0, size), b = std::clamp(end, a, size);
    h.widths.erase(h.widths.begin() + a, h.widths.begin() + b);
  }
  state_ = kTTChanged;
}

// gasp

gaspTABLE::gaspTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("gasp"), parent, length, checksum, offset) {}

TTObject* gaspTABLE::Clone() const { return CloneTable(*this); }

void gaspTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const gaspTABLE*>(&other)) version = o->version, ranges = o->ranges;
}

void gaspTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0;
  ranges.clear();
}

int32_t gaspTABLE::Load() {
  std::vector<uint8_t> bytes;
  if (!BeginLoad() || !ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U16();
  const uint16_t n = r.U16();
  if (!r.CanRead(n, 4)) {
    error_ = kTTReadFailure;
    return 0;
  }
  ranges.resize(n);
  for (GaspRange& g : ranges) g.rangeMaxPPEM = r.U16(), g.rangeGaspBehavior = r.U16();
  return 1;
}

int32_t gaspTABLE::Save() {
  if (!BeginSave()) return 0;
  bytes::Writer w;
  w.U16(version), w.U16(ranges.size());
  for (const GaspRange& g : ranges) w.U16(g.rangeMaxPPEM), w.U16(g.rangeGaspBehavior);
  if (!w.ok()) {
    error_ = kTTInvalid;
    return 0;
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

// PCLT

pcltTABLE::pcltTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("PCLT"), parent, length, checksum, offset) {}

TTObject* pcltTABLE::Clone() const { return CloneTable(*this); }

void pcltTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const pcltTABLE*>(&other)) static_cast<PcltValues&>(*this) = *o;
}

void pcltTABLE::Reset() {
  TTF_TABLE::Reset();
  const TTF* font = Font();
  const headTABLE* head = font ? font->GetHead() : nullptr;
  const hheaTABLE* hhea = font ? font->GetHhea() : nullptr;
  const uint16_t em = head ? head->unitsPerEm : 2048;
  static_cast<PcltValues&>(*this) = PcltValues{};
  pitch = static_cast<uint16_t>(em * 0.67);
  xHeight = static_cast<uint16_t>(em / 2);
  capHeight = static_cast<uint16_t>(hhea ? hhea->ascender : 0);
  std::memset(typeface, ' ', sizeof typeface);
  characterComplement[0] = 0xFE;
  std::memset(characterComplement + 1, 0xFF, sizeof characterComplement - 1);
  std::memcpy(fileName, "   R00", sizeof fileName);
}

int32_t pcltTABLE::Load() {
  std::vector<uint8_t> bytes;
  if (!BeginLoad() || !ReadTableBytes(bytes)) return 0;
  if (bytes.size() < kPcltSize) {
    error_ = kTTReadFailure;
    return 0;
  }
  bytes::Reader r(bytes.data(), bytes.size());
  version = r.U32(), fontNumber = r.U32();
  pitch = r.U16(), xHeight = r.U16(), style = r.U16(), typeFamily = r.U16(), capHeight = r.U16();
  symbolSet = r.U16();
  r.Bytes(typeface, sizeof typeface);
  r.Bytes(characterComplement, sizeof characterComplement);
  r.Bytes(fileName, sizeof fileName);
  strokeWeight = r.I8(), widthType = r.I8(), serifStyle = r.U8(), reserved = r.U8();
  return 1;
}

int32_t pcltTABLE::Save() {
  if (!BeginSave()) return 0;
  bytes::Writer w;
  w.U32(version), w.U32(fontNumber);
  w.U16(pitch), w.U16(xHeight), w.U16(style), w.U16(typeFamily), w.U16(capHeight), w.U16(symbolSet);
  w.Bytes(typeface, sizeof typeface);
  w.Bytes(characterComplement, sizeof characterComplement);
  w.Bytes(fileName, sizeof fileName);
  w.I8(strokeWeight), w.I8(widthType), w.U8(serifStyle), w.U8(reserved);
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

}  // namespace truetype
