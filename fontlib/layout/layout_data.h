// The OpenType layout of a font (the contents of its GSUB and GPOS tables) as a tree of small
// objects rooted in one OT_DATA: scripts with their language systems, features, lookups with
// their subtables, feature blocks and the class table. The font owns its OT_DATA through the
// font model's layout pointer; this class extends that record.
//
// Objects hold indices into OT_DATA's lists (languages to features, features to lookups,
// lookup records to lookups, class entries to features); the lists only grow after reading,
// except for the one re-ordering of features while a FeatureList is read, after which the
// feature map translates read positions to the new ones.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bytes/reader.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/layout/ot_buffer.h"
#include "fontlib/layout/lookup_subtables.h"

namespace fontlib::layout {

enum : int16_t { kTableGpos = 1, kTableGsub = 2 };

struct OT_LANGUAGE;

struct OT_SCRIPT : OT_TAGOBJECT {
  std::vector<std::unique_ptr<OT_LANGUAGE>> languages;  // in order of first appearance
  std::unique_ptr<OT_LANGUAGE> defaultLanguage;         // tagged "dflt"
  using OT_TAGOBJECT::OT_TAGOBJECT;
  OT_LANGUAGE* FindLanguage(uint32_t tag) const;
};

struct OT_LANGUAGE : OT_TAGOBJECT {
  std::vector<int32_t> features;  // ascending
  int32_t requiredFeature = -1;
  int32_t script = -1;
  using OT_TAGOBJECT::OT_TAGOBJECT;
};

struct OT_FEATURE : OT_TAGOBJECT {
  std::vector<int32_t> lookups;           // in table order
  std::vector<OT_LANGUAGE*> languages;    // not owned; once per reference
  using OT_TAGOBJECT::OT_TAGOBJECT;
};

struct OT_LOOKUP : OT_TAGOBJECT {
  int16_t table = 0;  // kTableGpos or kTableGsub
  int16_t lookupType = 0;
  uint16_t lookupFlag = 0;
  int32_t referenced = 0;
  std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> subtables;

  using OT_TAGOBJECT::OT_TAGOBJECT;
  // The input after the lookup was applied once from left to right (mask 0: every position).
  virtual void ApplySubstitution(const OT_COVERAGE& input, OT_COVERAGE* output, OT_DATA* data, uint16_t mask);
  // Adds the lookup's adjustments into the positioned glyphs; returns the run length.
  virtual int32_t ApplyPositioning(const OT_COVERAGE& run, std::span<OT_POSITIONED> positioned, OT_DATA* data,
                                   uint16_t mask);

 private:
  bool Skips(const OT_COVERAGE& run, int32_t i, uint16_t mask, int32_t separator) const;
};

// A feature block: the unit in which one feature is written as feature-file text.
struct OT_FEATURE_INFO : fontlib::OT_FEATURE_INFO {
  struct Entry {
    OT_LANGUAGE* language = nullptr;  // not owned
    int32_t lookup = -1;
  };
  std::string note;
  std::vector<Entry> entries;

  OT_FEATURE_INFO() = default;
  explicit OT_FEATURE_INFO(uint32_t t, const char* txt = nullptr);
  // Tag, text and note; not the entries.
  explicit OT_FEATURE_INFO(const fontlib::OT_FEATURE_INFO& other);
  uint32_t Tag() const { return MakeTag((tag + std::string(4, '\0')).c_str()); }
};

struct OT_CLASSENTRY {
  OT_COVERAGE* coverage = nullptr;  // not owned: belongs to its subtable
  int32_t useCount = 0;             // written as a named class exactly when above 0
  char name[128] = {};
  int32_t feature = -1;
};

// The entry order of feature blocks: script "latn" first, then by the tags' 32-bit
// difference; within a script "dflt" first, then by language tag, then by lookup index.
// Reaches the scripts through the current layout of the layout context.
bool FeatureEntryBefore(const OT_FEATURE_INFO::Entry& a, const OT_FEATURE_INFO::Entry& b);
int32_t CompareFeatureEntries(const OT_FEATURE_INFO::Entry& a, const OT_FEATURE_INFO::Entry& b);

// The order of (feature position, lookup index) pairs by lookup index: the first pair's
// lookup index minus the second's.
int32_t CompareByLookupIndex(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b);

class OT_DATA : public fontlib::OT_DATA, public OT_BUFFER {
 public:
  int16_t table = 0;
  std::vector<std::unique_ptr<OT_SCRIPT>> scripts;
  std::vector<std::unique_ptr<OT_FEATURE>> features;
  std::vector<int32_t> featureMap;
  int32_t featureBase = 0;
  std::vector<std::unique_ptr<OT_LOOKUP>> lookups;
  int32_t lookupBase = 0;
  std::vector<OT_CLASSENTRY> classTable;
  int32_t kernFlag = 0;
  // Units per em of the file the font was read from (0: the font's own); imported kerning is
  // scaled by the font's units per em over this.
  uint16_t sourceUnitsPerEm = 0;
  int32_t lastLookupFlag = 0;
  int32_t separatorGlyph = -1;  // never set: matches no glyph id
  int32_t nestingDepth = 0;     // of contextual rules being applied or named
  std::set<int64_t> namingVisited;  // nested lookups named in the current pass

  // Nested contextual lookups deeper than this are not followed.
  static constexpr int32_t kMaxNesting = 16;

  OT_DATA();
  ~OT_DATA() override;

  // Given the code of a caught OT_EXCEPTION, the value the failing list reader returns.
  virtual int32_t HandleError(int32_t code) { return code; }

  int32_t FindFeatureBlock(const char* tag) const;
  int32_t FindFeature(const char* tag) const;
  int32_t FindClass(const char* name) const;
  // The global tag-name table is never filled: no name is found.
  int32_t LookupTagName(uint32_t tag, int32_t kind, char* out, int32_t length) const;
  void CopyFeatureBlocks(const fontlib::OT_DATA* source);
  // Deletes the scripts, features, lookups and the class table (whose coverages the lookups
  // own); feature blocks and texts remain.
  void ClearLayout();
  // Deletes the scripts, then the features, then the lookups. Feature blocks, the feature map
  // and the class table stay; the class entries lose their coverages, which the lookups owned.
  void ClearLists();
  // "name: first second ...", with an apostrophe after the first member of a class whose name
  // begins with '_' (its key glyph).
  static std::string GetClassText(const OT_CLASSENTRY& entry);
  // The font's unique identifier text (OpenType name ID 3, FONT::BuildUniqueID) into out, cut to
  // length - 1 characters; returns the number of characters copied plus one (0 without a font
  // or room).
  static int32_t KernNameFromFont(const FONT* font, char* out, int32_t length, const char* vendor, bool force);
  void TakeOver(OT_DATA* source, bool withBlocks);
  OT_LOOKUP* LookupAt(int64_t index) const;
  OT_FEATURE* FeatureAt(int64_t index) const;
  OT_SCRIPT* FindScript(uint32_t tag, int32_t* index = nullptr) const;
  // The class text (cached class definitions) and languagesystem text.
  std::string& ClassText() { return secondFeatureText; }
  std::string& LanguageSystemText() { return languageSystemText; }

  // ---- reading (layout_reader.cpp) ----
  int32_t ReadLookupList(uint32_t offset, FONT* font);
  int32_t ReadFeatureList(uint32_t offset);
  int32_t ReadScriptList(uint32_t offset);
  void ReadLangSys(OT_LANGUAGE* language, uint32_t offset);
  void ReadAnchor(uint32_t offset, OT_LIST_RECORD* anchor);
  // The importer's sequence for one table (GPOS first, then GSUB): attaches the bytes, sets
  // the bases, reads the header and the three lists. Returns 0 or the first list reader's
  // error; -100 for a table too short for its header.
  int32_t ReadTable(int16_t which, std::span<const uint8_t> bytes, FONT* font);

  // Replaces the word in the class text and every feature block's text (layout_text.cpp).
  void ReplaceWord(const char* oldWord, const char* newWord);

  // ---- feature-file text (feature_writer.cpp) ----
  // Class definitions, "\r\n", then every feature block whose tag differs from the first four
  // bytes of the tag text (an empty text excludes nothing), each followed by "\r\n".
  void WriteFeaturesExcept(std::string& out, const char* tag);
  void WriteClassDefinitions(std::string& out);
  // One block: its stored text unless a tag override is given, else generated from its
  // entries. An index out of range writes nothing.
  void WriteFeatureBlock(std::string& out, int32_t block, const char* tagOverride);
  void WriteFeatureLookups(std::string& out, const std::vector<int32_t>& lookupIndices, const char* tag,
                           std::vector<int32_t>& written, bool kernMode);
  // Rebuilds the blocks from the features; with text also stores every block's text, the
  // class text and the languagesystem text.
  void BuildFeatureBlocks(bool withText);
  // Creates, refreshes or removes the aalt block (kern_feature.cpp).
  void MakeAaltFeature();
  // Lookups of one table (kTableGpos or kTableGsub) that feature text cannot carry whole: kinds
  // the model does not hold (GPOS 5 to 8, GSUB 8), context subtables read without their
  // rules, and mark-attachment or mark-filtering flags. A generator keeps the font's stored table rather than compile it from text when
  // any lookup of it is listed.
  std::vector<int32_t> UnwritableLookups(int16_t which) const;
  // The mark classes of mark-to-base statements get names of their own for each subtable
  // written (a glyph belongs to one mark class of a name).
  int32_t markClassCount = 0;
  // The font the layout was read for: glyph pairs, kept as glyph ids, are written with its
  // glyph names.
  FONT* textFont = nullptr;

  // ---- reading feature text back (feature_reader.cpp) ----
  // Appends one feature block per "feature" keyword of the text; the text before the first
  // becomes the class text when it holds anything but blanks and control characters.
  // Reads `length` bytes (fewer when the input ends first; a zero byte ends the text).
  void ParseFeatureText(bytes::Reader& input, size_t length);

  // ---- classes and names (layout_names.cpp) ----
  void RegisterClass(OT_COVERAGE* coverage, bool kern);
  void NameClasses();
  int32_t GenerateNames(FONT* font, ProgressCallback progress);
};

// Copies an anchor onto glyph g of the font (its layout record is created when missing),
// with the anchor's point in every master of the glyph.
void CopyAnchorToGlyph(FONT* font, uint16_t g, const OT_LIST_RECORD& anchor);

}  // namespace fontlib::layout
