// The layout steps of the OpenType reader: 'GDEF' into the glyphs, 'GPOS' then 'GSUB' into
// the layout model (the indices of 'GSUB' counting after those of 'GPOS'), the 'kern' table,
// kerning pairs and classes for the font, the font's class texts, and the layout as feature
// blocks with their prefix text.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/gdef_import.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/layout/apple_kerning.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/layout/layout_kerning.h"

namespace fontlib {

namespace {

// Kerning pairs a font keeps after import, in master 0.
constexpr int32_t kMaxKerningPairs = 65535;

// Fonts whose version string names "Core " or "Core;" store the backtrack coverages of
// chaining format 3 in reverse order.
bool VersionMarksReversedBacktrack(const char* version) {
  return version != nullptr && (std::strstr(version, "Core ") != nullptr || std::strstr(version, "Core;") != nullptr);
}

// The class texts of the named classes, sorted by bytes, become the font's classes.
void AddClassTexts(const layout::OT_DATA& data, FONT* font) {
  std::vector<std::string> texts;
  for (const layout::OT_CLASSENTRY& entry : data.classTable) {
    if (entry.useCount > 0 && entry.coverage != nullptr && entry.coverage->Count() > 0) {
      texts.push_back(layout::OT_DATA::GetClassText(entry));
    }
  }
  std::sort(texts.begin(), texts.end());  // std::string compares as unsigned bytes
  for (const std::string& text : texts) {
    char* copy = DupTrimmedString(text.c_str());
    if (copy != nullptr) font->classes.Append(&copy, 1);
  }
}

}  // namespace

int32_t OTF_READER::ReadLayout(FONT* font, bool hasVariations) {
  if (!switches.readLayoutTables) return 0;
  layout::OT_DATA& data = *layout_;
  if (VersionMarksReversedBacktrack(font->info.versionRecord)) data.flags |= 1;
  if (auto* head = dynamic_cast<const TABLE_HEAD*>(FindTable(bytes::Tag("head")))) {
    data.sourceUnitsPerEm = head->fields.unitsPerEm;
  }
  // The buffer never keeps pointing at the file's bytes once the import is over.
  struct Detach {
    layout::OT_DATA& data;
    ~Detach() { data.Init({}); }
  } detach{data};

  if (FindTable(bytes::Tag("GDEF")) != nullptr) {
    data.Init(TableBytes(bytes::Tag("GDEF")));
    try {
      ImportGdef(&data, font);
    } catch (const OT_EXCEPTION&) {
      return 0;  // a damaged 'GDEF' ends the layout import; the font is still delivered
    } catch (const std::exception&) {
      return -1;
    }
  }
  if (FindTable(bytes::Tag("GPOS")) != nullptr) {
    data.ReadTable(layout::kTableGpos, TableBytes(bytes::Tag("GPOS")), font);
    if (switches.layoutKerningToFont) layout::KernPairsFromFeatures(font, &data, nullptr, nullptr);
  }
  if (FindTable(bytes::Tag("GSUB")) != nullptr) data.ReadTable(layout::kTableGsub, TableBytes(bytes::Tag("GSUB")), font);
  const bool hasKernTable = FindTable(bytes::Tag("kern")) != nullptr;
  if (hasKernTable) {
    try {
      layout::AATKerningReader reader;
      reader.Init(TableBytes(bytes::Tag("kern")));
      int32_t converted = 0;
      reader.ReadKernTable(font, &data, hasVariations ? 1 : 0, &converted);
      if ((hasVariations || converted != 0) && switches.layoutKerningToFont) {
        layout::KernPairsFromFeatures(font, &data, &reader, nullptr);
      }
    } catch (...) {
      // A 'kern' table that cannot be read adds nothing; the steps after it still run.
    }
  }
  data.NameClasses();
  if (switches.generateLayoutNames) data.GenerateNames(font, nullptr);
  // The opened font carries its layout as feature blocks with their text, and an aalt block
  // made from the single and alternate substitutions.
  data.BuildFeatureBlocks(true);
  AddClassTexts(data, font);
  data.MakeAaltFeature();
  // The prefix text that generation writes before the blocks: the class definitions (unless
  // the font's class texts carry them) and the language systems.
  std::string prefix;
  if (!switches.classesApart) {
    data.WriteClassDefinitions(prefix);
    prefix += "\r\n";
  }
  layout::WriteLanguageSystems(prefix, data);
  prefix += "\r\n";
  data.LanguageSystemText() = prefix;
  data.ClassText().clear();
  if (switches.layoutKerningToFont) layout::ExportKernClasses(font, &data, true);
  // The class table's coverages belong to the lookups; a font with a 'kern' table keeps its
  // kerning in the glyphs, not in the layout.
  if (hasKernTable) data.ClearLayout();
  data.classTable.clear();
  font->KeepStrongestKerning(kMaxKerningPairs, 0);
  return 0;
}

}  // namespace fontlib
