// The 'GSUB' table with ligature substitution (lookup type 4), the one substitution the
// library reads and writes.
#pragma once

#include <cstdint>
#include <vector>

#include "opentype/layout_common.h"

namespace otf {

struct Ligature {
  std::uint16_t glyph = 0;
  std::vector<std::uint16_t> components;  // after the first, which is the coverage glyph
};

class LigatureSubst : public LayoutSubtable {
 public:
  bool Read(bytes::Reader& r, ReadBudget& budget) override;
  void Write(bytes::Writer& w) const override;
  // Adds a ligature of at least one component; true when it was added.
  bool AddLigature(std::uint16_t ligature, const std::vector<std::uint16_t>& components);
  bool AddLigatures(const std::vector<std::uint16_t>& ligatures,
                    const std::vector<std::vector<std::uint16_t>>& components);

  Coverage coverage;
  std::vector<std::vector<Ligature>> ligatureSets;  // in coverage order
};

class GSUBTable : public LayoutTable {
 public:
  static constexpr std::uint16_t kLigatureType = 4;
  static constexpr std::uint16_t kExtensionType = 7;
  explicit GSUBTable(std::uint32_t tag) : LayoutTable(tag, kLigatureType, kExtensionType) {}

  // Selects the script "DFLT"; features then go to its default language system.
  void SelectDefaultScript() { SelectScript(MakeTag("DFLT")); }
  // One "liga" feature with one lookup holding all the ligatures.
  bool AddLigatures(const std::vector<std::uint16_t>& ligatures,
                    const std::vector<std::vector<std::uint16_t>>& components);

 protected:
  std::unique_ptr<LayoutSubtable> MakeSubtable() const override {
    return std::make_unique<LigatureSubst>();
  }
};

}  // namespace otf
