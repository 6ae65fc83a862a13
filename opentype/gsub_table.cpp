/*
 * Reads, builds and writes ligature substitutions, grouped by the first glyph of each ligature.
 * The coverage maps that glyph to an index, and ligatureSets holds the ligatures beginning with it
 * at the same index, so the two must grow together. GSUBTable::AddLigatures attaches a new feature
 * and lookup to the script, then fills one subtable ligature by ligature. When a table is built,
 * SelectDefaultScript therefore comes first.
 */
#include "opentype/gsub_table.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {

bool LigatureSubst::Read(bytes::Reader& r, ReadBudget& budget) {
  const std::size_t start = r.pos();
  bytes::Reader table = r;
  std::uint16_t format = r.U16(), coverageOffset = r.U16(), sets = r.U16();
  if (!r.ok() || format != 1 || !r.CanRead(sets, 2) || !budget.Spend(sets)) return false;
  std::vector<std::uint16_t> setOffsets(sets);
  for (std::uint16_t& o : setOffsets) o = r.U16();
  bytes::Reader c = table;
  if (!c.Seek(start + coverageOffset) || !coverage.Read(c, budget)) return false;
  ligatureSets.resize(sets);
  for (std::size_t i = 0; i < sets; ++i) {
    const std::size_t setStart = start + setOffsets[i];
    bytes::Reader s = table;
    if (!s.Seek(setStart)) return false;
    std::uint16_t count = s.U16();
    if (!s.ok() || !s.CanRead(count, 2) || !budget.Spend(count)) return false;
    std::vector<std::uint16_t> ligatureOffsets(count);
    for (std::uint16_t& o : ligatureOffsets) o = s.U16();
    for (std::uint16_t o : ligatureOffsets) {
      bytes::Reader l = table;
      // Ligature offsets count from their set, and set offsets from the subtable: with start 100,
      // set offset 20 and ligature offset 6, the ligature is at 126.
      if (!l.Seek(setStart + o)) return false;
      Ligature lig;
      lig.glyph = l.U16();
      std::uint16_t components = l.U16();
      // The count takes in the first glyph, which is not stored here: 3 leaves two to read. Zero
      // is refused because subtracting one would wrap to a huge count.
      if (!l.ok() || components == 0 || !l.CanRead(components - 1u, 2) || !budget.Spend(components)) {
        return false;
      }
      lig.components.resize(components - 1u);
      for (std::uint16_t& g : lig.components) g = l.U16();
      ligatureSets[i].push_back(std::move(lig));
    }
  }
  return r.ok();
}

void LigatureSubst::Write(bytes::Writer& w) const {
  const std::size_t start = w.size();
  w.U16(1);
  w.U16(0);
  w.U16(ligatureSets.size());
  const std::size_t setOffsets = w.size();
  for (std::size_t i = 0; i < ligatureSets.size(); ++i) w.U16(0);
  w.SetU16At(start + 2, w.size() - start);
  coverage.Write(w);
  for (std::size_t i = 0; i < ligatureSets.size(); ++i) {
    const std::size_t setStart = w.size();
    w.SetU16At(setOffsets + 2 * i, setStart - start);
    w.U16(ligatureSets[i].size());
    const std::size_t ligatureOffsets = w.size();
    for (std::size_t k = 0; k < ligatureSets[i].size(); ++k) w.U16(0);
    // The offsets of a set are all reserved before its first ligature, because each is known only
    // when its ligature is reached.
    for (std::size_t k = 0; k < ligatureSets[i].size(); ++k) {
      w.SetU16At(ligatureOffsets + 2 * k, w.size() - setStart);
      const Ligature& lig = ligatureSets[i][k];
      w.U16(lig.glyph);
      w.U16(lig.components.size() + 1);
      for (std::uint16_t g : lig.components) w.U16(g);
    }
  }
}

bool LigatureSubst::AddLigature(std::uint16_t ligature, const std::vector<std::uint16_t>& components) {
  if (components.empty() || components.size() > 0xFFFF) return false;
  Ligature lig{ligature, std::vector<std::uint16_t>(components.begin() + 1, components.end())};
  std::int32_t index = coverage.IndexOf(components[0]);
  if (index < 0) {
    index = coverage.Add(components[0]);
    // Sets and coverage indices are matched by position, so a new first glyph is accepted only at
    // the end.
    if (std::size_t(index) != ligatureSets.size()) return false;
    ligatureSets.emplace_back();
  }
  ligatureSets[index].push_back(std::move(lig));
  return true;
}

bool LigatureSubst::AddLigatures(const std::vector<std::uint16_t>& ligatures,
                                 const std::vector<std::vector<std::uint16_t>>& components) {
  if (ligatures.empty() || ligatures.size() != components.size()) return false;
  bool added = false;
  for (std::size_t i = 0; i < ligatures.size(); ++i) {
    added = AddLigature(ligatures[i], components[i]);
    // Ligatures added before the failing one stay, so true means that all of them went in.
    if (!added) break;
  }
  return added;
}

bool GSUBTable::AddLigatures(const std::vector<std::uint16_t>& ligatures,
                             const std::vector<std::vector<std::uint16_t>>& components) {
  std::uint16_t feature = Features().AddFeature(MakeTag("liga"));
  std::uint16_t lookup = AddLookup(kLigatureType, 0);
  Features().AddLookupToFeature(feature, lookup);
  Scripts().AddFeatureIndex(feature, true);
  auto subtable = std::make_unique<LigatureSubst>();
  bool result = subtable->AddLigatures(ligatures, components);
  // Attached whatever the result, so a false answer still leaves the feature, lookup and subtable
  // in the table.
  Lookups()[lookup].subtables.push_back(std::move(subtable));
  return result;
}

}  // namespace otf
