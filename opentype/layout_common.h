// The structures shared by the GSUB and GPOS tables: script, language-system, feature and
// lookup lists, coverage and class definition tables. Structures are laid out in memory
// writers with offsets from their own start; an offset that no longer fits 16 bits makes
// the writer refuse, and the table then moves its subtables behind extension lookups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "opentype/font_table.h"

#include "opentype/byte_layer_fwd.h"

namespace otf {

// The work a layout table's reader may do, in proportion to the table's size: every record,
// index, glyph and class entry it stores is charged, so a small table whose offsets point many
// times at the same bytes cannot make the reader spend gigabytes or minutes. A table that asks
// for more is refused.
class ReadBudget {
 public:
  static constexpr std::uint64_t kBase = 1u << 22;
  static constexpr std::uint64_t kPerByte = 64;
  explicit ReadBudget(std::size_t tableBytes) : left_(kBase + kPerByte * tableBytes) {}
  // Charges `units`; false (and nothing left) when they are more than remain.
  bool Spend(std::uint64_t units) {
    if (units > left_) {
      left_ = 0;
      return false;
    }
    left_ -= units;
    return true;
  }

 private:
  std::uint64_t left_;
};

struct TagRecord {
  std::uint32_t tag = 0;
  std::uint16_t offset = 0;
};

struct LangSys {
  std::uint16_t lookupOrder = 0;
  std::uint16_t reqFeatureIndex = 0xFFFF;
  std::vector<std::uint16_t> featureIndices;
};

struct Script {
  // 0: the script has no default language system; any other value: it has one.
  std::uint16_t defaultLangSys = 0;
  LangSys defaultLangSysTable;
  std::vector<TagRecord> langSysRecords;
  std::vector<LangSys> langSysTables;
  // The current language system: -1 the default one, 0 and up an index, -2 none.
  std::int32_t current = -2;

  // -1 for "dflt" when the script has a default language system, else the record's index,
  // -2 when absent.
  std::int32_t FindLangSys(std::uint32_t tag) const;
  void SelectLangSys(std::uint32_t tag, bool makeCurrent);
};

struct ScriptList {
  std::vector<TagRecord> records;
  std::vector<Script> scripts;
  std::int32_t current = -1;

  std::int32_t FindScript(std::uint32_t tag) const;
  std::int32_t SelectScript(std::uint32_t tag, bool makeCurrent);
  // Adds the feature to the current script's current language system (or, with
  // `toDefault`, its default one); false without one.
  bool AddFeatureIndex(std::uint16_t feature, bool toDefault);
};

struct Feature {
  std::uint16_t featureParams = 0;
  std::vector<std::uint16_t> lookupListIndices;
};

struct FeatureList {
  std::vector<TagRecord> records;
  std::vector<Feature> features;
  std::uint16_t AddFeature(std::uint32_t tag);
  bool AddLookupToFeature(std::uint32_t feature, std::uint16_t lookup);
};

struct RangeRecord {
  std::uint16_t start = 0, end = 0, startCoverageIndex = 0;
};

struct Coverage {
  std::uint16_t format = 1;
  std::vector<std::uint16_t> glyphs;     // format 1
  std::vector<RangeRecord> ranges;       // format 2
  std::map<std::uint16_t, std::int32_t> indexOfGlyph;  // filled by Add only

  bool Read(bytes::Reader& r, ReadBudget& budget);
  void Write(bytes::Writer& w) const;
  std::int32_t IndexOf(std::uint16_t glyph) const;
  std::int32_t Add(std::uint16_t glyph);
  std::uint16_t GlyphAt(std::uint32_t index) const;
  std::uint32_t GlyphCount() const;
};

struct ClassRangeRecord {
  std::uint16_t start = 0, end = 0, cls = 0;
};

struct ClassDef {
  std::uint16_t format = 1;
  std::uint16_t startGlyph = 0;
  std::vector<std::uint16_t> classValues;  // format 1
  std::vector<ClassRangeRecord> ranges;    // format 2
  std::vector<std::uint16_t> classOfGlyph;  // one entry per glyph of the font, made by Read
  std::vector<bool> listed;                 // glyphs the table lists, made by Read
  bool wasRead = false;

  bool Read(bytes::Reader& r, std::uint32_t glyphs, ReadBudget& budget);
  void Write(bytes::Writer& w) const;
  std::uint16_t ClassOf(std::uint16_t glyph) const;
  std::uint32_t GlyphCountOfClass(std::uint16_t cls) const;
  // The glyphs listed with the class; for a table that was read, only glyphs of the font.
  std::vector<std::uint16_t> GlyphsOfClass(std::uint16_t cls) const;
};

// One subtable of a lookup of the table's supported type.
class LayoutSubtable {
 public:
  virtual ~LayoutSubtable() = default;
  // Reads the subtable at the reader's position (the reader ends with the table), charging
  // what it stores to the table's budget.
  virtual bool Read(bytes::Reader& r, ReadBudget& budget) = 0;
  virtual void Write(bytes::Writer& w) const = 0;
};

struct Lookup {
  static constexpr std::uint16_t kUseMarkFilteringSet = 0x0010;
  std::uint16_t type = 0;
  std::uint16_t flag = 0;
  // Subtables that several lookups (or one lookup twice) list at the same offset are read once
  // and shared.
  std::vector<std::shared_ptr<LayoutSubtable>> subtables;
  std::uint16_t markFilteringSet = 0;  // kept and written when the flag has kUseMarkFilteringSet
};

// The header, lists and lookups of a GSUB or GPOS table. A derived table names its one
// supported lookup type, its extension type and makes its subtables.
class LayoutTable : public FontTable {
 public:
  LayoutTable(std::uint32_t tag, std::uint16_t supportedType, std::uint16_t extensionType);
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;
  // Reads the table from its bytes; writes it into a writer.
  bool Parse(std::span<const std::uint8_t> table);
  bool Layout(bytes::Writer& w) const;

  std::int32_t SelectScript(std::uint32_t tag) { return scripts_.SelectScript(tag, true); }
  bool SetCurrentScript(std::int32_t index);
  std::int32_t GetCurrentScript() const { return scripts_.current; }
  std::int32_t FindScript(std::uint32_t tag) const { return scripts_.FindScript(tag); }

  ScriptList& Scripts() { return scripts_; }
  FeatureList& Features() { return features_; }
  const FeatureList& Features() const { return features_; }
  std::vector<Lookup>& Lookups() { return lookups_; }
  const std::vector<Lookup>& Lookups() const { return lookups_; }
  std::uint16_t AddLookup(std::uint16_t type, std::uint16_t flag);

 protected:
  virtual std::unique_ptr<LayoutSubtable> MakeSubtable() const = 0;

 private:
  std::uint32_t version_ = 0x00010000;
  bool LayoutLookups(bytes::Writer& w, bool extensions, std::vector<std::uint8_t>& tail) const;
  ScriptList scripts_;
  FeatureList features_;
  std::vector<Lookup> lookups_;
  std::uint16_t supportedType_;
  std::uint16_t extensionType_;
};

}  // namespace otf
