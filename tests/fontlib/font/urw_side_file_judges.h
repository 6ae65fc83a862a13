// The judges of side files written for the URW base 35 Type 1 fonts: the fonts installed,
// AFM files as fontTools' afmLib reads them, the kerning FreeType reports with a metrics file
// attached to the font, and the AFM file ghostscript's pf2afm makes of the font and a PFM file.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/support/run_program.h"

namespace fontlib::testing::urw {

inline constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35/";

struct AfmMetrics {
  std::map<std::string, double> widths;
  std::map<std::pair<std::string, std::string>, double> kerning;
};

// An afmLib dump as maps: kerning only between glyphs that have metrics, zero pairs left out,
// no ".notdef" (the writer never writes it).
inline AfmMetrics Parse(const std::string& dump) {
  AfmMetrics m;
  std::istringstream lines(dump);
  std::string kind, left, right;
  double value = 0;
  while (lines >> kind) {
    if (kind == "W") {
      lines >> left >> value;
      if (left != ".notdef") m.widths[left] = value;
    } else {
      lines >> left >> right >> value;
      m.kerning[{left, right}] = value;
    }
  }
  std::erase_if(m.kerning, [&](const auto& pair) {
    return pair.second == 0 || !m.widths.count(pair.first.first) || !m.widths.count(pair.first.second);
  });
  return m;
}

inline std::vector<std::string> UrwFonts() {
  std::vector<std::string> bases;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(kUrwFolder, ignored))
    if (entry.path().extension() == ".t1" && std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(".afm")))
      bases.push_back(entry.path().stem().string());
  std::sort(bases.begin(), bases.end());
  return bases;
}

struct FreeType {
  FT_Library library = nullptr;
  FreeType() { FT_Init_FreeType(&library); }
  ~FreeType() { FT_Done_FreeType(library); }
};

// The kerning FreeType reports between the named glyphs with the metrics file attached.
inline std::map<std::pair<std::string, std::string>, double> AttachedKerning(
    FT_Library library, const std::string& font, const std::string& metrics,
    const std::map<std::pair<std::string, std::string>, double>& pairs) {
  std::map<std::pair<std::string, std::string>, double> found;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) return found;
  EXPECT_EQ(FT_Attach_File(face, metrics.c_str()), 0) << metrics;
  for (const auto& [names, value] : pairs) {
    const FT_UInt left = FT_Get_Name_Index(face, names.first.c_str());
    const FT_UInt right = FT_Get_Name_Index(face, names.second.c_str());
    FT_Vector kerning{};
    if (left != 0 && right != 0 && FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
      found[names] = static_cast<double>(kerning.x);
  }
  FT_Done_Face(face);
  return found;
}

// The glyph names that the font's own encoding puts at the same codes as `names` does: the
// only glyphs whose PFM pairs FreeType can find, since it reads a PFM file by the font's codes.
inline std::set<std::string> SameCodes(FT_Library library, const std::string& font, const std::array<std::string, 256>& names) {
  std::set<std::string> same;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.c_str(), 0, &face) != 0) return same;
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->platform_id == 7) FT_Set_Charmap(face, face->charmaps[i]);
  for (FT_ULong code = 0; code < 256; ++code) {
    const std::string& name = names[code];
    if (!name.empty() && FT_Get_Char_Index(face, code) != 0 && FT_Get_Char_Index(face, code) == FT_Get_Name_Index(face, name.c_str()))
      same.insert(name);
  }
  FT_Done_Face(face);
  return same;
}

// Each AFM file as afmLib reads it, from one Python process; empty metrics for a file it
// cannot read.
inline std::vector<AfmMetrics> ParseAll(const std::vector<std::string>& paths) {
  std::vector<AfmMetrics> metrics;
  for (const std::string& dump : AfmLibDumps(paths)) metrics.push_back(Parse(dump));
  return metrics;
}

// Runs ghostscript's pf2afm on the font (as a PFA copy) and a PFM file beside it in `folder`:
// answers the AFM file it wrote, for afmLib to read, or an empty path when pf2afm failed. The
// AFM of an earlier run with the same name is removed first, since pf2afm would leave it as
// it is and write nothing.
inline std::string Pf2afm(const std::string& font, const std::string& pfm, const std::string& folder,
                          const std::string& name) {
  const std::string base = folder + "/gs" + name;
  const auto overwrite = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(font, base + ".pfa", overwrite);
  std::filesystem::copy_file(pfm, base + ".pfm", overwrite);
  std::filesystem::remove(base + ".afm");
  if (quill::testing::RunProgram({"pf2afm", base + ".pfa"}, folder).status != 0 ||
      !std::filesystem::exists(base + ".afm"))
    return {};
  return base + ".afm";
}

// Expects every width pf2afm lists for a comparable glyph to be the shipped one; answers how
// many were compared.
inline size_t ExpectShippedWidths(const AfmMetrics& judged, const AfmMetrics& shipped,
                                  const std::set<std::string>& comparable) {
  size_t compared = 0;
  for (const auto& [glyph, width] : judged.widths) {
    if (!comparable.count(glyph) || !shipped.widths.count(glyph)) continue;
    EXPECT_EQ(width, shipped.widths.at(glyph)) << glyph;
    ++compared;
  }
  return compared;
}

}  // namespace fontlib::testing::urw
