// One font of a CFF table: everything its Top DICT points at. Read, it answers the
// charstring interpreter and the font reader (charstrings, subroutines, widths, glyph
// names); written, it lays out its charstrings, Private DICT, local Subrs and charset behind
// the table's top-level INDEXes and patches their offsets into its DICTs, whose offsets are
// all in the fixed 5-byte form so that the DICTs keep their length.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "opentype/cff_charset.h"
#include "opentype/cff_dict.h"
#include "opentype/cff_index.h"

namespace otf {

struct CharstringToken {
  std::int32_t op = 0;  // the operator key, or 0 for a number
  CffOperand value;
};

class CFFFont {
 public:
  // A font to be written.
  explicit CFFFont(std::string name);
  // A font to be read, with its Top DICT and the table's Global Subrs and strings.
  CFFFont(std::string name, std::unique_ptr<TopDict> top, const IndexData* globalSubrs,
          const Strings* strings);
  virtual ~CFFFont();

  // Reads what the Top DICT points at; `table` holds the whole CFF table. `glyphs` is the
  // font's glyph count from 'maxp' (0 when unknown: the CharStrings count is used).
  virtual bool Read(bytes::Reader& table, std::uint32_t glyphs);
  // Writes CharStrings, Private DICT, local Subrs and charset at the end of `table`, which
  // holds the table from its start, and sets their offsets in the DICTs.
  virtual bool Write(bytes::Writer& table);

  void SetTopDict(std::unique_ptr<TopDict> top) { top_ = std::move(top); }
  const std::string& GetName() const { return name_; }
  TopDict* GetTopDict() const { return top_.get(); }
  PrivateDict* GetPrivateDict() const { return private_.get(); }
  const IndexData& GetCharStrings() const { return charStrings_; }
  const IndexData& GetLocalSubrs() const { return localSubrs_; }
  const IndexData* GetGlobalSubrs() const { return globalSubrs_; }
  bool IsCID() const { return isCID_; }
  const Charset& GetCharset() const { return charset_; }
  const Encoding& GetEncoding() const { return encoding_; }

  const PrivateDict* GetFDPrivateDict(std::uint32_t glyph) const;
  const IndexData* GetFDLocalSubrs(std::uint32_t glyph) const;
  std::int32_t GetDefaultWidthX(std::uint32_t glyph) const;
  std::int32_t GetNominalWidthX(std::uint32_t glyph) const;
  bool GetString(std::int32_t sid, std::string& text) const;
  // The glyph's name: "cid%d" (or ".notdef") in a CID-keyed font, else its charset string.
  void CFFGlyphName(std::uint32_t glyph, std::string& name) const;
  // The glyph whose charset SID is `sid` (0 when none).
  std::uint32_t GlyphOfSID(std::int32_t sid) const;

  // Building a font to write.
  void SetTopValue(std::int32_t key, const CffOperand& operand);
  void SetPrivateValues(std::int32_t key, const std::vector<CffOperand>& operands);
  void SetFontBBox(double xMin, double yMin, double xMax, double yMax);
  void SetGlyphCount(std::uint32_t n);
  void AddCharsetSID(std::int32_t sid) { charset_.AddSID(sid); }
  void AddToken(const CharstringToken& token) { tokens_.push_back(token); }

 private:
  struct FontDict {
    std::unique_ptr<Type1Dict> dict;
    std::unique_ptr<PrivateDict> priv;
    std::unique_ptr<IndexData> subrs;
  };
  bool ReadPrivate(bytes::Reader& table, const Type1Dict& owner, std::unique_ptr<PrivateDict>& priv,
                   std::unique_ptr<IndexData>& subrs);
  const FontDict* FDOf(std::uint32_t glyph) const;

  std::string name_;
  std::unique_ptr<TopDict> top_;
  std::unique_ptr<PrivateDict> private_;
  const IndexData* globalSubrs_ = nullptr;
  const Strings* strings_ = nullptr;
  IndexData charStrings_;
  IndexData localSubrs_;
  Encoding encoding_;
  Charset charset_;
  FDSelect fdSelect_;
  IndexData fdArray_;
  std::vector<FontDict> fontDicts_;
  std::vector<CharstringToken> tokens_;
  std::uint32_t glyphCount_ = 0;
  bool isCID_ = false;
  std::int32_t defaultWidthX_ = 1000;
  std::int32_t nominalWidthX_ = 0;
};

// The Type 2 charstring form of a number token.
void WriteCharstringNumber(bytes::Writer& w, const CffOperand& value);

}  // namespace otf
