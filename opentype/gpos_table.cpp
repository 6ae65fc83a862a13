/*
 * Reads, builds and writes kerning stored as pair adjustments, and lists it as glyph pairs or
 * class pairs. Reading a format 2 subtable loads its values, coverage and class tables, then
 * derives the glyphs of each class and the cells that kern; counting and listing work from those
 * derived lists. AddKernPairs builds format 1 subtables through AddPair and starts another when
 * one is nearly full. The table-level queries share one walk over the kerning subtables.
 */
#include "opentype/gpos_table.h"

#include <bit>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/table_factory.h"

namespace otf {

namespace {

// A PairPos subtable is closed before it passes this size, so that its offsets fit 16 bits.
constexpr std::size_t kMaxPairPosBytes = 0xFF00;

// Each bit of the low byte stands for one 16-bit field, so format 0x0005 has two bits set and
// takes 4 bytes.
std::size_t ValueSize(std::uint16_t format) { return 2 * std::popcount(unsigned(format & 0xFF)); }

// Fields come in bit order with no gaps, so 0x0004 alone reads one number into fields[2]; fields
// without a bit keep the value they had.
void ReadValue(bytes::Reader& r, std::uint16_t format, ValueRecord& v) {
  for (int bit = 0; bit < 8; ++bit) {
    if (format & (1u << bit)) v.fields[bit] = r.I16();
  }
}

void WriteValue(bytes::Writer& w, std::uint16_t format, const ValueRecord& v) {
  for (int bit = 0; bit < 8; ++bit) {
    if (format & (1u << bit)) w.I16(v.fields[bit]);
  }
}

// Calls visit(index, glyph) for every coverage index below n, the first range listing an index
// deciding its glyph; the walk is charged to the budget.
template <class Visit>
bool ForEachCoveredGlyph(const Coverage& coverage, std::uint32_t n, ReadBudget& budget, Visit&& visit) {
  if (coverage.format == 1) {
    const auto count = std::min<std::size_t>(n, coverage.glyphs.size());
    if (!budget.Spend(count)) return false;
    for (std::size_t i = 0; i < count; ++i) visit(std::uint32_t(i), coverage.glyphs[i]);
    return true;
  }
  // An unknown coverage format covers nothing, which is not an error: false is kept for a spent
  // budget.
  if (coverage.format != 2) return true;
  std::vector<bool> seen(n, false);
  for (const RangeRecord& range : coverage.ranges) {
    if (range.end < range.start || range.startCoverageIndex >= n) continue;
    // The length is cut so that no index reaches n: glyphs 10 to 14 from index 2 with n = 5 give
    // min(5, 3) = 3 visits, (2, 10), (3, 11) and (4, 12).
    const std::uint32_t length =
        std::min<std::uint32_t>(range.end - range.start + 1u, n - range.startCoverageIndex);
    if (!budget.Spend(length)) return false;
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t index = range.startCoverageIndex + k;
      if (seen[index]) continue;
      seen[index] = true;
      visit(index, std::uint16_t(range.start + k));
    }
  }
  return true;
}

}  // namespace

bool PairPos::Read(bytes::Reader& r, ReadBudget& budget) {
  const std::size_t start = r.pos();
  // Offsets in the subtable count from its first byte, so each part is reached through a fresh
  // copy of this reader while r runs on over the header.
  const bytes::Reader table = r;
  format = r.U16();
  std::uint16_t coverageOffset = r.U16();
  valueFormat1 = r.U16();
  valueFormat2 = r.U16();
  if (!r.ok()) return false;
  const std::size_t recordSize = ValueSize(valueFormat1) + ValueSize(valueFormat2);
  bytes::Reader c = table;
  if (format == 1) {
    std::uint16_t sets = r.U16();
    if (!r.ok() || !r.CanRead(sets, 2) || !budget.Spend(sets)) return false;
    std::vector<std::uint16_t> offsets(sets);
    for (std::uint16_t& o : offsets) o = r.U16();
    if (!c.Seek(start + coverageOffset) || !coverage.Read(c, budget)) return false;
    firstGlyphs_.assign(sets, 0);
    if (!ForEachCoveredGlyph(coverage, sets, budget,
                             [&](std::uint32_t i, std::uint16_t g) { firstGlyphs_[i] = g; })) {
      return false;
    }
    pairSets.resize(sets);
    for (std::size_t i = 0; i < sets; ++i) {
      bytes::Reader s = table;
      if (!s.Seek(start + offsets[i])) return false;
      std::uint16_t count = s.U16();
      // Pair sets may share an offset, so the length of the data alone does not bound the work;
      // the budget does.
      if (!s.ok() || !s.CanRead(count, 2 + recordSize) || !budget.Spend(count)) return false;
      pairSets[i].resize(count);
      for (PairValueRecord& rec : pairSets[i]) {
        rec.secondGlyph = s.U16();
        ReadValue(s, valueFormat1, rec.value1);
        ReadValue(s, valueFormat2, rec.value2);
      }
    }
    return r.ok();
  }
  if (format == 2) {
    std::uint16_t def1 = r.U16(), def2 = r.U16();
    class1Count = r.U16();
    class2Count = r.U16();
    // Widened first, since 65535 × 65535 does not fit the int that two 16-bit counts are promoted
    // to.
    const std::uint64_t records = std::uint64_t(class1Count) * class2Count;
    // Records without fields take no bytes, so the length of the data cannot limit their number; a
    // fixed bound of 65536 does.
    if (!r.ok() || (recordSize == 0 && records > 0x10000) || !r.CanRead(records, recordSize) ||
        !budget.Spend(records)) {
      return false;
    }
    // Records without fields adjust nothing and take no bytes: they are not stored.
    const std::uint64_t stored = recordSize > 0 ? records : 0;
    class1Values.resize(stored);
    class2Values.resize(stored);
    for (std::uint64_t k = 0; k < stored; ++k) {
      ReadValue(r, valueFormat1, class1Values[k]);
      ReadValue(r, valueFormat2, class2Values[k]);
    }
    // Both class tables are read against the glyph count FontInfo holds at this moment, so it has
    // to be set before this subtable is read.
    const std::uint32_t glyphs = FontInfo::Instance().GetNumGlyphs();
    bytes::Reader d1 = table, d2 = table;
    if (!c.Seek(start + coverageOffset) || !coverage.Read(c, budget)) return false;
    if (!d1.Seek(start + def1) || !classDef1.Read(d1, glyphs, budget)) return false;
    if (!d2.Seek(start + def2) || !classDef2.Read(d2, glyphs, budget)) return false;
    // Needs the coverage and both class tables, and KernedCells needs these lists and the values.
    // The cells are then kept, so later changes to values or lists do not show in them.
    if (!BuildClassLists(budget)) return false;
    kernedCells_ = KernedCells();
    return r.ok();
  }
  return true;  // other formats are passed over
}

bool PairPos::BuildClassLists(ReadBudget& budget) {
  // First classes gather the covered glyphs by their class in the first class table;
  // second classes the glyphs the second class table lists with each class.
  class1Glyphs.assign(class1Count, {});
  const std::uint32_t covered = std::min<std::uint32_t>(coverage.GlyphCount(), 0x10000);
  std::vector<std::uint16_t> byIndex(covered, 0);
  if (!ForEachCoveredGlyph(coverage, covered, budget, [&](std::uint32_t i, std::uint16_t g) { byIndex[i] = g; })) {
    return false;
  }
  for (std::uint16_t g : byIndex) {
    std::uint16_t cls = classDef1.ClassOf(g);
    if (cls < class1Count) class1Glyphs[cls].push_back(g);
  }
  class2Glyphs.assign(class2Count, {});
  for (std::size_t g = 0; g < classDef2.classOfGlyph.size(); ++g) {  // one pass over the glyphs
    std::uint16_t cls = classDef2.classOfGlyph[g];
    // The listed test keeps glyphs that the class table does not name out of second class 0, which
    // would otherwise gather them all.
    if (classDef2.listed[g] && cls < class2Count) class2Glyphs[cls].push_back(std::uint16_t(g));
  }
  return true;
}

std::uint16_t PairPos::FirstGlyph(std::uint32_t i) const {
  return i < firstGlyphs_.size() ? firstGlyphs_[i] : coverage.GlyphAt(i);
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> PairPos::KernedCells() const {
  if (kernedCells_) return *kernedCells_;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> cells;
  if (format != 2) return cells;
  for (std::uint32_t i = 0; i < class1Count && i < class1Glyphs.size(); ++i) {
    if (class1Glyphs[i].empty()) continue;
    for (std::uint32_t j = 0; j < class2Count && j < class2Glyphs.size(); ++j) {
      if (!class2Glyphs[j].empty() && Adjustment(i, j) != 0) cells.emplace_back(i, j);
    }
  }
  return cells;
}

// Offsets go out as zeros and are filled in, as distances from start, right before the part they
// point to is written. Moving a part means moving its SetU16At call with it.
void PairPos::Write(bytes::Writer& w) const {
  const std::size_t start = w.size();
  w.U16(format);
  w.U16(0);  // coverage offset, set below
  w.U16(valueFormat1);
  w.U16(valueFormat2);
  if (format == 2) {
    const std::size_t defs = w.size();
    w.U16(0);
    w.U16(0);
    w.U16(class1Count);
    w.U16(class2Count);
    for (std::size_t k = 0; k < class1Values.size(); ++k) {
      WriteValue(w, valueFormat1, class1Values[k]);
      WriteValue(w, valueFormat2, class2Values[k]);
    }
    w.SetU16At(start + 2, w.size() - start);
    coverage.Write(w);
    w.SetU16At(defs, w.size() - start);
    classDef1.Write(w);
    w.SetU16At(defs + 2, w.size() - start);
    classDef2.Write(w);
    return;
  }
  w.U16(pairSets.size());
  const std::size_t offsets = w.size();
  for (std::size_t i = 0; i < pairSets.size(); ++i) w.U16(0);
  w.SetU16At(start + 2, w.size() - start);
  coverage.Write(w);
  for (std::size_t i = 0; i < pairSets.size(); ++i) {
    w.SetU16At(offsets + 2 * i, w.size() - start);
    w.U16(pairSets[i].size());
    for (const PairValueRecord& rec : pairSets[i]) {
      w.U16(rec.secondGlyph);
      WriteValue(w, valueFormat1, rec.value1);
      WriteValue(w, valueFormat2, rec.value2);
    }
  }
}

std::size_t PairPos::WrittenSize() const {
  bytes::Writer w;
  Write(w);
  return w.size();
}

// Records stay in the order they arrive, and a repeated pair is stored again, not replaced. The
// value goes to fields[2], which is written only while valueFormat1 has bit 0x0004, as it has by
// default.
void PairPos::AddPair(std::uint16_t first, std::uint16_t second, std::int16_t value) {
  if (format != 1) return;
  pairCount_.reset();
  std::int32_t k = coverage.IndexOf(first);
  if (k < 0) {
    k = coverage.Add(first);
    pairSets.resize(std::size_t(k) + 1);
  }
  PairValueRecord rec;
  rec.secondGlyph = second;
  rec.value1.fields[2] = value;
  pairSets[k].push_back(rec);
}

// Class values lie row by row: with class2Count 5, row 2 and column 3 are at 2 × 5 + 3 = 13.
// Indices without a stored record give 0. Advances of -50 and 10 give -60, and an advance whose
// format bit is missing counts as 0.
std::int16_t PairPos::Adjustment(std::uint32_t i, std::uint32_t j) const {
  const ValueRecord* v1 = nullptr;
  const ValueRecord* v2 = nullptr;
  if (format == 1 && i < pairSets.size() && j < pairSets[i].size()) {
    v1 = &pairSets[i][j].value1;
    v2 = &pairSets[i][j].value2;
  } else if (format == 2 && i < class1Count && j < class2Count &&
             std::size_t(i) * class2Count + j < class1Values.size()) {
    v1 = &class1Values[std::size_t(i) * class2Count + j];
    v2 = &class2Values[std::size_t(i) * class2Count + j];
  }
  if (v1 == nullptr) return 0;
  int a = (valueFormat1 & 0x0004) ? v1->xAdvance() : 0;
  int b = (valueFormat2 & 0x0004) ? v2->xAdvance() : 0;
  return std::int16_t(a - b);
}

// Format 1 counts each record, zero adjustments included; format 2 multiplies the class sizes of
// each kerned cell, so 3 first and 40 second glyphs add 120. The sum is kept until AddPair clears
// it.
std::uint64_t PairPos::PairCount() const {
  if (pairCount_) return *pairCount_;
  std::uint64_t count = 0;
  if (format == 1) {
    for (const auto& set : pairSets) count += set.size();
  } else if (format == 2) {
    for (auto [i, j] : KernedCells()) count += std::uint64_t(class1Glyphs[i].size()) * class2Glyphs[j].size();
  }
  pairCount_ = count;
  return count;
}

std::uint64_t PairPos::GetPairs(std::vector<KernPair>& pairs, std::uint64_t limit) const {
  const std::size_t before = pairs.size();
  auto room = [&] { return pairs.size() - before < limit; };
  if (format == 1) {
    for (std::uint32_t i = 0; i < pairSets.size() && room(); ++i) {
      for (std::uint32_t j = 0; j < pairSets[i].size() && room(); ++j) {
        pairs.push_back({FirstGlyph(i), pairSets[i][j].secondGlyph, Adjustment(i, j)});
      }
    }
  } else if (format == 2) {
    // Only kerned cells are visited: the work follows the pairs given, not the class table.
    for (auto [i, j] : KernedCells()) {
      if (!room()) break;
      const std::int16_t value = Adjustment(i, j);
      for (std::uint16_t a : class1Glyphs[i]) {
        for (std::uint16_t b : class2Glyphs[j]) {
          if (!room()) break;
          pairs.push_back({a, b, value});
        }
      }
    }
  }
  return pairs.size() - before;
}

std::uint32_t PairPos::ClassPairCount() const {
  return format == 2 ? std::uint32_t(KernedCells().size()) : 0;
}

std::uint64_t PairPos::GetClassPairs(std::vector<KernClassPair>& pairs, std::uint64_t glyphLimit) const {
  std::uint64_t glyphs = 0;
  if (format != 2) return 0;
  for (auto [i, j] : KernedCells()) {
    const std::uint64_t listed = class1Glyphs[i].size() + class2Glyphs[j].size();
    // Glyphs are added up, not multiplied: 3 and 40 count as 43. With a limit of 100 two such
    // pairs fit and the third, reaching 129, ends the walk; later, smaller pairs are not tried.
    if (glyphs + listed > glyphLimit) break;
    glyphs += listed;
    pairs.push_back({class1Glyphs[i], class2Glyphs[j]});
  }
  return glyphs;
}

void GPOSTable::SelectDefaultScript() {
  std::int32_t index = SelectScript(MakeTag("DFLT"));
  Scripts().scripts[index].SelectLangSys(MakeTag("dflt"), true);
}

void GPOSTable::AddKernPairs(const KernPair* pairs, std::uint32_t count) {
  std::uint16_t feature = Features().AddFeature(MakeTag("kern"));
  std::uint16_t lookupIndex = AddLookup(kPairType, 0);
  Features().AddLookupToFeature(feature, lookupIndex);
  Scripts().AddFeatureIndex(feature, false);
  Lookup& lookup = Lookups()[lookupIndex];
  // One subtable exists even when there are no pairs, so back() below has an element to return.
  lookup.subtables.push_back(std::make_unique<PairPos>());
  // The size a subtable will take, kept as pairs arrive: a new first glyph costs an offset,
  // a coverage entry and a pair-set count; every pair its record.
  std::size_t size = 10 + 4;
  for (std::uint32_t i = 0; pairs != nullptr && i < count; ++i) {
    auto* current = static_cast<PairPos*>(lookup.subtables.back().get());
    const bool newFirst = current->coverage.IndexOf(pairs[i].first) < 0;
    const std::size_t cost = 4 + (newFirst ? 6 : 0);
    if (size + cost > kMaxPairPosBytes) {
      lookup.subtables.push_back(std::make_unique<PairPos>());
      current = static_cast<PairPos*>(lookup.subtables.back().get());
      size = 10 + 4;
    }
    // Asked again because a fresh subtable has an empty coverage: at size 65278 a known first
    // glyph costs 4, which passes 65280, and the new subtable then stands at 14 + 4 + 6 = 24.
    size += 4 + (current->coverage.IndexOf(pairs[i].first) < 0 ? 6 : 0);
    current->AddPair(pairs[i].first, pairs[i].second, pairs[i].value);
  }
}

// A lookup that two kern features name is visited once for each, in counts and lists alike. Lookup
// indices past the end are skipped. The cast holds because MakeSubtable and AddKernPairs create
// PairPos objects.
template <class Visit>
void GPOSTable::ForEachKernSubtable(Visit&& visit) const {
  const std::uint32_t kern = MakeTag("kern");
  const FeatureList& features = Features();
  for (std::size_t f = 0; f < features.features.size(); ++f) {
    if (features.records[f].tag != kern) continue;
    for (std::uint16_t l : features.features[f].lookupListIndices) {
      if (l >= Lookups().size() || Lookups()[l].type != kPairType) continue;
      for (const auto& subtable : Lookups()[l].subtables) visit(static_cast<const PairPos&>(*subtable));
    }
  }
}

std::uint64_t GPOSTable::GetKernPairCount() const {
  std::uint64_t count = 0;
  ForEachKernSubtable([&](const PairPos& p) { count += p.PairCount(); });
  return count;
}

bool GPOSTable::GetKernPairs(std::vector<KernPair>& pairs) const {
  std::uint64_t appended = 0;
  bool complete = true;
  ForEachKernSubtable([&](const PairPos& p) {
    const std::uint64_t wanted = p.PairCount();
    if (wanted == 0) return;
    // GetPairs adds at most room, so this cannot go below zero. With 4,000,000 pairs appended,
    // 194,304 more fit; a subtable of 300,000 is then cut and the answer is false.
    const std::uint64_t room = kMaxKernPairs - appended;
    if (wanted > room) complete = false;
    if (room > 0) appended += p.GetPairs(pairs, room);
  });
  return complete;
}

std::uint32_t GPOSTable::GetKernClassPairCount() const {
  std::uint32_t count = 0;
  ForEachKernSubtable([&](const PairPos& p) { count += p.ClassPairCount(); });
  return count;
}

bool GPOSTable::GetKernClassPairs(std::vector<KernClassPair>& pairs) const {
  std::uint64_t glyphs = 0;
  bool complete = true;
  ForEachKernSubtable([&](const PairPos& p) {
    // After the first subtable that did not fit whole, the rest are passed over; those without
    // class pairs, such as format 1, do not affect the answer.
    if (!complete || p.ClassPairCount() == 0) return;
    const std::size_t before = pairs.size();
    glyphs += p.GetClassPairs(pairs, kMaxKernPairs - glyphs);
    complete = pairs.size() - before == p.ClassPairCount();
  });
  return complete;
}

}  // namespace otf
