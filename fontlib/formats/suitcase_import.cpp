#include "fontlib/formats/suitcase_import.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "fontlib/font/font.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/numeric.h"
#include "mac/mac_script_tables.h"
#include "mac/nfnt.h"
#include "truetype/file_utils.h"
#include "truetype/ttf_file_lwfn.h"

namespace fontlib {

namespace {

constexpr uint32_t kWidthsFlag = 0x1;
constexpr uint32_t kKerningFlags = 0x2 | 0x4;
constexpr uint32_t kVerticalFlags = 0x10 | 0x20;
constexpr uint32_t kRecordKerning = 0x10, kRecordKerningAdded = 0x20, kRecordHeights = 0x100;
constexpr uint16_t kAllVerticalMetrics = 15;
constexpr double kWidthTolerance = 0.1;
// The largest outline file read into memory.
constexpr int32_t kLargestOutlineFile = 64 << 20;

// Positions of the record's glyphs by name, first of each name.
std::map<std::string, int32_t> NameIndex(const FONTMETRICS& record) {
  std::map<std::string, int32_t> index;
  for (int32_t i = 0; i < record.GlyphCount(); ++i)
    if (const CHARMETRICS* g = record.Glyph(i); g != nullptr && g->name != nullptr) index.emplace(g->name, i);
  return index;
}

// The names the family's character codes stand for: the record's encoding, and for codes it
// names no glyph of the record (a font whose encoding is the standard one by reference keeps
// placeholder names there) the standard encoding.
class CodeNames {
 public:
  CodeNames(const mac::CMacFOND& family, const FONTMETRICS& record)
      : family_(family), record_(record), index_(NameIndex(record)) {
    LoadEncodingByNumber(LibraryEncodingFiles(), &standard_, kStandardEncodingNumber, 1);
  }

  // The record's glyph for the code, the family's glyph-encoding list overriding the name.
  int32_t GlyphOfCode(int32_t code) const {
    for (const ENCODING* encoding : {&record_.encoding, &standard_}) {
      const char* encoded = encoding->NameAt(code);
      if (encoded == nullptr) continue;
      std::string name = encoded;
      if (const mac::CFONDStyleTable* table = family_.GetStyleTable()) name = table->GlyphNameForCode(code, name);
      const auto found = index_.find(name);
      if (found != index_.end()) return found->second;
    }
    return -1;
  }

 private:
  const mac::CMacFOND& family_;
  const FONTMETRICS& record_;
  std::map<std::string, int32_t> index_;
  ENCODING standard_;
};

// The font's glyph of a character: the glyph carrying the Unicode value, else the glyph of
// the value's name in the library's name table (fonts read from PostScript carry names only).
GLYPH* GlyphOfCharacter(FONT& font, std::uint16_t unicode) {
  if (GLYPH* glyph = font.GetGlyph(font.FindGlyphByUnicode(unicode))) return glyph;
  std::string name;
  if (const NAMETABLE* table = LibraryNameTable()) {
    table->GetName(&name, unicode);
  } else {
    NAMETABLE().GetName(&name, unicode);
  }
  int32_t index = -1;
  return !name.empty() && font.FindGlyph(name.c_str(), &index, 0) ? font.GetGlyph(index) : nullptr;
}

}  // namespace

std::string SuitcaseOutlinePath(const std::string& suitcasePath, const std::string& fileName) {
  if (!mac::IsSafeOutlineFileName(fileName)) return {};
  const mac::SuitcasePathParts parts = mac::SplitSuitcasePath(suitcasePath);
  return parts.folder + fileName + parts.extension;
}

SuitcaseOutlineFiles ListSuitcaseOutlineFiles(const std::string& suitcasePath, const mac::CWinSuitcase& suitcase) {
  SuitcaseOutlineFiles list;
  std::vector<std::string> names;
  for (std::int16_t p = 0; p < suitcase.CountOutlineFonts(); ++p) {
    const mac::COutlineFamilyFont* font = suitcase.GetOutlineFont(p);
    const std::string fileName = mac::AbbreviateFontFileName(font->fontName, true);
    const std::string path = SuitcaseOutlinePath(suitcasePath, fileName);
    if (path.empty() || !truetype::FileExists(path.c_str())) continue;
    list.fileNames.push_back(fileName);
    list.positions.push_back(p);
    names.push_back(font->fontName);
    ++list.count;
    list.total += std::int32_t(font->fontName.size());
  }
  list.total += list.count;
  for (const std::string& name : names) {
    list.namesBlock += name;
    list.namesBlock.push_back('\0');
  }
  return list;
}

int32_t ReadSuitcaseSfnt(mac::CWinSuitcase& suitcase, std::uint16_t, std::uint32_t, FONT** font, LibraryProgress) {
  suitcase.GetActiveFork();
  if (font != nullptr) *font = nullptr;
  return 0;
}

int32_t EmScale(std::int32_t value, int32_t unitsPerEm) {
  const double thousandths = RoundNearest(value / 4096.0 * 1000.0);
  return int32_t(std::trunc(thousandths * unitsPerEm / 1000.0));
}

uint32_t ImportWidthsAndKerning(const mac::CMacFOND& family, FONTMETRICS& record, std::int16_t style, std::int32_t,
                                uint32_t flags) {
  uint32_t result = 0;
  const int32_t upm = record.info.unitsPerEm != 0 ? record.info.unitsPerEm : FONTMETRICS::kUnitsPerEm;
  const CodeNames names(family, record);
  const int32_t first = family.GetFirstChar();
  if ((flags & kWidthsFlag) != 0) {
    if (const mac::CFONDWidthItem* widths = family.FindWidthTable(style)) {
      const int32_t last = family.GetLastChar();
      for (int32_t i = 0; i <= last - first && std::size_t(i) < widths->widths.size(); ++i) {
        const int32_t glyph = names.GlyphOfCode(first + i);
        if (glyph >= 0) record.glyphs.data[glyph]->width = EmScale(widths->widths[std::size_t(i)], upm);
      }
    }
  }
  if ((flags & kKerningFlags) != 0) {
    if (const mac::CFONDKernItem* kerns = family.FindKernTable(style)) {
      result |= (flags & 0x2) != 0 ? kRecordKerning : kRecordKerningAdded;
      for (const mac::FondKernPair& pair : kerns->pairs) {
        const int32_t left = names.GlyphOfCode(pair.first);
        const int32_t right = names.GlyphOfCode(pair.second);
        if (left < 0 || right < 0) continue;
        record.glyphs.data[left]->SetPairValue(right, EmScale(pair.value, upm));
      }
    }
  }
  return result;
}

int32_t ImportFamilyMetrics(const mac::CMacFOND& family, FONT* font, std::int16_t style, std::int32_t master,
                            uint32_t flags) {
  if (font == nullptr) return 0;
  FONTMETRICS record;
  record.FillFromFont(font, nullptr, 0, nullptr);
  record.info.isFixedPitch = (family.GetHeader().flags & 0x8000) != 0;
  uint32_t result = ImportWidthsAndKerning(family, record, style, master, flags);
  if ((flags & kVerticalFlags) != 0) {
    const int32_t upm = record.info.unitsPerEm != 0 ? record.info.unitsPerEm : FONTMETRICS::kUnitsPerEm;
    result |= kRecordHeights;
    record.master.ascender = EmScale(family.GetHeader().ascent, upm);
    record.master.descender = EmScale(family.GetHeader().descent, upm);
  }
  font->ApplyMetrics(&record, result, kWidthTolerance, master < 0 ? 0 : master);
  return 0;
}

int32_t ImportSuitcaseBitmaps(const mac::CWinSuitcase& suitcase, FONT* font, std::uint16_t fondID, std::int16_t style) {
  const mac::CMacFOND* family = suitcase.FindFamilyByID(fondID);
  if (family == nullptr) return 0;
  const mac::ScriptCodeTable* table = mac::MacScriptCodeTable(mac::ScriptOfFamilyID(family->GetID()));
  for (std::int16_t a = 0; a < family->CountAssociations(); ++a) {
    const mac::CFONDAssocItem* item = family->GetAssociation(a);
    if (item == nullptr || item->size <= 0 || (item->flags & mac::kAssocDataHeld) == 0 || item->fNFNT.empty() ||
        (item->flags & (mac::kAssocOutline | mac::kAssocSplitCopy)) != 0 || item->style != style) {
      continue;
    }
    mac::CMacNFNT strike(item->fNFNT);
    if (strike.Status() != 0 || table == nullptr || font == nullptr) continue;
    for (int code = 0; code < 256; ++code) {
      const mac::CMacNFNTGlyph* bits = strike.FindGlyph(std::int16_t(code));
      if (bits == nullptr || bits->Width() <= 0 || bits->Height() <= 0 || bits->pixelSize != 1) continue;
      if ((*table)[std::size_t(code)] == mac::kNoCharacter) continue;
      GLYPH* glyph = GlyphOfCharacter(*font, (*table)[std::size_t(code)]);
      if (glyph == nullptr) continue;
      auto image = std::make_unique<IMAGE>();
      image->Allocate(bits->Width(), bits->Height());
      const int32_t rowBytes = std::min(image->rowBytes, bits->RowBytes());
      for (int32_t j = 0; j < bits->Height(); ++j) {
        const std::size_t from = std::size_t(bits->Height() - 1 - j) * std::size_t(bits->RowBytes());
        if (from + std::size_t(rowBytes) > bits->baseAddr.size()) break;
        std::copy_n(bits->baseAddr.data() + from, rowBytes, image->data + std::size_t(j) * std::size_t(image->rowBytes));
      }
      GLYPH_BITMAP entry;
      entry.size = item->size;
      entry.offset = SHORTPOINT(bits->leftOffset, std::int16_t(-bits->Bounds().bottom));
      entry.image = image.release();
      entry.advance = SHORTPOINT(bits->advance, 0);
      glyph->strikes.Append(&entry, 1);
    }
  }
  return family->CountAssociations();
}

FONT* ReadSuitcaseOutlineFont(const std::string& path, const mac::COutlineFamilyFont& entry,
                              const mac::CWinSuitcase& suitcase, LibraryProgress) {
  truetype::TTF_FILE_LWFN_PC stream(path.c_str());
  const int32_t length = stream.GetLength();
  if (length <= 0 || length > kLargestOutlineFile) return nullptr;
  std::vector<uint8_t> bytes(std::size_t(length), 0);
  if (stream.Seek(0, 0) < 0 || stream.Read(bytes.data(), length) != length) return nullptr;
  T1_PARSER parser(std::move(bytes));
  FONT* font = nullptr;
  Type1Reader::ImportFont(&parser, &font, T1Progress());
  if (font == nullptr) return nullptr;
  const int32_t masters = font->design != nullptr ? font->design->Masters() : 1;
  if (masters <= 1) {
    if (const mac::CMacFOND* family = suitcase.FindFamilyByID(entry.fondID)) {
      if (ImportFamilyMetrics(*family, font, std::int16_t(entry.style), -1, kSuitcaseMetricsFlags) == 0)
        font->MeasureVerticalMetrics(0, kAllVerticalMetrics);
      // The font keeps its family's ID (and with it the family's script) for the files it is
      // written to.
      font->info.appleFONDID = family->GetID();
    } else if (font->ReadMetricsFiles(path.c_str(), -1) == 0) {
      font->MeasureVerticalMetrics(0, kAllVerticalMetrics);
    }
  } else {
    for (int32_t m = 0; m < masters; ++m) font->MeasureVerticalMetrics(m, kAllVerticalMetrics);
  }
  return font;
}

}  // namespace fontlib
