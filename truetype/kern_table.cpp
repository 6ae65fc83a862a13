#include "truetype/kern_table.h"

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace truetype {

namespace {

constexpr uint16_t kFormatZeroHorizontal = 0x0001;

void DeriveCoverage(TTkernSubtable& s) {
  if (s.headerKind == TTkernSubtable::kAppleHeader) {
    s.format = static_cast<uint8_t>(s.coverage & 0xFF);
    s.horizontal = (s.coverage & 0x8000) == 0;
    s.appleFlag = (s.coverage & 0x2000) != 0;
  } else {
    s.format = static_cast<uint8_t>(s.coverage >> 8);
    s.horizontal = (s.coverage & 0x0001) != 0;
    s.appleFlag = false;
  }
}

}  // namespace

TTkernSubtable::TTkernSubtable(uint16_t v, uint16_t len, uint16_t cov, uint16_t kind)
    : version(v), length(len), headerKind(kind), coverage(cov) {
  DeriveCoverage(*this);
}

TTObject* TTkernSubtable::Clone() const {
  auto* copy = new (std::nothrow) TTkernSubtable(version, length, coverage, headerKind);
  if (copy) copy->Assign(*this);
  return copy;
}

void TTkernSubtable::Assign(const TTObject& other) {
  const auto* o = dynamic_cast<const TTkernSubtable*>(&other);
  if (o == nullptr || o == this) return;
  version = o->version, length = o->length, pairs = o->pairs, headerKind = o->headerKind;
  format = o->format, horizontal = o->horizontal, appleFlag = o->appleFlag, coverage = o->coverage;
  searchRange = o->searchRange, entrySelector = o->entrySelector, rangeShift = o->rangeShift;
}

void TTkernSubtable::ComputeSearchFields() {
  const uint32_t n = static_cast<uint32_t>(pairs.size());
  uint32_t power = 1, log = 0;
  while (power * 2 <= n) power *= 2, ++log;
  searchRange = static_cast<uint16_t>(6 * power);
  entrySelector = static_cast<uint16_t>(log);
  rangeShift = static_cast<uint16_t>(n * 6 > 6 * power ? n * 6 - 6 * power : 0);
}

void TTkernSubtable::SortPairs() {
  std::stable_sort(pairs.begin(), pairs.end(), [](const KernPair& a, const KernPair& b) {
    return a.left != b.left ? a.left < b.left : a.right < b.right;
  });
}

kernTABLE::kernTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("kern"), parent, length, checksum, offset) {}

TTObject* kernTABLE::Clone() const { return CloneTable(*this); }

void kernTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  if (const auto* o = dynamic_cast<const kernTABLE*>(&other)) version = o->version;
}

void kernTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0;
}

TTkernSubtable* kernTABLE::AddSubtable(uint16_t v, uint16_t length, uint16_t coverage, uint16_t kind) {
  auto* sub = new (std::nothrow) TTkernSubtable(v, length, coverage, kind);
  if (sub == nullptr) {
    error_ = kTTOutOfMemory;
    return nullptr;
  }
  AddChild(sub);
  state_ = kTTChanged;
  return sub;
}

int32_t kernTABLE::Load() {
  std::vector<uint8_t> storage;
  std::span<const uint8_t> bytes;
  if (!BeginLoad() || !ViewTableBytes(storage, bytes)) return 0;
  if (!Parse(bytes.data(), bytes.size())) {
    error_ = kTTReadFailure;
    return 0;
  }
  return 1;
}

bool kernTABLE::Parse(const uint8_t* data, size_t size) {
  DeleteChildren();
  bytes::Reader r(data, size);
  version = r.U16();
  const uint16_t second = r.U16();
  uint32_t count = second;
  const bool apple = second == 0;
  if (apple) count = r.U32();
  if (!r.ok()) return false;
  for (uint32_t i = 0; i < count && r.ok(); ++i) {
    const size_t start = r.pos();
    uint32_t length = 0;
    uint16_t coverage = 0;
    size_t header = 0;
    if (apple) {
      length = r.U32();
      coverage = r.U16();
      r.U16();  // tuple index
      header = 8;
    } else {
      version = r.U16();
      length = r.U16();
      coverage = r.U16();
      header = 6;
    }
    if (!r.ok()) break;
    TTkernSubtable probe(version, static_cast<uint16_t>(length), coverage,
                         apple ? TTkernSubtable::kAppleHeader : TTkernSubtable::kWindowsHeader);
    if (probe.horizontal && probe.format == 0) {
      TTkernSubtable* sub = AddSubtable(version, static_cast<uint16_t>(length), coverage, probe.headerKind);
      if (sub == nullptr) return true;
      uint32_t n = r.U16();
      sub->searchRange = r.U16(), sub->entrySelector = r.U16(), sub->rangeShift = r.U16();
      // A subtable's pairs end where its length says, whatever count it claims.
      const uint64_t room = length > header + 8 ? (length - header - 8) / 6 : 0;
      if (room < n) n = static_cast<uint32_t>(room);
      if (!r.CanRead(n, 6)) n = static_cast<uint32_t>(r.remaining() / 6);
      sub->pairs.resize(n);
      for (KernPair& p : sub->pairs) p.left = r.U16(), p.right = r.U16(), p.value = r.I16();
    }
    // The next subtable starts where this one's length ends; a length that cannot move on
    // (0 or past the data) ends the table.
    if (length < header || !r.Seek(start + length)) break;
  }
  state_ = kTTRead;
  return true;
}

int32_t kernTABLE::Save() {
  if (!BeginSave()) return 0;
  bytes::Writer w;
  w.U16(version);
  w.U16(static_cast<uint16_t>(GetChildCount()));
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    TTkernSubtable* s = GetSubtable(i);
    if (s == nullptr) continue;
    const bool pairList = s->format == 0;
    if (pairList) {
      s->ComputeSearchFields();
      s->SortPairs();
    }
    const size_t n = pairList ? s->pairs.size() : 0;
    w.U16(s->version);
    w.U16(static_cast<uint16_t>(pairList ? n * 6 + 14 : 6));
    w.U16(s->coverage);
    if (!pairList) continue;
    w.U16(static_cast<uint16_t>(n));
    w.U16(s->searchRange), w.U16(s->entrySelector), w.U16(s->rangeShift);
    for (const KernPair& p : s->pairs) w.U16(p.left), w.U16(p.right), w.U16(static_cast<uint16_t>(p.value));
  }
  if (!w.ok()) {
    error_ = kTTInvalid;
    return 0;
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

void kernTABLE::SetPair(int32_t subtable, uint16_t left, uint16_t right, int16_t value) {
  if (KernPair* p = FindPair(subtable, left, right)) {
    p->value = value;
  } else {
    TTkernSubtable* first = GetSubtable(0);
    if (first == nullptr) first = AddSubtable(0, 0, kFormatZeroHorizontal, TTkernSubtable::kWindowsHeader);
    if (first == nullptr) return;
    first->pairs.push_back({left, right, value});
  }
  state_ = kTTChanged;
}

KernPair* kernTABLE::FindPair(int32_t subtable, uint16_t left, uint16_t right) {
  TTkernSubtable* s = GetSubtable(subtable);
  if (s == nullptr) return nullptr;
  for (KernPair& p : s->pairs) {
    if (p.left == left && p.right == right) return &p;
  }
  return nullptr;
}

void kernTABLE::RemovePair(uint16_t left, uint16_t right) {
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (TTkernSubtable* s = GetSubtable(i))
      std::erase_if(s->pairs, [&](const KernPair& p) { return p.left == left && p.right == right; });
  }
  state_ = kTTChanged;
}

void kernTABLE::RemoveGlyphPairs(uint16_t glyph) {
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (TTkernSubtable* s = GetSubtable(i))
      std::erase_if(s->pairs, [&](const KernPair& p) { return p.left == glyph || p.right == glyph; });
  }
  state_ = kTTChanged;
}

void kernTABLE::RemoveGlyphRange(uint16_t first, uint16_t end) {
  for (uint32_t g = first; g < end; ++g) RemoveGlyphPairs(static_cast<uint16_t>(g));
}

}  // namespace truetype
