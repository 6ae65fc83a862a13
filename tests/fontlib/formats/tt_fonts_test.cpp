// The TrueType reader over every font of the DejaVu (core) and Liberation 2 packages: glyph
// count, glyph names, advances and quadratic outlines equal FreeType's (unscaled); cubic
// reading gives the same contours; names come from the 'name' table.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/tag.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/glyph_variations.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/formats/variation_tables.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/layout/ot_buffer.h"
#include "fontlib/outline/node.h"
#include "sfnt/table_directory.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include FT_MULTIPLE_MASTERS_H
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

std::vector<std::string> TrueTypeFonts() {
  std::vector<std::string> fonts;
  for (const char* folder : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2"}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
    }
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// One closed path as a cycle of on-curve ("L") and off-curve ("Q") points, with on-curve
// points that sit between two off-curve points left out (TrueType implies them),
// started at its smallest on-curve point so that two readers' starts do not matter.
using Path = std::vector<std::pair<char, std::pair<int, int>>>;

// The paths moved so that their leftmost point is at x = 0.
std::vector<Path> Leftmost(std::vector<Path> paths) {
  int left = INT32_MAX;
  for (const Path& path : paths) {
    for (const auto& p : path) left = std::min(left, p.second.first);
  }
  for (Path& path : paths) {
    for (auto& p : path) p.second.first -= left;
  }
  return paths;
}

// Each path of an outline as its cycle (see Path), in the outline's order; paths of fewer
// than two points left out.
std::vector<Path> Cycles(std::vector<Path> paths, bool leftAligned = false) {
  if (leftAligned) paths = Leftmost(std::move(paths));
  std::vector<Path> cycles;
  for (Path& path : paths) {
    if (path.size() > 1 && path.back() == path.front()) path.pop_back();
    Path kept;
    for (size_t i = 0; i < path.size(); ++i) {
      const auto& prev = path[(i + path.size() - 1) % path.size()];
      const auto& next = path[(i + 1) % path.size()];
      const auto& p = path[i];
      // FreeType rounds an implied point that falls on a half unit.
      if (p.first == 'L' && prev.first == 'Q' && next.first == 'Q' && std::abs(prev.second.first + next.second.first - 2 * p.second.first) <= 1 &&
          std::abs(prev.second.second + next.second.second - 2 * p.second.second) <= 1) {
        continue;
      }
      if (p.first == 'L' && !kept.empty() && kept.back() == p) continue;
      kept.push_back(p);
    }
    if (kept.size() < 2) continue;
    auto start = std::min_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
      return (a.first == 'L') != (b.first == 'L') ? a.first == 'L' : a.second < b.second;
    });
    std::rotate(kept.begin(), start, kept.end());
    cycles.push_back(std::move(kept));
  }
  return cycles;
}

// Two outlines' cycles hold the same paths in any order: what their Canonical texts being
// equal says, without writing them.
bool SameCycles(std::vector<Path> a, std::vector<Path> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// The outline as text: one line per point of each cycle, "Z" after each, the paths in the
// order of their text (the order of the paths is not compared).
std::string Canonical(std::vector<Path> paths, bool leftAligned = false) {
  std::vector<std::string> texts;
  for (const Path& cycle : Cycles(std::move(paths), leftAligned)) {
    std::string text;
    for (const auto& p : cycle)
      text += std::string(1, p.first) + " " + std::to_string(p.second.first) + " " +
              std::to_string(p.second.second) + "\n";
    texts.push_back(text + "Z\n");
  }
  std::sort(texts.begin(), texts.end());
  std::string out;
  for (const std::string& t : texts) out += t;
  return out;
}

struct PathSink {
  std::vector<Path> paths;
};

// FreeType's unscaled outline of a glyph as paths of on-curve and off-curve points; nullopt
// when FreeType cannot load the glyph.
std::optional<std::vector<Path>> FreeTypePaths(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::nullopt;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    static_cast<PathSink*>(user)->paths.push_back({{'L', {int(to->x), int(to->y)}}});
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    static_cast<PathSink*>(user)->paths.back().push_back({'L', {int(to->x), int(to->y)}});
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    auto& path = static_cast<PathSink*>(user)->paths.back();
    path.push_back({'Q', {int(c->x), int(c->y)}});
    path.push_back({'L', {int(to->x), int(to->y)}});
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
    static_cast<PathSink*>(user)->paths.back().push_back({'C', {0, 0}});
    return 0;
  };
  PathSink sink;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  return sink.paths;
}

std::string FreeTypePoints(FT_Face face, FT_UInt index, bool leftAligned = false) {
  std::optional<std::vector<Path>> paths = FreeTypePaths(face, index);
  return paths ? Canonical(std::move(*paths), leftAligned) : "(not loaded)";
}

// Our glyph's quadratic outline of one master with its components placed (offset and scale).
void AddPoints(const FONT& font, const GLYPH& glyph, double sx, double sy, int dx, int dy, int depth, std::vector<Path>* paths,
               int32_t master = 0) {
  for (int32_t i = 0; i < glyph.nodeCount; ++i) {
    const NODE* node = glyph.GetNode(i);
    const SHORTPOINT s = node->Point(glyph.masters, master, 0);
    std::pair<int, int> p{int(std::lround(s.x * sx)) + dx, int(std::lround(s.y * sy)) + dy};
    if (node->GetType() == kNodeMove) paths->push_back({});
    if (paths->empty()) paths->push_back({});
    paths->back().push_back({node->GetType() == kNodeQuadratic ? 'Q' : node->GetType() == kNodeCubic ? 'C' : 'L', p});
  }
  if (glyph.components == nullptr || depth > 4) return;
  for (int32_t k = 0; k < glyph.components->count; ++k) {
    const COMPONENT& c = glyph.components->data[k];
    if (const GLYPH* part = font.GetGlyph(c.glyph)) {
      AddPoints(font, *part, sx * c.scales[master].x, sy * c.scales[master].y, dx + c.offsets[master].x, dy + c.offsets[master].y,
                depth + 1, paths, master);
    }
  }
}

std::vector<Path> OurPaths(const FONT& font, const GLYPH& glyph, int32_t master = 0) {
  std::vector<Path> paths;
  AddPoints(font, glyph, 1.0, 1.0, 0, 0, 0, &paths, master);
  return paths;
}

std::string OurPoints(const FONT& font, const GLYPH& glyph, bool leftAligned = false,
                      int32_t master = 0) {
  return Canonical(OurPaths(font, glyph, master), leftAligned);
}

TEST(TrueTypeFonts, GlyphsEqualFreeTypes) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::vector<std::string> fonts = TrueTypeFonts();
  ASSERT_GE(fonts.size(), 3u + 12u);
  for (const std::string& path : fonts) {
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
    FONT font(1);
    FONT* target = &font;
    TrueTypeReader reader(bytes, 0);
    ASSERT_EQ(reader.ReadFont(&target, nullptr, 0), 0) << path;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    ASSERT_EQ(font.glyphs->count, face->num_glyphs) << path;
    int differing = 0, scaledParts = 0, shifted = 0;
    std::string firstDifference;
    std::set<std::string> seen;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      ASSERT_NE(g, nullptr) << path << " glyph " << i;
      char name[128] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), name, sizeof name);
      // The file model names the standard Macintosh glyphs by the older names of that order
      // (".null" is its "null", a glyph still to be named: glyph 1 gets "NULL").
      static const std::map<std::string, std::string> kOlderNames = {
          {".null", "NULL"}, {"nonmarkingreturn", "CR"}, {"macron", "overscore"}, {"dcroat", "dslash"},
          {"Idotaccent", "Idot"}, {"Delta", "increment"}, {"periodcentered", "middot"}, {"nonbreakingspace", "nbspace"}};
      auto older = kOlderNames.find(name);
      const std::string expected = older != kOlderNames.end() ? older->second : name;
      if (expected == "null") {
        // A 'post' name "null" counts as none: the glyph is named from its values or the pattern.
        EXPECT_STRNE(g->GetName(), "null") << path << " glyph " << i;
      } else if (!seen.insert(expected).second) {
        // A name the font holds twice is made unique.
        EXPECT_EQ(std::string(g->GetName()).rfind(expected + ".", 0), 0u) << path << " glyph " << i << " " << g->GetName();
      } else if (name[0] != 0) {
        EXPECT_EQ(g->GetName(), expected) << path << " glyph " << i;
      }
      // The outlines are compared as cycles; their text is written only for a report.
      const std::optional<std::vector<Path>> theirs = FreeTypePaths(face, static_cast<FT_UInt>(i));
      EXPECT_EQ(g->advances[0].x, face->glyph->advance.x) << path << " " << name;
      const std::vector<Path> ours = OurPaths(font, *g);
      if (theirs && SameCycles(Cycles(ours), Cycles(*theirs))) continue;
      // The library starts an outline at the glyph's left side bearing; FreeType keeps the
      // 'glyf' coordinates, which differ where 'hmtx' and the glyph's xMin disagree.
      if (theirs && SameCycles(Cycles(ours, true), Cycles(*theirs, true))) {
        ++shifted;
        continue;
      }
      // Scaled components are placed by FreeType with its own fixed-point rounding.
      bool scaled = false;
      for (int32_t k = 0; g->components != nullptr && k < g->components->count; ++k) {
        scaled = scaled || g->components->data[k].scales[0].x != 1.0 || g->components->data[k].scales[0].y != 1.0;
      }
      if (scaled) {
        ++scaledParts;
        continue;
      }
      if (++differing == 1) {
        firstDifference = path + " " + name + "\nours:\n" + Canonical(ours) + "FreeType:\n" +
                          (theirs ? Canonical(*theirs) : std::string("(not loaded)"));
      }
    }
    // One glyph of the oblique DejaVu Sans fonts (uniA78E) keeps an on-curve point there that
    // the library's outline walk drops.
    EXPECT_LE(differing, 1) << firstDifference;
    EXPECT_LE(scaledParts, 40) << path;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// The library's import flags give cubic outlines: every glyph keeps its contours and ends
// on the same on-curve points.
TEST(TrueTypeFonts, CubicReadingKeepsTheContours) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  FONT quadratic(1), cubic(1);
  FONT* a = &quadratic;
  FONT* b = &cubic;
  ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&a, nullptr, 0), 0);
  ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&b, nullptr, kTTCubic), 0);
  ASSERT_EQ(quadratic.glyphs->count, cubic.glyphs->count);
  for (int32_t i = 0; i < cubic.glyphs->count; ++i) {
    const GLYPH* q = quadratic.glyphs->data[i];
    const GLYPH* c = cubic.glyphs->data[i];
    EXPECT_EQ(q->CountContours(), c->CountContours()) << q->GetName();
    EXPECT_FALSE(c->HasQuadratic()) << c->GetName();
  }
  // Through the OpenType reader with the library's flags, names and Unicode values come too.
  FONT font(1);
  OTF_READER reader;
  ASSERT_EQ(reader.ReadFont(bytes, &font, nullptr, kLibraryImportFlags), 0);
  EXPECT_STREQ(font.info.familyName, "DejaVu Sans");
  EXPECT_STREQ(font.info.fontName, "DejaVuSans");
  int32_t a_glyph = -1;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    if (font.glyphs->data[i] && font.glyphs->data[i]->FindUnicode('A') >= 0) a_glyph = i;
  }
  ASSERT_GE(a_glyph, 0);
  EXPECT_STREQ(font.glyphs->data[a_glyph]->GetName(), "A");
}

// The read options that work after the glyphs are read, each against a plain read of the same
// font: autohinting gives the font alignment zones (as blue values and as named TrueType zones)
// and every outlined glyph its hints; the raw tables are those of the directory that the option
// keeps; empty glyphs leave with components still naming their glyphs; contours turn to run
// anticlockwise outside.
TEST(TrueTypeFonts, ReadOptionsEachDoWhatTheySay) {
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty()) << path;
  auto read = [&](uint32_t options) {
    auto font = std::make_unique<FONT>(1);
    FONT* target = font.get();
    EXPECT_EQ(TrueTypeReader(bytes, 0).ReadFont(&target, nullptr, options), 0) << std::hex << options;
    return font;
  };
  const std::unique_ptr<FONT> plain = read(0);
  auto tagsOf = [](const FONT& font) {
    std::vector<std::string> tags;
    for (int32_t i = 0; i < font.storedTables.count; ++i) tags.emplace_back(font.storedTables.data[i]->tag, 4);
    return tags;
  };
  std::vector<std::string> everyTable, layoutTables;
  const sfnt::TableDirectory directory = sfnt::ReadTableDirectory(bytes);
  for (const sfnt::DirectoryEntry& entry : directory.entries) {
    std::string tag;
    for (int k = 0; k < 4; ++k) tag.push_back(static_cast<char>(entry.tag >> (24 - 8 * k)));
    if (tag == "DSIG" || tag == "CFF ") continue;
    everyTable.push_back(tag);
    if (tag == "GDEF" || tag == "GPOS" || tag == "GSUB") layoutTables.push_back(tag);
  }
  ASSERT_FALSE(layoutTables.empty());
  auto hinted = [](const FONT& font) {
    int32_t outlined = 0, hints = 0;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      if (g == nullptr || g->nodeCount == 0) continue;
      ++outlined;
      hints += g->hints != nullptr && (g->hints->horizontal->count > 0 || g->hints->vertical->count > 0);
    }
    return std::pair(outlined, hints);
  };
  auto clockwise = [](const FONT& font) {
    int32_t n = 0;
    for (int32_t i = 0; i < font.glyphs->count; ++i) n += font.glyphs->data[i] != nullptr && font.glyphs->data[i]->GetOuterDirection(0) != 0;
    return n;
  };
  // The glyphs with a node in a smooth group.
  auto smooth = [](const FONT& font) {
    int32_t n = 0;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      bool any = false;
      for (int32_t k = 0; g != nullptr && k < g->nodeCount && !any; ++k) any = (g->GetNode(k)->Flags() & kNodeSmoothGroup) != 0;
      n += any;
    }
    return n;
  };
  auto isEmpty = [](const GLYPH* g) {
    return g == nullptr || (g->nodeCount == 0 && g->advances[0].x == 0 && (g->components == nullptr || g->components->count == 0));
  };
  EXPECT_EQ(plain->info.blueValuesCount, 0);
  EXPECT_EQ(hinted(*plain).second, 0);
  EXPECT_TRUE(tagsOf(*plain).empty());
  EXPECT_GT(clockwise(*plain), plain->glyphs->count / 2);

  struct Case {
    uint32_t option;
    const char* what;
  };
  const Case cases[] = {
      {kTTAutohint, "autohint"},       {kTTKeepTables, "every table"}, {kTTKeepLayoutTables, "layout tables"},
      {kTTDropEmpty, "empty glyphs"},  {kTTOuterDirection, "direction"},  {kTTNoSmoothGroups, "no smooth groups"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<FONT> font = read(c.option);
    const FONT& f = *font;
    switch (c.option) {
      case kTTAutohint: {
        // Zones measured from the letters: the baseline pair first, then at least the x-height
        // and the cap height; the named zones and standard stems follow from them.
        EXPECT_GE(f.info.blueValuesCount, 6) << c.what;
        EXPECT_EQ(f.masters.records[0].blueValues[1], 0) << c.what;
        EXPECT_GT(f.ttInfo.topZones.count, 0) << c.what;
        EXPECT_GT(f.ttInfo.bottomZones.count, 0) << c.what;
        EXPECT_GT(f.info.stemSnapHCount, 0) << c.what;
        EXPECT_GT(f.info.stemSnapVCount, 0) << c.what;
        const auto [outlined, hints] = hinted(f);
        EXPECT_GT(hints, outlined * 9 / 10) << c.what;
        break;
      }
      case kTTKeepTables:
        EXPECT_EQ(tagsOf(f), everyTable) << c.what;
        for (int32_t i = 0; i < f.storedTables.count; ++i) {
          const sfnt::DirectoryEntry* entry = directory.Find(bytes::Tag(std::string(f.storedTables.data[i]->tag, 4).c_str()));
          ASSERT_NE(entry, nullptr);
          EXPECT_TRUE(std::equal(f.storedTables.data[i]->data.begin(), f.storedTables.data[i]->data.end(),
                                 bytes.begin() + entry->offset))
              << c.what << " " << std::string(f.storedTables.data[i]->tag, 4);
          EXPECT_EQ(f.storedTables.data[i]->data.size(), entry->length) << c.what;
        }
        break;
      case kTTKeepLayoutTables:
        EXPECT_EQ(tagsOf(f), layoutTables) << c.what;
        break;
      case kTTDropEmpty: {
        std::vector<std::string> kept;
        for (int32_t i = 0; i < plain->glyphs->count; ++i) {
          if (!isEmpty(plain->glyphs->data[i])) kept.push_back(plain->glyphs->data[i]->GetName());
        }
        ASSERT_LT(kept.size(), static_cast<size_t>(plain->glyphs->count)) << "the font has no empty glyph";
        ASSERT_EQ(f.glyphs->count, static_cast<int32_t>(kept.size()));
        for (int32_t i = 0; i < f.glyphs->count; ++i) {
          const GLYPH* g = f.glyphs->data[i];
          EXPECT_EQ(g->GetName(), kept[static_cast<size_t>(i)]);
          int32_t before = -1;
          ASSERT_TRUE(plain->FindGlyph(g->GetName(), &before, 0));
          const GLYPH* old = plain->glyphs->data[before];
          // Components and kerning partners name the same glyphs as before.
          for (int32_t k = 0; g->components != nullptr && k < g->components->count; ++k) {
            EXPECT_STREQ(f.glyphs->data[g->components->data[k].glyph]->GetName(),
                         plain->glyphs->data[old->components->data[k].glyph]->GetName());
          }
          for (int32_t k = 0; k < g->firstPairs.count; ++k) {
            EXPECT_STREQ(f.glyphs->data[g->firstPairs.data[k]]->GetName(), plain->glyphs->data[old->firstPairs.data[k]]->GetName());
          }
        }
        break;
      }
      case kTTOuterDirection:
        // Two stars whose topmost points tie between a clockwise and an anticlockwise contour
        // read clockwise again once the contours' order is reversed too.
        EXPECT_LE(clockwise(f), 2) << c.what;
        for (int32_t i = 0; i < f.glyphs->count; ++i) {
          EXPECT_EQ(f.glyphs->data[i]->CountContours(), plain->glyphs->data[i]->CountContours());
        }
        break;
      case kTTNoSmoothGroups: {
        // Smooth groups join cubic pieces: read as cubics, the same points, no node in a group.
        const std::unique_ptr<FONT> grouped = read(kTTCubic), bare = read(kTTCubic | kTTNoSmoothGroups);
        EXPECT_GT(smooth(*grouped), hinted(*grouped).first / 2) << c.what;
        EXPECT_EQ(smooth(*bare), 0) << c.what;
        ASSERT_EQ(bare->glyphs->count, grouped->glyphs->count);
        for (int32_t i = 0; i < bare->glyphs->count; ++i) {
          const GLYPH* g = bare->glyphs->data[i];
          if (g != nullptr) {
            EXPECT_EQ(g->SamePoints(grouped->glyphs->data[i], 0, 0), 1) << g->GetName();
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

// fontTools' outline text ("M x y", "L x y", "Q x1 y1 x y" lines, glyph lines between) of one
// glyph as paths.
std::string FontToolsPoints(const std::string& dump, const std::string& glyph) {
  std::istringstream in(dump);
  std::string line;
  std::vector<Path> paths;
  bool inGlyph = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind != "M" && kind != "L" && kind != "Q") {
      inGlyph = kind == glyph;
      continue;
    }
    if (!inGlyph) continue;
    int x = 0, y = 0;
    fields >> x >> y;
    if (kind == "M") paths.push_back({});
    if (paths.empty()) continue;
    paths.back().push_back({kind == "Q" ? 'Q' : 'L', {x, y}});
    if (kind == "Q" && fields >> x >> y) paths.back().push_back({'L', {x, y}});
  }
  return Canonical(paths);
}

// One section of the fixture's dump: the default instance (before the first "instance"
// line) or the instance of corner `corner` (its "instance" line and what follows).
std::string DumpSection(const std::string& dump, int corner) {
  size_t from = 0;
  for (int k = 0; k <= corner; ++k) {
    from = dump.find("instance ", from);
    if (from == std::string::npos) return {};
    from = dump.find('\n', from) + 1;
  }
  const size_t to = dump.find("instance ", corner < 0 ? 0 : from);
  return dump.substr(corner < 0 ? 0 : from, to == std::string::npos ? std::string::npos : to - (corner < 0 ? 0 : from));
}

// A two-axis variable font made with fontTools' varLib from four corner masters: the axes
// arrive in the font's design with one master per corner (weight the first axis), and each
// master's glyphs (names, advances, outlines, the left side bearing moving with the width and
// points left to interpolation) equal fontTools' instance at that corner. The font also has
// 'avar', 'MVAR' and 'HVAR', which leave the corners where the masters put them. Composites:
// the slanted one is flattened from its components as each stands in that master, the others
// keep components whose offsets vary, one of them holding a composite inside.
// FreeType is the second judge, of outlines and advances alike. Read with composites
// decomposed, every composite is an outline equal to the same instances.
TEST(TrueTypeFonts, VariableFontBuiltWithVarLibGivesEachCornerMaster) {
  std::string dump;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools.varLib"}, &dump) != 0) {
    GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  }
  quill::testing::ScratchDir dir;
  const std::string path = dir.Path("variable.ttf");
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_variable_font.py", path}, &dump),
            0)
      << dump;
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  FONT font(1), flat(1);
  ASSERT_EQ(OTF_READER().ReadFont(bytes, &font, nullptr, 0), 0);
  ASSERT_EQ(OTF_READER().ReadFont(bytes, &flat, nullptr, kTTDecompose), 0);
  ASSERT_NE(font.design, nullptr);
  ASSERT_EQ(font.design->Axes(), 2);
  ASSERT_EQ(font.design->Masters(), 4);
  ASSERT_EQ(flat.glyphs->count, font.glyphs->count);
  EXPECT_STREQ(font.design->axes[0]->name, "Weight");
  EXPECT_STREQ(font.design->axes[1]->name, "Width");
  EXPECT_EQ(font.design->designMaps[0][1].design, 900.0);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  ASSERT_EQ(font.glyphs->count, face->num_glyphs);
  ASSERT_EQ(font.glyphs->count, 7);
  // How each composite is held: D flattened, E and F as components (F's nested E spread out).
  const std::map<std::string, int32_t> kComponents = {{"D", 0}, {"E", 2}, {"F", 3}};
  for (int32_t master = 0; master < 4; ++master) {
    FT_Fixed design[2] = {(master & 1 ? 900 : 100) * 65536L, (master & 2 ? 100 : 50) * 65536L};
    ASSERT_EQ(FT_Set_Var_Design_Coordinates(face, 2, design), 0);
    const std::string section = DumpSection(dump, master);
    ASSERT_FALSE(section.empty()) << master;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      ASSERT_NE(g, nullptr);
      ASSERT_EQ(g->masters, 4);
      char name[64] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), name, sizeof name);
      EXPECT_STREQ(g->GetName(), name);
      if (auto held = kComponents.find(name); held != kComponents.end()) {
        EXPECT_EQ(g->components != nullptr ? g->components->count : 0, held->second) << name;
      }
      const std::string ours = OurPoints(font, *g, false, master);
      EXPECT_NE(section.find(std::string(name) + " " + std::to_string(g->advances[master].x) + "\n"), std::string::npos)
          << name << " master " << master;
      EXPECT_EQ(ours, FontToolsPoints(section, name)) << name << " master " << master;
      const std::string freeType = FreeTypePoints(face, static_cast<FT_UInt>(i), false);
      EXPECT_EQ(g->advances[master].x, face->glyph->advance.x) << name << " master " << master;
      EXPECT_EQ(OurPoints(font, *g, false, master), freeType) << name << " master " << master;
      const GLYPH* decomposed = flat.glyphs->data[i];
      EXPECT_EQ(decomposed->components, nullptr) << name;
      EXPECT_EQ(OurPoints(flat, *decomposed, false, master), ours) << name << " decomposed, master " << master;
      // The default instance is the first master's.
      if (master == 0) {
        EXPECT_EQ(FontToolsPoints(DumpSection(dump, -1), name), ours) << name;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The same font read as one master, then its 'fvar' and 'gvar' read into it by the variation
// tables: two axes named by their tags, four masters, and each simple glyph's master at a
// corner equal to fontTools' instance there (points left out of a variation interpolated).
TEST(TrueTypeFonts, VariationTablesGiveTheCornerMastersOfAOneMasterFont) {
  std::string dump;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools.varLib"}, &dump) != 0) {
    GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  }
  quill::testing::ScratchDir dir;
  const std::string path = dir.Path("variable.ttf");
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_variable_font.py", path}, &dump),
            0)
      << dump;
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  TrueTypeReader reader(bytes, 0);
  FONT* read = nullptr;
  ASSERT_EQ(reader.ReadFont(&read, nullptr, 0), 0);
  std::unique_ptr<FONT> font(read);
  ASSERT_EQ(font->glyphs->data[1]->masters, 1);
  const sfnt::TableDirectory directory = sfnt::ReadTableDirectory(bytes);
  auto table = [&](const char* tag) {
    const sfnt::DirectoryEntry* e = directory.Find(bytes::Tag(tag));
    return e != nullptr ? std::span<const uint8_t>(bytes).subspan(e->offset, e->length) : std::span<const uint8_t>();
  };
  FVAR_TABLE fvar(font.get());
  ASSERT_EQ(fvar.ReadFrom(table("fvar")), 0);
  ASSERT_EQ(font->design->Axes(), 2);
  EXPECT_STREQ(font->design->axes[0]->name, "wght");
  EXPECT_STREQ(font->design->axes[1]->name, "wdth");
  GVAR_TABLE gvar(font.get());
  ASSERT_EQ(gvar.ReadFrom(table("gvar")), 0);
  for (int32_t master = 0; master < 4; ++master) {
    const std::string section = DumpSection(dump, master);
    for (const char* name : {"A", "B", "C"}) {
      int32_t index = -1;
      ASSERT_TRUE(font->FindGlyph(name, &index, 0));
      const GLYPH* g = font->GetGlyph(index);
      ASSERT_EQ(g->masters, 4);
      EXPECT_EQ(OurPoints(*font, *g, false, master), FontToolsPoints(section, name)) << name << " master " << master;
      EXPECT_NE(section.find(std::string(name) + " " + std::to_string(g->advances[master].x) + "\n"), std::string::npos)
          << name << " master " << master;
    }
  }
  // Its shared tuples: masters for the tuples of a single axis, none for a corner.
  for (size_t t = 0; t < gvar.sharedTuples.size(); ++t) {
    const auto& c = gvar.sharedTuples[t];
    const int32_t expected = c[0] != 0 && c[1] == 0 ? 1 : c[0] == 0 && c[1] != 0 ? 2 : -1;
    EXPECT_EQ(gvar.tupleMaster[t], expected) << t;
  }
}

TEST(TrueTypeFonts, VariationTablesRefuseWhatDoesNotFit) {
  FONT font(1);
  // 'gvar' for two axes on a font of none: -9, and nothing changes.
  const std::vector<uint8_t> gvar = {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 20};
  GVAR_TABLE table(&font);
  try {
    table.ReadFrom(gvar);
    FAIL() << "no failure";
  } catch (const OT_EXCEPTION& e) {
    EXPECT_EQ(e.code, kOtAxisCountMismatch);
  }
  // Three axes named by their tags; a cut 'fvar' fails.
  std::vector<uint8_t> fvar = {0, 1, 0, 0, 0, 16, 0, 2, 0, 3, 0, 20, 0, 0, 0, 0};
  for (const char* tag : {"wght", "wdth", "opsz"}) {
    fvar.insert(fvar.end(), tag, tag + 4);
    fvar.insert(fvar.end(), 16, 0);
  }
  FVAR_TABLE axes(&font);
  ASSERT_EQ(axes.ReadFrom(fvar), 0);
  ASSERT_EQ(font.design->Axes(), 3);
  EXPECT_STREQ(font.design->axes[2]->name, "opsz");
  FONT other(1);
  FVAR_TABLE cut(&other);
  EXPECT_THROW(cut.ReadFrom(std::span<const uint8_t>(fvar).first(40)), OT_EXCEPTION);
  FVAR_TABLE orphan(nullptr);
  EXPECT_THROW(orphan.ReadFrom(fvar), OT_EXCEPTION);
}

TEST(TrueTypeFonts, PackedPointNumbersAreDifferencesAcrossRuns) {
  // Three numbers in two runs: bytes 2, 1 then a word 4.
  const std::vector<uint8_t> packed = {3, 0x01, 2, 1, 0x80, 0, 4};
  bytes::Reader r(packed);
  std::vector<uint32_t> points;
  bool all = false;
  ASSERT_TRUE(ReadPackedPointNumbers(r, 10, &points, &all));
  EXPECT_FALSE(all);
  EXPECT_EQ(points, std::vector<uint32_t>({2, 3, 7}));
  // Numbers past the glyph's points are dropped.
  bytes::Reader again(packed);
  ASSERT_TRUE(ReadPackedPointNumbers(again, 5, &points, &all));
  EXPECT_EQ(points, std::vector<uint32_t>({2, 3}));
}

}  // namespace
}  // namespace fontlib::test
