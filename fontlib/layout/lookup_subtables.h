// The lookup subtables of the layout model: four substitution kinds, two contextual
// substitution kinds and four positioning kinds, under one virtual interface. Reading is in
// layout_reader.cpp, applying in lookup_apply.cpp, naming in layout_names.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fontlib/layout/layout_records.h"

namespace fontlib::layout {

using ProgressCallback = int (*)(int32_t, int32_t);

struct OT_LOOKUP_SUBTABLE : OT_OBJECT {
  int16_t format = 0;      // stored by the pair and single positioning readers
  int32_t writerMark = 0;  // for the feature-text writers
  // The reading font's names stamp (FONT::namesStamp) when no glyph name changed while Read
  // made the glyph references, else 0. While the font's stamp keeps that value, a refresh
  // from the font would make the very references the subtable holds.
  uint64_t refsNamesStamp = 0;

  virtual void Read(OT_BUFFER* buffer, uint32_t offset, FONT* font) = 0;
  virtual void Reserved() {}
  // Number of glyphs appended to out (0: not applicable); on success *p is past the input.
  virtual int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) { return 0; }
  virtual void Position(const OT_COVERAGE&, std::span<OT_POSITIONED>, int32_t, OT_DATA*, int32_t*) {}
  virtual void CollectInput(OT_COVERAGE*) const {}
  virtual void GetLengths(int32_t* in, int32_t* out) const { *in = *out = 1; }
  virtual void RegisterClasses(OT_DATA*) {}
  virtual void SetClassFeature(OT_DATA*, int32_t) {}
  virtual void GenerateNames(OT_DATA*, const char*, FONT*, ProgressCallback) {}
  // Re-derives every glyph reference from the font by its glyph id.
  virtual void Refresh(FONT* font) {
    GlyphRefCache refs(font);
    RefreshFrom(refs);
  }
  // The same through references shared by every subtable refreshed while no glyph of the
  // font is renamed: a glyph met in many subtables is looked up once.
  virtual void RefreshFrom(GlyphRefCache& refs) = 0;
  // Its rules as feature-file statements (subtable_statements.cpp); nothing by default.
  virtual void WriteFeatureText(std::string&, OT_DATA*) {}
  // Its substitutions as VOLT SUB records (volt_project.cpp); nothing by default.
  virtual void WriteVoltText(std::string&, const OT_DATA*, FONT*) {}
};

struct OT_LSS_SINGLE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE coverage;
  OT_COVERAGE substitutes;
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) override;
  void CollectInput(OT_COVERAGE* out) const override;
  void RegisterClasses(OT_DATA*) override;
  void SetClassFeature(OT_DATA*, int32_t) override;
  void GenerateNames(OT_DATA*, const char*, FONT*, ProgressCallback) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
  void WriteVoltText(std::string&, const OT_DATA*, FONT*) override;
};

struct OT_LSS_MULTIPLE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE coverage;
  std::vector<std::unique_ptr<OT_COVERAGE>> sequences;
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) override;
  void CollectInput(OT_COVERAGE* out) const override;
  void GetLengths(int32_t* in, int32_t* out) const override;
  void RegisterClasses(OT_DATA*) override;
  void SetClassFeature(OT_DATA*, int32_t) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
  void WriteVoltText(std::string&, const OT_DATA*, FONT*) override;
};

struct OT_LSS_ALTERNATE : OT_LSS_MULTIPLE {
  int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
  void WriteVoltText(std::string&, const OT_DATA*, FONT*) override;
};

struct OT_LSS_LIGATURE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE ligatures;  // glyph i is the result of ligature i
  std::vector<std::unique_ptr<OT_COVERAGE>> components;  // every component, the first included
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) override;
  void CollectInput(OT_COVERAGE* out) const override;
  void GetLengths(int32_t* in, int32_t* out) const override;
  void GenerateNames(OT_DATA*, const char*, FONT*, ProgressCallback) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
  void WriteVoltText(std::string&, const OT_DATA*, FONT*) override;
};

struct OT_LSS_CHAINED_CONTEXT : OT_LOOKUP_SUBTABLE {
  std::vector<std::unique_ptr<OT_CONTEXT>> rules;
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  int32_t Substitute(const OT_COVERAGE&, OT_COVERAGE*, OT_DATA*, int32_t*) override;
  void RegisterClasses(OT_DATA*) override;
  void SetClassFeature(OT_DATA*, int32_t) override;
  void GenerateNames(OT_DATA*, const char*, FONT*, ProgressCallback) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
  void WriteVoltText(std::string&, const OT_DATA*, FONT*) override;

 protected:
  template <typename F>
  void ForEachCoverage(F&& f);
};

struct OT_LSS_CONTEXT : OT_LSS_CHAINED_CONTEXT {
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
};

struct OT_LSP_SINGLE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE coverage;
  uint16_t valueFormat = 0;
  std::vector<OT_VALUE> values;
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  void Position(const OT_COVERAGE&, std::span<OT_POSITIONED>, int32_t, OT_DATA*, int32_t*) override;
  void RegisterClasses(OT_DATA*) override;
  void SetClassFeature(OT_DATA*, int32_t) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
};

struct OT_LSP_PAIR : OT_LOOKUP_SUBTABLE {
  int16_t valueFormat1 = 0;
  int16_t valueFormat2 = 0;
  // The glyph pairs read, sorted by first glyph, then second (positioning looks a pair up by
  // binary search, so whatever fills the list keeps this order); they come before the records.
  std::vector<OT_GLYPHPAIR> glyphPairs;
  // The class pairs read, sorted by the first glyph of each class, then of the second; pairs
  // made elsewhere (glyph pairs among them) are kept here in the order they were added.
  std::vector<OT_PAIRRECORD> records;
  OT_COVERAGE coverage;
  // Every pair in order, the glyph pairs first: glyphPair(first, second, value1, value2) for
  // each pair of one glyph on either side, record(r) for each class pair.
  template <typename G, typename R>
  void ForEachPair(G&& glyphPair, R&& record) const {
    for (const OT_GLYPHPAIR& p : glyphPairs) glyphPair(p.first, p.second, p.value1, p.value2);
    for (const OT_PAIRRECORD& r : records) {
      if (r.IsGlyphPair()) {
        glyphPair(r.first.At(0).glyphId, r.second.At(0).glyphId, r.value1, r.value2);
      } else {
        record(r);
      }
    }
  }
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  void Position(const OT_COVERAGE&, std::span<OT_POSITIONED>, int32_t, OT_DATA*, int32_t*) override;
  void RegisterClasses(OT_DATA*) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
};

struct OT_LSP_CURSIVE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE coverage;
  std::vector<OT_ENTRYEXIT> records;
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  void RegisterClasses(OT_DATA*) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
};

struct OT_LSP_MARKTOBASE : OT_LOOKUP_SUBTABLE {
  OT_COVERAGE markCoverage;
  OT_COVERAGE baseCoverage;
  uint16_t classCount = 0;
  std::vector<OT_MARKRECORD> markRecords;
  std::vector<OT_LIST_RECORD> baseAnchors;  // base i, class k at i * classCount + k
  void Read(OT_BUFFER*, uint32_t, FONT*) override;
  void RegisterClasses(OT_DATA*) override;
  void RefreshFrom(GlyphRefCache& refs) override;
  void WriteFeatureText(std::string&, OT_DATA*) override;
};

// A new empty subtable for (table, lookup type); null for kinds that are not modelled
// (GPOS types 5 to 8, GSUB type 8, extension types resolved before).
std::unique_ptr<OT_LOOKUP_SUBTABLE> NewSubtable(int16_t table, int16_t lookupType);

}  // namespace fontlib::layout
