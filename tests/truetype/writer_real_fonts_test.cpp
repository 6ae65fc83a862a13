// Real TrueType fonts read into the library font and generated again: the OpenType Sanitizer
// must accept the result; FreeType must load every glyph hinted without a bytecode error and
// find the outlines, advances and character mappings of the source; the hinted advances must
// agree with hdmx; and the kerning pairs must be those fontTools reads from the source.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/library_options.h"
#include "tests/truetype/freetype_outlines.h"
#include "tests/truetype/test_support.h"
#include "truetype/device_tables.h"
#include "truetype/kern_table.h"
#include "truetype/tt_layout_service.h"
#include "truetype/tt_writer.h"

namespace truetype {
namespace {

using testing::LoadedFont;
using testing::LoadFromBytes;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::ScratchDir;
using testing::TableBytesOf;

constexpr uint32_t kLibraryWrite = kTTWUnicodeGlyphs | kTTWKeepLayoutTables;
constexpr uint32_t kKeepHinting = kLibraryWrite | kTTWHinting | kTTWStoredTrueType | kTTWKernTable;

struct ReadFont {
  std::unique_ptr<fontlib::FONT> font;
};

std::unique_ptr<fontlib::FONT> ReadLibraryFont(const std::string& path, uint32_t options) {
  fontlib::CreateLibraryOptions();
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  fontlib::TrueTypeReader reader(bytes, 0);
  fontlib::FONT* font = nullptr;
  EXPECT_EQ(reader.ReadFont(&font, nullptr, options), 0) << path;
  return std::unique_ptr<fontlib::FONT>(font);
}

std::string Generate(fontlib::FONT& font, uint32_t flags, const ScratchDir& dir, const char* name) {
  const std::string path = dir.Path(name);
  std::string messages;
  std::string* old = SetWriterMessageStream(&messages);
  EXPECT_EQ(WriteTrueTypeFont(&font, path.c_str(), flags), kWriterOK) << messages;
  SetWriterMessageStream(old);
  return path;
}

void ExpectSanitized(const std::string& path, const ScratchDir& dir) {
  std::string output;
  EXPECT_EQ(RunProgram({"ots-sanitize", path, dir.Path("sanitized.ttf")}, &output), 0) << output;
}

// The same outline as FreeType sees it, up to what generation may change without changing
// the shape: contours of a single point are not written, a contour may start at another
// point (and a start between two off-curve points is written out), and the left side bearing
// becomes the glyph's xMin. Compared: the advance, the contours of two or more points, the box
// and every on-curve point of the source (moved by the side-bearing shift).
void ExpectSameShape(const testing::FtOutline& a, const testing::FtOutline& b, const std::string& where) {
  ASSERT_EQ(a.advance, b.advance) << where;
  auto contours = [](const testing::FtOutline& o) {
    std::vector<std::vector<std::pair<long, long>>> out;
    long start = 0;
    for (short end : o.contours) {
      std::vector<std::pair<long, long>> points;
      for (long k = start; k <= end; ++k) points.push_back({o.points[k].x, o.points[k].y});
      if (points.size() >= 2) out.push_back(points);
      start = end + 1;
    }
    return out;
  };
  const auto ca = contours(a), cb = contours(b);
  ASSERT_EQ(ca.size(), cb.size()) << where;
  if (ca.empty()) return;
  auto box = [](const std::vector<std::vector<std::pair<long, long>>>& c) {
    long x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
    for (const auto& contour : c)
      for (const auto& [x, y] : contour) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return std::array<long, 4>{x0, y0, x1, y1};
  };
  const auto ba = box(ca), bb = box(cb);
  const long shift = bb[0] - ba[0];
  EXPECT_LE(std::abs(shift), 1) << where;
  EXPECT_EQ(ba[1], bb[1]) << where;
  EXPECT_EQ(ba[2] + shift, bb[2]) << where;
  EXPECT_EQ(ba[3], bb[3]) << where;
  std::set<std::pair<long, long>> have;
  for (const auto& contour : cb) have.insert(contour.begin(), contour.end());
  long start = 0;
  for (size_t c = 0; c < a.contours.size(); ++c) {
    for (long k = start; k <= a.contours[c]; ++k) {
      if (a.tags[k] && a.contours[c] > start) {
        ASSERT_TRUE(have.count({a.points[k].x + shift, a.points[k].y})) << where << " point " << k;
      }
    }
    start = a.contours[c] + 1;
  }
}

void ExpectSameShapes(const std::string& original, const std::string& written) {
  const auto a = testing::LoadOutlines(original);
  const auto b = testing::LoadOutlines(written);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ExpectSameShape(a[i], b[i], written + " glyph " + std::to_string(i));
}

std::map<FT_ULong, FT_UInt> CharacterMap(FT_Face face) {
  std::map<FT_ULong, FT_UInt> map;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) map[c] = glyph;
  return map;
}

std::map<FT_ULong, FT_UInt> CharacterMapOf(const std::string& path) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  auto map = CharacterMap(face);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return map;
}

// Loads every glyph hinted at the sizes with the interpreter version given and answers the
// failed loads as (size, glyph); `advances` receives the hinted advance per size and glyph.
std::set<std::pair<int, int>> HintedLoadFailures(const std::string& path, FT_UInt interpreter, const std::vector<int>& sizes,
                       std::map<int, std::vector<int>>* advances) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Property_Set(lib, "truetype", "interpreter-version", &interpreter);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  std::set<std::pair<int, int>> failures;
  for (int size : sizes) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    std::vector<int>& row = (*advances)[size];
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      const FT_Error e = FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_AUTOHINT | FT_LOAD_PEDANTIC);
      if (e != 0) failures.insert({size, static_cast<int>(g)});
      row.push_back(static_cast<int>((face->glyph->advance.x + 32) >> 6));
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return failures;
}

// The kerning pairs of a font as fontTools reads them: "left right value" lines, sorted.
std::set<std::string> FontToolsKernPairs(const std::string& path) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "for t in (f['kern'].kernTables if 'kern' in f else []):\n"
      "  for (l, r), v in t.kernTable.items(): print(l, r, v)\n";
  std::string out;
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", script, path}, &out), 0) << out;
  std::set<std::string> pairs;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) pairs.insert(line);
  }
  return pairs;
}

struct WrittenFont {
  const char* path;
};

class GeneratedRealFonts : public ::testing::TestWithParam<WrittenFont> {};

// The font's own programs and instructions kept: the written font hints as the source does.
TEST_P(GeneratedRealFonts, KeptHintingLoadsCleanAndMatchesTheSource) {
  const std::string source = GetParam().path;
  ScratchDir dir;
  auto font = ReadLibraryFont(source, fontlib::kTTKeepData | fontlib::kTTKeepLayoutTables);
  ASSERT_NE(font, nullptr);
  const std::string written = Generate(*font, kKeepHinting, dir, "hinted.ttf");
  ExpectSanitized(written, dir);
  ExpectSameShapes(source, written);
  EXPECT_EQ(CharacterMapOf(source), CharacterMapOf(written));
  // A sample of the sizes 8 to 72 under both interpreters (all of them with QUILL_ALL_SIZES).
  std::vector<int> sizes = {8, 9, 11, 12, 16, 23, 37, 72};
  if (std::getenv("QUILL_ALL_SIZES") != nullptr) {
    sizes.clear();
    for (int size = 8; size <= 72; ++size) sizes.push_back(size);
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(written);
  LoadedFont loaded = LoadFromBytes(bytes);
  auto* hdmx = dynamic_cast<hdmxTABLE*>(loaded.font->GetTableObject(kIdHdmx));
  for (FT_UInt version : {TT_INTERPRETER_VERSION_35, TT_INTERPRETER_VERSION_40}) {
    // The source's own programs may fail on a few glyphs under the pedantic interpreter; the
    // written font fails on no other.
    std::map<int, std::vector<int>> advances, sourceAdvances;
    const auto sourceFailures = HintedLoadFailures(source, version, sizes, &sourceAdvances);
    for (const auto& failure : HintedLoadFailures(written, version, sizes, &advances))
      EXPECT_TRUE(sourceFailures.count(failure)) << "size " << failure.first << " glyph " << failure.second << " v" << version;
    if (hdmx == nullptr || version != TT_INTERPRETER_VERSION_35) continue;
    for (const HdmxRecord& r : hdmx->records) {
      // FreeType takes the advances of a font with hdmx from it: the source's hinting judges.
      auto it = sourceAdvances.find(r.pixelSize);
      if (it == sourceAdvances.end()) continue;
      for (size_t g = 0; g < it->second.size() && g < r.widths.size(); ++g) {
        if (!sourceFailures.count({r.pixelSize, static_cast<int>(g)})) {
          EXPECT_EQ(it->second[g], r.widths[g]) << "size " << int(r.pixelSize) << " glyph " << g;
        }
      }
    }
  }
  // The 'kern' table holds the library font's kerning (which the reader may have taken from
  // the source's GPOS rather than its 'kern').
  std::set<std::string> pairs;
  for (int32_t g = 0; g < font->GlyphCount(); ++g) {
    const fontlib::GLYPH* glyph = font->GetGlyph(g);
    for (int32_t k = 0; glyph != nullptr && k < glyph->firstPairs.count; ++k) {
      const int32_t value = glyph->GetKerningValue(k, 0, nullptr);
      const fontlib::GLYPH* partner = font->GetGlyph(glyph->firstPairs.data[k]);
      if (value != 0 && partner != nullptr)
        pairs.insert(std::string(glyph->GetName()) + " " + partner->GetName() + " " + std::to_string(value));
    }
  }
  EXPECT_FALSE(pairs.empty());
  EXPECT_EQ(pairs, FontToolsKernPairs(written));
}

// Every glyph autohinted from the library's outlines (the source's instructions left behind)
// and compiled: both interpreters run every program without a bytecode error, the hinted
// advances agree with hdmx, and fontTools disassembles every program.
TEST_P(GeneratedRealFonts, AutohintedProgramsRunCleanAndDisassemble) {
  const std::string source = GetParam().path;
  ScratchDir dir;
  auto font = ReadLibraryFont(source, fontlib::kTTKeepLayoutTables);
  ASSERT_NE(font, nullptr);
  const std::string written = Generate(*font, kLibraryWrite | kTTWHinting | kTTWAutohint, dir, "autohinted.ttf");
  ExpectSanitized(written, dir);
  const std::vector<uint8_t> bytes = ReadFileBytes(written);
  EXPECT_FALSE(TableBytesOf(bytes, "fpgm").empty());
  EXPECT_FALSE(TableBytesOf(bytes, "prep").empty());
  std::vector<int> sizes = {8, 9, 10, 12, 13, 16, 24, 37, 72};
  if (std::getenv("QUILL_ALL_SIZES") != nullptr) {
    sizes.clear();
    for (int size = 8; size <= 72; ++size) sizes.push_back(size);
  }
  for (FT_UInt version : {TT_INTERPRETER_VERSION_35, TT_INTERPRETER_VERSION_40}) {
    std::map<int, std::vector<int>> advances;
    const auto failures = HintedLoadFailures(written, version, sizes, &advances);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed loads, first at size " << failures.begin()->first
                                  << " glyph " << failures.begin()->second << " v" << version;
  }
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "glyf = f['glyf']\n"
      "n = 0\n"
      "for name in f.getGlyphOrder():\n"
      "  g = glyf[name]\n"
      "  if hasattr(g, 'program') and g.program.getBytecode():\n"
      "    g.program.getAssembly()\n"
      "    n += 1\n"
      "for t in ('fpgm', 'prep'):\n"
      "  f[t].program.getAssembly()\n"
      "print(n)\n";
  std::string out;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", script, written}, &out), 0) << out;
  // fontTools may warn first; the count is the last line.
  const size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  EXPECT_GT(std::atoi(out.c_str() + (last == std::string::npos ? 0 : last + 1)), font->GlyphCount() / 2) << out;
}

// Without hinting the glyphs are converted from the library's outlines.
TEST_P(GeneratedRealFonts, UnhintedOutlinesMatchTheSource) {
  const std::string source = GetParam().path;
  ScratchDir dir;
  auto font = ReadLibraryFont(source, 0);
  ASSERT_NE(font, nullptr);
  const std::string written = Generate(*font, kLibraryWrite, dir, "plain.ttf");
  ExpectSanitized(written, dir);
  ExpectSameShapes(source, written);
  // Read without its TrueType data the font is flagged as having the four special glyphs in
  // front, whose fixed entries (U+0000 and U+000D) the written map adds.
  auto map = CharacterMapOf(written);
  EXPECT_EQ(map[0], 1u);
  EXPECT_EQ(map[13], 2u);
  map.erase(0), map.erase(13);
  EXPECT_EQ(CharacterMapOf(source), map);
}

// Without the font order kept, the glyphs of the 8-bit code page come first: the font is
// still sound and every character reaches the same glyph.
TEST_P(GeneratedRealFonts, CodePageOrderKeepsEveryCharacter) {
  const std::string source = GetParam().path;
  ScratchDir dir;
  auto font = ReadLibraryFont(source, 0);
  ASSERT_NE(font, nullptr);
  const std::string written = Generate(*font, kTTWUnicodeGlyphs | kTTWKernTable, dir, "reordered.ttf");
  ExpectSanitized(written, dir);
  auto map = CharacterMapOf(written);
  map.erase(0), map.erase(13);
  const auto expected = CharacterMapOf(source);
  EXPECT_EQ(expected.size(), map.size());
  const auto a = testing::LoadOutlines(source), b = testing::LoadOutlines(written);
  for (const auto& [c, g] : expected) {
    auto it = map.find(c);
    ASSERT_NE(it, map.end()) << c;
    ExpectSameShape(a[g], b[it->second], "character " + std::to_string(c));
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GeneratedRealFonts,
                         ::testing::Values(WrittenFont{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                           WrittenFont{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}));

// FreeType's outline of every glyph flattened to line segments, in font units.
std::vector<std::vector<std::vector<std::pair<double, double>>>> FlatOutlines(const std::string& path) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  std::vector<std::vector<std::vector<std::pair<double, double>>>> glyphs;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return glyphs;
  struct Sink {
    std::vector<std::vector<std::pair<double, double>>> contours;
    std::pair<double, double> at;
  };
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* s = static_cast<Sink*>(u);
    s->at = {double(to->x), double(to->y)};
    s->contours.push_back({s->at});
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    auto* s = static_cast<Sink*>(u);
    s->at = {double(to->x), double(to->y)};
    s->contours.back().push_back(s->at);
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* s = static_cast<Sink*>(u);
    const auto p0 = s->at;
    for (int k = 1; k <= 32; ++k) {
      const double t = k / 32.0, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
      s->contours.back().push_back({a * p0.first + b * c->x + d * to->x, a * p0.second + b * c->y + d * to->y});
    }
    s->at = {double(to->x), double(to->y)};
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* s = static_cast<Sink*>(u);
    const auto p0 = s->at;
    for (int k = 1; k <= 32; ++k) {
      const double t = k / 32.0, m = 1 - t;
      const double a = m * m * m, b = 3 * m * m * t, c = 3 * m * t * t, d = t * t * t;
      s->contours.back().push_back({a * p0.first + b * c1->x + c * c2->x + d * to->x,
                                    a * p0.second + b * c1->y + c * c2->y + d * to->y});
    }
    s->at = {double(to->x), double(to->y)};
    return 0;
  };
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    Sink sink;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) == 0)
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    glyphs.push_back(sink.contours);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return glyphs;
}

using Contours = std::vector<std::vector<std::pair<double, double>>>;

// The distance from (px, py) to the segment from the contour's point k to the next one.
double SegmentDistance(double px, double py, const std::vector<std::pair<double, double>>& contour, size_t k) {
  const auto& [ax, ay] = contour[k];
  const auto& [bx, by] = contour[(k + 1) % contour.size()];
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The largest distance from a point of the first outline to the nearest segment of the second.
// A point whose nearest segment is found no farther than the largest distance so far cannot
// change the answer, so its search ends there. The points follow their contour, and so do
// their nearest segments: the search starts at the segment nearest the previous point and goes
// on along its contour, then through the other contours.
double FarthestDistance(const Contours& from, const Contours& to) {
  double worst = 0;
  size_t nearContour = 0, nearSegment = 0;
  for (const auto& contour : from) {
    for (const auto& [px, py] : contour) {
      double best = 1e30;
      const size_t startContour = nearContour, startSegment = nearSegment;
      for (size_t c = 0; c < to.size() && best > worst; ++c) {
        const size_t other = (startContour + c) % to.size();
        const size_t count = to[other].size();
        const size_t first = c == 0 && startSegment < count ? startSegment : 0;
        for (size_t k = 0; k < count && best > worst; ++k) {
          const size_t segment = (first + k) % count;
          const double distance = SegmentDistance(px, py, to[other], segment);
          if (distance < best) best = distance, nearContour = other, nearSegment = segment;
        }
      }
      worst = std::max(worst, best);
    }
  }
  return worst;
}

class GeneratedCubicFonts : public ::testing::TestWithParam<WrittenFont> {};

// PostScript-flavoured fonts read as cubic outlines and generated as TrueType: the sanitizer
// accepts them and every sampled point of every glyph lies within a unit and a half of the
// cubic source (and the other way round).
TEST_P(GeneratedCubicFonts, QuadraticOutlinesStayWithinAUnitAndAHalfOfTheSource) {
  const std::string source = GetParam().path;
  ScratchDir dir;
  fontlib::CreateLibraryOptions();
  const std::vector<uint8_t> bytes = ReadFileBytes(source);
  fontlib::FONT font(1);
  ASSERT_EQ(fontlib::OTF_READER().ReadFont(bytes, &font, nullptr, 0), 0) << source;
  const std::string written = Generate(font, kLibraryWrite, dir, "converted.ttf");
  ExpectSanitized(written, dir);
  const auto a = FlatOutlines(source), b = FlatOutlines(written);
  ASSERT_EQ(a.size(), b.size());
  // The library's conversion accepts a quadratic whose whole-unit control points lie within a
  // squared distance of 2 (about 1.41 units) of the cubic's; sampling both outlines adds a
  // little to what is measured here.
  for (size_t g = 0; g < a.size(); ++g) {
    EXPECT_LE(FarthestDistance(a[g], b[g]), 1.5) << source << " glyph " << g;
    EXPECT_LE(FarthestDistance(b[g], a[g]), 1.5) << source << " glyph " << g;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GeneratedCubicFonts,
                         ::testing::Values(WrittenFont{"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"},
                                           WrittenFont{"/usr/share/fonts/opentype/urw-base35/C059-Italic.otf"},
                                           WrittenFont{"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"}));

// A font whose only layout is its kerning, with feaLib standing in for the feature compiler:
// the written font has a GPOS and the 16-byte empty GSUB, and HarfBuzz applies the kerning.
TEST(GeneratedLayout, KerningOnlyFontGetsGposAndTheEmptyGsub) {
  ScratchDir dir;
  auto font = ReadLibraryFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0);
  ASSERT_NE(font, nullptr);
  font->storedTables.count = 0;  // no stored layout to fall back on
  int32_t a = -1, v = -1;
  ASSERT_TRUE(font->FindGlyph("A", &a, 0));
  ASSERT_TRUE(font->FindGlyph("V", &v, 0));
  fontlib::GLYPH* left = font->GetGlyph(a);
  while (left->firstPairs.count > 0) left->RemovePair(left->firstPairs.data[0]);
  fontlib::PAIR_REQUEST pair;
  pair.partner = v, pair.value = -300;
  left->SetKerningPair(pair);
  for (int32_t g = 0; g < font->GlyphCount(); ++g) {
    if (g != a && font->GetGlyph(g) != nullptr) font->GetGlyph(g)->ClearFirstPairs();
  }
  LayoutService service;
  service.writeClasses = [](fontlib::FONT&, std::ostream&) {};
  service.writeKernFeature = [](fontlib::FONT&, std::ostream& out) {
    out << "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nfeature kern { pos A V -300; } kern;\n";
  };
  service.compile = [&](const FeatureCompileJob& job, CompiledLayout* result, const auto&) -> int32_t {
    std::string order;
    for (int32_t g : job.glyphOrder) order += std::string(job.font->GetGlyph(g)->GetName()) + "\n";
    testing::WriteFileBytes(dir.Path("order.txt"), std::vector<uint8_t>(order.begin(), order.end()));
    std::string output;
    if (RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/truetype/compile_features.py", job.featureFile,
                    dir.Path("order.txt"), dir.Path("gsub.bin"), dir.Path("gpos.bin")},
                   &output) != 0) {
      ADD_FAILURE() << output;
      return 1;
    }
    result->gsub = ReadFileBytes(dir.Path("gsub.bin"));
    result->gpos = ReadFileBytes(dir.Path("gpos.bin"));
    return 0;
  };
  SetLayoutService(service);
  const std::string written = Generate(*font, kLibraryWrite, dir, "kerned.ttf");
  SetLayoutService({});
  ExpectSanitized(written, dir);
  const std::vector<uint8_t> bytes = ReadFileBytes(written);
  EXPECT_FALSE(TableBytesOf(bytes, "GPOS").empty());
  const std::vector<uint8_t> emptyGsub = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0C,
                                          0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(TableBytesOf(bytes, "GSUB"), emptyGsub);
  std::string shaped, unkerned;
  ASSERT_EQ(RunProgram({"hb-shape", "--no-clusters", "--font-size=2048", written, "AV"}, &shaped), 0) << shaped;
  ASSERT_EQ(RunProgram({"hb-shape", "--no-clusters", "--font-size=2048", "--features=-kern", written, "AV"}, &unkerned), 0);
  const int advance = left->advances[0].x;
  EXPECT_NE(shaped.find("A+" + std::to_string(advance - 300)), std::string::npos) << shaped;
  EXPECT_NE(unkerned.find("A+" + std::to_string(advance)), std::string::npos) << unkerned;
}

}  // namespace
}  // namespace truetype
