// A font made from nothing on the real program (Xvfb, SDL back end, XTest input): File ▸ New,
// a rectangle, an ellipse and a triangle drawn with the shape tools and the pen in the outline
// windows of A, B and C, the family named and the units per em set to 2048 in Font Information
// (the glyphs scaled with them), then File ▸ Generate Font Files chosen in the dialog's popups
// as OpenType PS, Windows Type 1 and TrueType. Each file passes its
// judges, FreeType finds every drawn glyph with the box it was drawn with on the screen, and
// the file reopened in the editor shows the glyphs in its cells as FreeType draws them. The
// strikes made from the outlines leave through File ▸ Export ▸ BDF and match FreeType's
// renders of the outlines at 12, 24 and 72 pixels. An output folder that cannot be written
// gives its alert and no file.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/e2e/font_judges.h"
#include "tests/app/e2e/font_window_grid.h"
#include "tests/app/e2e/pointer_drag.h"
#include "tests/app/e2e/road_test.h"
#include "tests/app/e2e/wait.h"
#include "tests/app/fontwindow/freetype_cells.h"
#include "tests/support/test_files.h"

namespace {

using quill::testing::XScreen;

// The outline view's guides as the screen shows them: the dotted grey columns of the origin
// and of the advance width, and the baseline, the dotted row through the origin's mark.
struct ViewGuides {
  int origin_x = -1, width_x = -1, baseline_y = -1;
  bool found() const { return origin_x >= 0 && width_x > origin_x && baseline_y >= 0; }
};

constexpr unsigned long kGuideInk = 0x808080, kPaper = 0xFFFFFF, kMarkInk = 0x3E3E3E;
constexpr int kGuideDots = 40;  // dots a guide shows at least, below the palettes

// Searches the area (x in [left, right), y in [top, bottom)) of the last picture. A guide is a
// dotted line: its ink changes to the paper and back many times along it, which the windows'
// solid grey edges never do.
ViewGuides FindGuides(const XScreen& screen, int left, int top, int right, int bottom) {
  const auto dots = [&](int x0, int y0, int dx, int dy, int length) {
    int changes = 0;
    for (int i = 1; i < length; ++i) {
      const unsigned long a = screen.Pixel(x0 + (i - 1) * dx, y0 + (i - 1) * dy), b = screen.Pixel(x0 + i * dx, y0 + i * dy);
      changes += (a == kGuideInk && b == kPaper) || (a == kPaper && b == kGuideInk);
    }
    return changes / 2;
  };
  ViewGuides guides;
  std::vector<int> columns;
  for (int x = left; x < right; ++x)
    if (dots(x, top, 0, 1, bottom - top) >= kGuideDots) columns.push_back(x);
  if (columns.size() < 2) return guides;
  guides.origin_x = columns.front();
  guides.width_x = columns.back();
  for (int y = top; y < bottom && guides.baseline_y < 0; ++y) {
    if (dots(guides.origin_x, y, 1, 0, guides.width_x - guides.origin_x) < kGuideDots) continue;
    for (int x = guides.origin_x - 6; x <= guides.origin_x + 6; ++x)
      if (screen.Pixel(x, y) == kMarkInk) guides.baseline_y = y;
  }
  return guides;
}

// A box in font units, y up.
struct Box {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// What FreeType finds of the glyph of `code` in a font file, unscaled.
struct GlyphInFile {
  bool found = false;
  Box box;
  double advance = 0;
  int contours = 0;
};

// The family name, PostScript name and the glyphs of `codes` of the font file.
struct FontInFile {
  bool opened = false;
  std::string family, postscript;
  int units_per_em = 0;
  std::vector<GlyphInFile> glyphs;
};

FontInFile ReadWithFreeType(const std::string& path, const std::string& codes) {
  FontInFile font;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return font;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    font.opened = true;
    font.units_per_em = face->units_per_EM;
    font.family = face->family_name != nullptr ? face->family_name : "";
    const char* postscript = FT_Get_Postscript_Name(face);
    font.postscript = postscript != nullptr ? postscript : "";
    for (const char code : codes) {
      GlyphInFile glyph;
      const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(code));
      if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0) {
        FT_BBox box;
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        glyph = {true, {double(box.xMin), double(box.yMin), double(box.xMax), double(box.yMax)},
                 double(face->glyph->metrics.horiAdvance), face->glyph->outline.n_contours};
      }
      font.glyphs.push_back(glyph);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return font;
}

// One glyph drawn: the tool's key, the points pressed relative to the origin (pixels, y down
// from the baseline) and whether they are the corners of one drag (a shape tool) or clicks of
// the pen, the last closing the contour on the first.
struct Drawing {
  char code;
  const char* tool_key;
  bool drag;
  std::vector<std::pair<int, int>> points;
};

const Drawing kDrawings[] = {
    {'A', "1", true, {{100, -300}, {300, -50}}},              // the rectangle tool
    {'B', "3", true, {{80, -350}, {350, -10}}},               // the ellipse tool
    {'C', "6", false, {{80, -10}, {350, -10}, {215, -330}}},  // the pen: a triangle
};

// The box of the drawing in font units, at `units_per_pixel`.
Box DrawnBox(const Drawing& drawing, double units_per_pixel) {
  Box box{1e9, 1e9, -1e9, -1e9};
  for (const auto& [x, y] : drawing.points) {
    box.x_min = std::min(box.x_min, x * units_per_pixel);
    box.x_max = std::max(box.x_max, x * units_per_pixel);
    box.y_min = std::min(box.y_min, -y * units_per_pixel);
    box.y_max = std::max(box.y_max, -y * units_per_pixel);
  }
  return box;
}

constexpr const char* kFamily = "Road Drawn";
constexpr const char* kPostScriptName = "RoadDrawn-Regular";
constexpr const char* kGenerateTitle = "Generate Font Files";

class DrawnFontRoad : public e2e::RoadTest {
 protected:
  DrawnFontRoad() : RoadTest("quill-drawn-font-") {}

  // The files in the output folder (the program's current folder, the scratch home).
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_.root()))
      if (e.is_regular_file()) names.insert(e.path().filename());
    return names;
  }
  // Waits for a new file named `name` to appear beside `before` with bytes in it.
  bool WaitForNewFile(const std::set<std::string>& before, const std::string& name, int ms) {
    const std::string path = home_.root() + "/" + name;
    for (int waited = 0; waited < ms; waited += 200) {
      if (!before.count(name) && std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
      e2e::Settle(200);
    }
    return false;
  }

  // The popup of the open dialog at (`x`, `y`) from the dialog's corner, opened with a click
  // and moved `downs` entries down from the one it shows (up when negative).
  void ChooseInPopup(Window dialog, int x, int y, int downs) {
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(screen_.Geometry(dialog, &left, &top, &width, &height));
    screen_.Click(left + x, top + y);
    e2e::Settle(500);
    for (int i = 0; i < std::abs(downs); ++i) screen_.KeyChord({downs > 0 ? "Down" : "Up"});
    screen_.KeyChord({"Return"});
    e2e::Settle(500);
  }

  // File ▸ Generate Font Files, the platform and format moved `platform_downs` and
  // `format_downs` entries down (up when negative) from the choices the dialog remembers from
  // its last run, then Generate (the default button).
  void Generate(e2e::ProgramProcess& program, Window frame, int platform_downs, int format_downs) {
    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "Alt_L", "g"});
    const Window dialog = screen_.WaitForWindow(kGenerateTitle, 10000);
    ASSERT_NE(dialog, 0u) << program.Output();
    e2e::Settle(500);
    if (platform_downs != 0) ChooseInPopup(dialog, 280, 75, platform_downs);
    if (format_downs != 0) ChooseInPopup(dialog, 280, 106, format_downs);
    screen_.Focus(dialog);
    screen_.KeyChord({"Return"});
  }

  // The started program's frame (in `frame`), File ▸ New and the glyphs of kDrawings drawn in
  // the new font; the font units per screen pixel of the outline view (0 when a step failed,
  // and the test with it).
  double DrawANewFont(e2e::ProgramProcess& program, Window* frame) {
    *frame = StartFrame(program);
    if (*frame == 0) return 0;
    e2e::Settle(1000);
    screen_.Focus(*frame);
    screen_.KeyChord({"Control_L", "n"});
    const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, *frame, e2e::kStartMs);
    if (grid.columns < 4) {
      ADD_FAILURE() << "File ▸ New showed no font window\n" << program.Output();
      return 0;
    }
    return DrawTheGlyphs(program, *frame, grid);
  }

  // Draws every glyph of kDrawings in its outline window, opened from its cell; answers the
  // font units per screen pixel of the outline view (0 when a step failed, and the test with it).
  double DrawTheGlyphs(e2e::ProgramProcess& program, Window frame, const e2e::GridOnScreen& grid) {
    e2e::Settle(1000);  // the new font window's cells painting
    screen_.Focus(frame);
    screen_.DoubleClick(grid.CentreX('A'), grid.CentreY('A'));
    int left = 0, top = 0, width = 0, height = 0;
    screen_.Geometry(frame, &left, &top, &width, &height);
    ViewGuides guides;
    for (int waited = 0; waited < e2e::kStartMs && !guides.found(); waited += 500) {
      e2e::Settle(500);
      if (screen_.Grab()) guides = FindGuides(screen_, left, top + 60, left + width, top + height - 40);
    }
    if (!guides.found()) {
      screen_.SavePng((std::filesystem::temp_directory_path() / "quill-drawn-font-no-guides.png").string());
      ADD_FAILURE() << "no outline window with its guides came\n" << program.Output();
      return 0;
    }
    const double units_per_pixel = 1000.0 / (guides.width_x - guides.origin_x);  // a new font's glyphs are 1000 wide
    for (const Drawing& drawing : kDrawings) {
      if (drawing.code != 'A') {
        screen_.KeyChord({"Control_L", "bracketright"});  // the next glyph in the same window
        e2e::Settle(700);
      }
      screen_.KeyChord({drawing.tool_key});
      e2e::Settle(300);
      const auto at = [&](std::size_t i) {
        return std::pair{guides.origin_x + drawing.points[i].first, guides.baseline_y + drawing.points[i].second};
      };
      if (drawing.drag) {
        e2e::Drag(screen_, at(0).first, at(0).second, at(1).first, at(1).second);
      } else {
        for (std::size_t i = 0; i <= drawing.points.size(); ++i) {
          const auto [x, y] = at(i % drawing.points.size());
          screen_.Click(x, y);
          e2e::Settle(300);
        }
      }
      e2e::Settle(500);
    }
    screen_.KeyChord({"Control_L", "F4"});  // the outline window goes; the font keeps the glyphs
    e2e::Settle(800);
    return units_per_pixel;
  }

  void ExpectCellsAsFreeTypeDrawsThem(const std::string& font, const std::string& metrics);

  // Element ▸ Font info: the family name typed over the selected one and, when `units_per_em`
  // is given, the units per em typed on the Dimensions page (the glyphs scaled with them, the
  // page's default), then OK.
  bool NameTheFamily(e2e::ProgramProcess& program, Window frame, const char* units_per_em = nullptr) {
    screen_.Focus(frame);
    screen_.KeyChord({"Control_L", "Alt_L", "f"});
    const Window dialog = screen_.WaitForWindow("Font Information", 10000);
    if (dialog == 0) {
      ADD_FAILURE() << "no Font Information dialog\n" << program.Output();
      return false;
    }
    screen_.Focus(dialog);
    e2e::Settle(300);
    screen_.TypeText(kFamily);
    if (units_per_em != nullptr) {
      int left = 0, top = 0, width = 0, height = 0;
      if (!screen_.Geometry(dialog, &left, &top, &width, &height)) return false;
      screen_.Click(left + 106, top + 73);  // the Dimensions tab
      e2e::Settle(400);
      screen_.KeyChord({"Tab"});  // into the page: the units per em, its text selected
      e2e::Settle(300);
      screen_.TypeText(units_per_em);
    }
    screen_.KeyChord({"Return"});
    const bool gone = screen_.WaitUntilGone("Font Information", 5000);
    EXPECT_TRUE(gone) << program.Output();
    return gone;
  }
};

// The editor started on `font`: the cells of B and C in its font window look as FreeType draws
// the file's glyphs there (the mean level off by 6 at most, and at most 12 pixels far off, as
// two rasterisers' antialiased edges differ). The cells are scaled by the font's ascent and
// descent, which `metrics` (an OpenType file of the same font) carries in its OS/2 table: a
// Type 1 font keeps them in no table FreeType reads.
void DrawnFontRoad::ExpectCellsAsFreeTypeDrawsThem(const std::string& font, const std::string& metrics) {
  double ascent = 0, descent = 0;
  {
    fontwindow::testing::FreeTypeCells of(metrics.c_str());
    ASSERT_NE(of.face(), nullptr);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(of.face(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    ascent = os2->sTypoAscender;
    descent = os2->sTypoDescender;
  }
  e2e::ProgramProcess program(e2e::ProgramPath(), {font}, home_, SdlEnvironment());
  const Window frame = StartFrame(program);
  ASSERT_NE(frame, 0u);
  const e2e::GridOnScreen grid = e2e::WaitForGrid(screen_, frame, e2e::kStartMs);
  ASSERT_GE(grid.columns, 4) << program.Output();
  ASSERT_TRUE(WaitForRest(frame)) << program.Output();
  ASSERT_TRUE(screen_.Grab());
  fontwindow::testing::FreeTypeCells judge(font.c_str());
  const FT_Face face = judge.face();
  ASSERT_NE(face, nullptr);
  for (const char code : {'B', 'C'}) {
    SCOPED_TRACE(std::string("glyph ") + code);
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(code));
    ASSERT_NE(index, 0u);
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE), 0);
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    const Rect units{static_cast<int32_t>(box.xMin * 65536), static_cast<int32_t>(box.yMax * 65536),
                     static_cast<int32_t>(box.xMax * 65536), static_cast<int32_t>(box.yMin * 65536)};
    const auto coverage = judge.GlyphCoverage(index, units, ascent, descent, 1.0);
    const int x0 = grid.left + (code % grid.columns) * e2e::kCellWidth;
    const int y0 = grid.top + (code / grid.columns) * e2e::kCellHeight + e2e::kLabelHeight;
    const auto d = fontwindow::testing::CompareCell(coverage, [&](int x, int y) {
      const unsigned long p = screen_.Pixel(x0 + x, y0 + y);
      return static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
    });
    std::printf("reopened %s, glyph %c: mean %.2f, far off %d\n", std::filesystem::path(font).extension().c_str(), code,
                d.mean, d.far_off);
    EXPECT_LE(d.mean, 6.0);
    EXPECT_LE(d.far_off, 12);
  }
  program.Kill();
  program.WaitExit(10000);
}

// The judges of the file and FreeType's view of the drawn glyphs: each found with its box as
// drawn (within two pixels of the outline view) and as wide as the em, one contour each, all
// scaled from the new font's 1000 units per em to `units_per_em`; the family as typed in Font
// Information.
void ExpectTheDrawnFont(const std::string& path, const std::vector<e2e::Judge>& judges, double units_per_pixel,
                        int units_per_em) {
  SCOPED_TRACE(path);
  for (const e2e::Judge& judge : judges) EXPECT_EQ(judge(path, kPostScriptName), "");
  const FontInFile font = ReadWithFreeType(path, "ABC");
  ASSERT_TRUE(font.opened);
  EXPECT_EQ(font.family, kFamily);
  EXPECT_EQ(font.postscript, kPostScriptName);
  EXPECT_EQ(font.units_per_em, units_per_em);
  const double scale = units_per_em / 1000.0;
  const double tolerance = 2 * units_per_pixel * scale;
  for (std::size_t i = 0; i < std::size(kDrawings); ++i) {
    const Drawing& drawing = kDrawings[i];
    const GlyphInFile& glyph = font.glyphs[i];
    SCOPED_TRACE(std::string("glyph ") + drawing.code);
    ASSERT_TRUE(glyph.found);
    EXPECT_EQ(glyph.contours, 1);
    const Box want = DrawnBox(drawing, units_per_pixel * scale);
    EXPECT_NEAR(glyph.box.x_min, want.x_min, tolerance);
    EXPECT_NEAR(glyph.box.x_max, want.x_max, tolerance);
    EXPECT_NEAR(glyph.box.y_min, want.y_min, tolerance);
    EXPECT_NEAR(glyph.box.y_max, want.y_max, tolerance);
    EXPECT_NEAR(glyph.advance, units_per_em, 1);
  }
}

TEST_F(DrawnFontRoad, AFontDrawnFromNewLeavesAsOpenTypeType1AndTrueTypeWithTheBoxesDrawn) {
  for (const char* tool : {"ots-sanitize", "t1disasm", "t1lint", "gs", "t1ascii"}) {
    if (!e2e::HaveProgram(tool)) GTEST_SKIP() << tool << " is missing";
  }
  if (!e2e::HaveKit()) GTEST_SKIP() << "the font development kit is missing";
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  Window frame = 0;
  const double units_per_pixel = DrawANewFont(program, &frame);
  ASSERT_GT(units_per_pixel, 0);
  ASSERT_TRUE(NameTheFamily(program, frame, "2048"));

  // Cross-platform OpenType PS, the dialog's first choice.
  std::set<std::string> before = Files();
  Generate(program, frame, 0, 0);
  const std::string otf = std::string(kPostScriptName) + ".otf";
  ASSERT_TRUE(WaitForNewFile(before, otf, 90000)) << ::testing::PrintToString(Files()) << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone(kGenerateTitle, 20000));
  e2e::Settle(1000);
  ExpectTheDrawnFont(home_.root() + "/" + otf, {e2e::Sanitizer, e2e::FreeTypeLoadsEveryGlyph}, units_per_pixel, 2048);

  // Windows Type 1 (the platform's next entry, its format's third) with its PFM file.
  before = Files();
  Generate(program, frame, 1, 2);
  const std::string pfb = std::string(kPostScriptName) + ".pfb";
  ASSERT_TRUE(WaitForNewFile(before, pfb, 90000)) << ::testing::PrintToString(Files()) << program.Output();
  EXPECT_TRUE(WaitForNewFile(before, std::string(kPostScriptName) + ".pfm", 20000));
  ASSERT_TRUE(screen_.WaitUntilGone(kGenerateTitle, 20000));
  e2e::Settle(1000);
  ExpectTheDrawnFont(home_.root() + "/" + pfb,
                     {e2e::Disassembler, e2e::Type1Lint, e2e::Ghostscript, e2e::FreeTypeLoadsEveryGlyph},
                     units_per_pixel, 2048);

  // Cross-platform again (the platform's entry above Windows), TrueType (its second format):
  // the curves become quadratic ones.
  before = Files();
  Generate(program, frame, -1, 1);
  const std::string ttf = std::string(kPostScriptName) + ".ttf";
  ASSERT_TRUE(WaitForNewFile(before, ttf, 90000)) << ::testing::PrintToString(Files()) << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone(kGenerateTitle, 20000));
  e2e::Settle(1000);
  ExpectTheDrawnFont(home_.root() + "/" + ttf, {e2e::Sanitizer, e2e::FreeTypeLoadsEveryGlyph}, units_per_pixel, 2048);
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the drawn font is not saved: quitting would ask
  program.WaitExit(10000);

  // Each generated file reopens in the editor from the command line, its cells showing the
  // drawn glyphs as FreeType draws them from the file (B and C: A opens selected, tinted).
  for (const std::string& font : {home_.root() + "/" + otf, home_.root() + "/" + pfb, home_.root() + "/" + ttf}) {
    SCOPED_TRACE(font);
    ExpectCellsAsFreeTypeDrawsThem(font, home_.root() + "/" + otf);
  }
}

// FreeType's rendering of the glyph of `code` at `pixels` per em, one byte a pixel (set or not),
// placed by the bitmap's left and top bearings; a BDF strike takes its own size.
struct Rendered {
  bool found = false;
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> ink;
  bool At(int x, int y) const {  // x right of the origin, y up from the baseline
    const int column = x - left, row = top - 1 - y;
    return column >= 0 && column < width && row >= 0 && row < rows && ink[row * width + column] != 0;
  }
};

Rendered RenderWithFreeType(const std::string& path, char code, int pixels) {
  Rendered out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    const bool sized = FT_IS_SCALABLE(face) ? FT_Set_Pixel_Sizes(face, 0, pixels) == 0
                                            : face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0 &&
                                                  face->size->metrics.y_ppem == pixels;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(code));
    if (sized && index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      out = {true, face->glyph->bitmap_left, face->glyph->bitmap_top, int(b.width), int(b.rows), {}};
      for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned column = 0; column < b.width; ++column)
          out.ink.push_back(b.pixel_mode == FT_PIXEL_MODE_MONO ? (b.buffer[row * b.pitch + column / 8] >> (7 - column % 8)) & 1
                                                              : b.buffer[row * b.pitch + column] >= 128);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return out;
}

// The pixels set in one image and not in the other, and the pixels set in either.
std::pair<int, int> Disagreement(const Rendered& a, const Rendered& b) {
  int differ = 0, inked = 0;
  const int x0 = std::min(a.left, b.left), x1 = std::max(a.left + a.width, b.left + b.width);
  const int y0 = std::min(a.top - a.rows, b.top - b.rows), y1 = std::max(a.top, b.top);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      differ += a.At(x, y) != b.At(x, y);
      inked += a.At(x, y) || b.At(x, y);
    }
  }
  return {differ, inked};
}

// Element ▸ Bitmap info makes strikes of 12, 24 and 72 pixels per em from the drawn outlines;
// File ▸ Export ▸ BDF writes each size chosen in the save dialog's sizes popup, which bdftopcf
// compiles. FreeType opens every file at its size and finds each drawn glyph as it renders the
// OpenType font generated from the same outlines: the two images differ at most along the
// glyph's edges (no more pixels than the perimeter of its box), as two rasterisers' rules for
// edge pixels may.
TEST_F(DrawnFontRoad, TheDrawnFontsStrikesExportAsBdfFilesAsFreeTypeRendersTheOutlines) {
  if (!e2e::HaveKit()) GTEST_SKIP() << "the font development kit is missing";
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  Window frame = 0;
  ASSERT_GT(DrawANewFont(program, &frame), 0);
  ASSERT_TRUE(NameTheFamily(program, frame));

  std::set<std::string> before = Files();
  Generate(program, frame, 0, 0);
  const std::string otf = home_.root() + "/" + kPostScriptName + ".otf";
  ASSERT_TRUE(WaitForNewFile(before, std::string(kPostScriptName) + ".otf", 90000)) << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone(kGenerateTitle, 20000));
  e2e::Settle(1000);

  // Element ▸ Bitmap info… (the Element menu's fifth item).
  screen_.Focus(frame);
  screen_.MoveTo(screen_.width() - 5, screen_.height() - 5);  // a menu follows the pointer too
  screen_.KeyChord({"Alt_L", "f"});
  e2e::Settle(300);
  for (int i = 0; i < 3; ++i) screen_.KeyChord({"Right"}), e2e::Settle(200);
  for (int i = 0; i < 4; ++i) screen_.KeyChord({"Down"}), e2e::Settle(200);
  screen_.KeyChord({"Return"});
  const Window sizes = screen_.WaitForWindow("Bitmap Information", 10000);
  ASSERT_NE(sizes, 0u) << program.Output();
  screen_.Focus(sizes);
  e2e::Settle(300);
  screen_.TypeText("12,24,72");
  screen_.KeyChord({"Return"});
  ASSERT_TRUE(screen_.WaitUntilGone("Bitmap Information", 60000)) << program.Output();
  e2e::Settle(1000);

  const int kSizes[] = {12, 24, 72};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kSizes[i]);
    const std::string name = "Drawn-" + std::to_string(kSizes[i]) + ".bdf";
    before = Files();
    // File ▸ Export ▸ BDF…: up from the bottom of the File menu past Exit, Print and Print setup.
    screen_.Focus(frame);
    screen_.KeyChord({"Alt_L", "f"});
    e2e::Settle(300);
    for (int up = 0; up < 4; ++up) screen_.KeyChord({"Up"}), e2e::Settle(200);
    screen_.KeyChord({"Right"});
    e2e::Settle(200);
    screen_.KeyChord({"b"});
    const Window dialog = screen_.WaitForWindow("Save As", 10000);
    ASSERT_NE(dialog, 0u) << program.Output();
    screen_.Focus(dialog);
    e2e::Settle(300);
    // The size first (choosing one renames the file), then the name typed over the whole field.
    if (i > 0) ChooseInPopup(dialog, 241, 305, i);
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(screen_.Geometry(dialog, &left, &top, &width, &height));
    screen_.Click(left + 241, top + 243);
    e2e::Settle(200);
    screen_.KeyChord({"End"});
    screen_.KeyChord({"Shift_L", "Home"});
    screen_.TypeText(home_.root() + "/" + name);
    screen_.KeyChord({"Return"});
    ASSERT_TRUE(WaitForNewFile(before, name, 30000)) << ::testing::PrintToString(Files()) << program.Output();
    ASSERT_TRUE(screen_.WaitUntilGone("Save As", 10000));
    e2e::Settle(500);
    if (e2e::HaveProgram("bdftopcf")) {
      EXPECT_EQ(e2e::BdfCompiler(home_.root() + "/" + name, kPostScriptName), "");
    }
    for (const Drawing& drawing : kDrawings) {
      SCOPED_TRACE(std::string("glyph ") + drawing.code);
      const Rendered strike = RenderWithFreeType(home_.root() + "/" + name, drawing.code, kSizes[i]);
      const Rendered outline = RenderWithFreeType(otf, drawing.code, kSizes[i]);
      ASSERT_TRUE(strike.found) << "FreeType finds no glyph of that size in the file";
      ASSERT_TRUE(outline.found);
      const auto [differ, inked] = Disagreement(strike, outline);
      EXPECT_GT(inked, 0);
      std::printf("%d px, glyph %c: %d of %d inked pixels differ\n", kSizes[i], drawing.code, differ, inked);
      EXPECT_LE(differ, 2 * (outline.width + outline.rows)) << "of " << inked << " pixels inked";
    }
  }
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the drawn font is not saved: quitting would ask
}

// The alert the program shows beside its frame (titled with the program's name alone), waited
// for at most `ms`; 0 when none came.
Window WaitForAlert(XScreen& screen, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    for (Window w : screen.FindWindows("Quillamander"))
      if (screen.Title(w) == "Quillamander") return w;
    e2e::Settle(100);
  }
  return 0;
}

// The output folder chosen with Browse… in the generate dialog is gone when Generate is
// pressed (a folder the program cannot write into): one alert comes, no file is written, the
// font generated before into another folder stays as it was, and the editor goes on.
TEST_F(DrawnFontRoad, GeneratingIntoAFolderThatCannotBeWrittenGivesOneAlertAndNoFile) {
  if (!e2e::HaveKit()) GTEST_SKIP() << "the font development kit is missing";
  e2e::ProgramProcess program(e2e::ProgramPath(), {}, home_, SdlEnvironment());
  Window frame = 0;
  ASSERT_GT(DrawANewFont(program, &frame), 0);

  // An earlier font in the home folder.
  std::set<std::string> before = Files();
  Generate(program, frame, 0, 0);
  const std::string earlier = "Untitled-Regular.otf";
  ASSERT_TRUE(WaitForNewFile(before, earlier, 90000)) << ::testing::PrintToString(Files()) << program.Output();
  ASSERT_TRUE(screen_.WaitUntilGone(kGenerateTitle, 20000));
  e2e::Settle(1000);
  const std::vector<uint8_t> earlier_bytes = quill::testing::ReadFileBytes(home_.root() + "/" + earlier);

  // Browse… and the folder "gone" chosen in its list (the fourth entry: "..", config, data,
  // gone), then Return for OK; the folder is removed before Generate.
  const std::string gone = home_.root() + "/gone";
  std::filesystem::create_directory(gone);
  screen_.Focus(frame);
  screen_.KeyChord({"Control_L", "Alt_L", "g"});
  const Window dialog = screen_.WaitForWindow(kGenerateTitle, 10000);
  ASSERT_NE(dialog, 0u) << program.Output();
  e2e::Settle(500);
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(screen_.Geometry(dialog, &left, &top, &width, &height));
  screen_.Click(left + 440, top + 141);
  const Window browse = screen_.WaitForWindow("Browse For Folder", 10000);
  ASSERT_NE(browse, 0u) << program.Output();
  e2e::Settle(500);
  ASSERT_TRUE(screen_.Geometry(browse, &left, &top, &width, &height));
  screen_.Click(left + 28, top + 137);
  e2e::Settle(700);
  screen_.KeyChord({"Return"});  // OK, from the list: the folder selected there is chosen
  ASSERT_TRUE(screen_.WaitUntilGone("Browse For Folder", 5000));
  std::filesystem::remove(gone);
  before = Files();
  // Generate, clicked: Browse… keeps the keyboard's focus.
  ASSERT_TRUE(screen_.Geometry(dialog, &left, &top, &width, &height));
  screen_.Click(left + 344, top + 227);
  const Window alert = WaitForAlert(screen_, 30000);
  ASSERT_NE(alert, 0u) << "no alert\n" << program.Output();
  e2e::Settle(500);
  int alerts = 0;
  for (Window w : screen_.FindWindows("Quillamander")) alerts += screen_.Title(w) == "Quillamander";
  EXPECT_EQ(alerts, 1);
  // The alert's picture is kept for a person to read its text (access privileges).
  const std::string picture = (std::filesystem::temp_directory_path() / "quill-drawn-font-folder-alert.png").string();
  if (screen_.Grab() && screen_.SavePng(picture)) std::printf("alert picture: %s\n", picture.c_str());
  EXPECT_FALSE(std::filesystem::exists(gone)) << "the folder was made again";
  EXPECT_EQ(Files(), before) << "a file was written";
  EXPECT_EQ(quill::testing::ReadFileBytes(home_.root() + "/" + earlier), earlier_bytes);
  screen_.Focus(alert);
  e2e::Settle(300);
  screen_.KeyChord({"Return"});
  e2e::WaitUntil([&] { return WaitForAlert(screen_, 0) == 0; }, 5000);
  EXPECT_EQ(WaitForAlert(screen_, 0), 0u) << "the alert stayed";
  EXPECT_TRUE(program.Running()) << program.Output();
  program.Kill();  // the drawn font is not saved: quitting would ask
}

}  // namespace
