#include "opentype/gpos_table.h"

#include <bit>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/table_factory.h"

namespace otf {

namespace {

// A PairPos subtable is closed before it passes this size, so that its offsets fit 16 bits.
constexpr std::size_t kMaxPairPosBytes = 0xFF00;

std::size_t ValueSize(std::uint16_t format) { return 2 * std::popcount(unsigned(format & 0xFF)); }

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

}  // namespace

bool PairPos::Read(bytes::Reader& r) {
  const std::size_t start = r.pos();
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
    if (!r.ok() || !r.CanRead(sets, 2)) return false;
    std::vector<std::uint16_t> offsets(sets);
    for (std::uint16_t& o : offsets) o = r.U16();
    if (!c.Seek(start + coverageOffset) || !coverage.Read(c)) return false;
    pairSets.resize(sets);
    for (std::size_t i = 0; i < sets; ++i) {
      bytes::Reader s = table;
      if (!s.Seek(start + offsets[i])) return false;
      std::uint16_t count = s.U16();
      if (!s.ok() || !s.CanRead(count, 2 + recordSize)) return false;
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
    const std::uint64_t records = std::uint64_t(class1Count) * class2Count;
    if (!r.ok() || (recordSize == 0 && records > 0x10000) || !r.CanRead(records, recordSize)) {
      return false;
    }
    class1Values.resize(records);
    class2Values.resize(records);
    for (std::uint64_t k = 0; k < records; ++k) {
      ReadValue(r, valueFormat1, class1Values[k]);
      ReadValue(r, valueFormat2, class2Values[k]);
    }
    const std::uint32_t glyphs = FontInfo::Instance().GetNumGlyphs();
    bytes::Reader d1 = table, d2 = table;
    if (!c.Seek(start + coverageOffset) || !coverage.Read(c)) return false;
    if (!d1.Seek(start + def1) || !classDef1.Read(d1, glyphs)) return false;
    if (!d2.Seek(start + def2) || !classDef2.Read(d2, glyphs)) return false;
    BuildClassLists();
    return r.ok();
  }
  return true;  // other formats are passed over
}

void PairPos::BuildClassLists() {
  // First classes gather the covered glyphs by their class in the first class table;
  // second classes the glyphs the second class table lists with each class.
  class1Glyphs.assign(class1Count, {});
  for (std::uint32_t i = 0; i < coverage.GlyphCount(); ++i) {
    std::uint16_t g = coverage.GlyphAt(i);
    std::uint16_t cls = classDef1.ClassOf(g);
    if (cls < class1Count) class1Glyphs[cls].push_back(g);
  }
  class2Glyphs.assign(class2Count, {});
  for (std::size_t g = 0; g < classDef2.classOfGlyph.size(); ++g) {  // one pass over the glyphs
    std::uint16_t cls = classDef2.classOfGlyph[g];
    if (classDef2.listed[g] && cls < class2Count) class2Glyphs[cls].push_back(std::uint16_t(g));
  }
}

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

void PairPos::AddPair(std::uint16_t first, std::uint16_t second, std::int16_t value) {
  if (format != 1) return;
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

std::uint64_t PairPos::PairCount() const {
  std::uint64_t count = 0;
  if (format == 1) {
    for (const auto& set : pairSets) count += set.size();
  } else if (format == 2) {
    for (std::uint32_t i = 0; i < class1Count; ++i) {
      for (std::uint32_t j = 0; j < class2Count; ++j) {
        if (Adjustment(i, j) != 0) count += std::uint64_t(class1Glyphs[i].size()) * class2Glyphs[j].size();
      }
    }
  }
  return count;
}

std::uint64_t PairPos::GetPairs(std::vector<KernPair>& pairs, std::uint64_t limit) const {
  const std::size_t before = pairs.size();
  auto room = [&] { return pairs.size() - before < limit; };
  if (format == 1) {
    for (std::uint32_t i = 0; i < pairSets.size() && room(); ++i) {
      for (std::uint32_t j = 0; j < pairSets[i].size() && room(); ++j) {
        pairs.push_back({coverage.GlyphAt(i), pairSets[i][j].secondGlyph, Adjustment(i, j)});
      }
    }
  } else if (format == 2) {
    for (std::uint32_t i = 0; i < class1Count && room(); ++i) {
      for (std::uint32_t j = 0; j < class2Count && room(); ++j) {
        std::int16_t value = Adjustment(i, j);
        if (value == 0) continue;
        for (std::uint16_t a : class1Glyphs[i]) {
          for (std::uint16_t b : class2Glyphs[j]) {
            if (!room()) break;
            pairs.push_back({a, b, value});
          }
        }
      }
    }
  }
  return pairs.size() - before;
}

std::uint32_t PairPos::ClassPairCount() const {
  std::uint32_t count = 0;
  if (format != 2) return 0;
  for (std::uint32_t i = 0; i < class1Count; ++i) {
    for (std::uint32_t j = 0; j < class2Count; ++j) {
      if (Adjustment(i, j) != 0 && !class1Glyphs[i].empty() && !class2Glyphs[j].empty()) ++count;
    }
  }
  return count;
}

void PairPos::GetClassPairs(std::vector<KernClassPair>& pairs) const {
  if (format != 2) return;
  for (std::uint32_t i = 0; i < class1Count; ++i) {
    for (std::uint32_t j = 0; j < class2Count; ++j) {
      if (Adjustment(i, j) != 0 && !class1Glyphs[i].empty() && !class2Glyphs[j].empty()) {
        pairs.push_back({class1Glyphs[i], class2Glyphs[j]});
      }
    }
  }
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
    size += 4 + (current->coverage.IndexOf(pairs[i].first) < 0 ? 6 : 0);
    current->AddPair(pairs[i].first, pairs[i].second, pairs[i].value);
  }
}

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
  return std::min(count, kMaxKernPairs);
}

void GPOSTable::GetKernPairs(std::vector<KernPair>& pairs) const {
  ForEachKernSubtable([&](const PairPos& p) {
    std::uint64_t used = pairs.size();
    if (used < kMaxKernPairs) p.GetPairs(pairs, kMaxKernPairs - used);
  });
}

std::uint32_t GPOSTable::GetKernClassPairCount() const {
  std::uint32_t count = 0;
  ForEachKernSubtable([&](const PairPos& p) { count += p.ClassPairCount(); });
  return count;
}

void GPOSTable::GetKernClassPairs(std::vector<KernClassPair>& pairs) const {
  ForEachKernSubtable([&](const PairPos& p) { p.GetClassPairs(pairs); });
}

}  // namespace otf
