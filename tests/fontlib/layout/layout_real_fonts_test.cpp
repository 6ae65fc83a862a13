// The layout of every TeX Gyre font read into the model, against fontTools' reading of the
// same tables (lookups, subtables with their coverages, classes and records, features and
// language systems); and 'liga' and 'kern' applied to glyph runs against a fontTools-based
// application of the same lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fontlib/layout/layout_context.h"
#include "tests/fontlib/layout/layout_dump.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::layout {
namespace {

using namespace fontlib::layout::testing;
using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;

// Both tests hand the same font files to an external Python judge and to the model, turn each
// side's result into text and compare the two. The judge writes its answers into a scratch
// directory under each font's position in the argument list, so the argument order ties its files
// to the fonts. Its glyph order files also name the glyphs of the model's font, which lets both
// sides print the same names. One test compares whole layout dumps, the other the glyphs and
// advances left after substitution and then positioning.
std::vector<std::string> TexGyreFonts() {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(kTexGyre)) {
    if (entry.path().extension() == ".otf") fonts.push_back(entry.path().string());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LayoutRealFonts, EveryTexGyreLayoutReadsAsFontToolsReadsIt) {
  ResetLayoutContext();
  const std::vector<std::string> fonts = TexGyreFonts();
  // Stops a missing or partial font set from passing with little or nothing compared.
  ASSERT_GE(fonts.size(), 30u);
  ScratchDir dir;
  std::vector<std::string> argv = {kPython, kJudge, "dump", dir.path()};
  // Font n of this vector is the judge's n-th font, so its results are read back below as n.order
  // and n.layout.
  argv.insert(argv.end(), fonts.begin(), fonts.end());
  std::string output;
  ASSERT_EQ(RunProgram(argv, &output), 0) << output;
  for (size_t n = 0; n < fonts.size(); ++n) {
    SCOPED_TRACE(fonts[n]);
    auto font = FontWithGlyphs(Lines(FileText(dir.Path(std::to_string(n) + ".order"))));
    OT_DATA data;
    EXPECT_EQ(ReadLayout(ReadFileBytes(fonts[n]), font.get(), &data), 0);
    const std::string expected = FileText(dir.Path(std::to_string(n) + ".layout"));
    const std::string actual = Dump(data, font.get());
    // Two empty dumps would compare equal, so the model must also have read some lookups.
    EXPECT_GT(data.lookups.size(), 0u);
    if (actual != expected) {
      std::vector<std::string> a = Lines(actual), e = Lines(expected);
      size_t i = 0;
      while (i < a.size() && i < e.size() && a[i] == e[i]) ++i;
      ADD_FAILURE() << "first difference at line " << i + 1 << "\n  model:    " << (i < a.size() ? a[i] : "<end>")
                    << "\n  fontTools: " << (i < e.size() ? e[i] : "<end>");
    }
  }
}

// Runs of glyph names through the font's 'liga' lookups, then its 'kern' lookups; one
// "names | x-advance adjustments" line per run.
std::string ShapeWithModel(const std::string& path, const std::vector<std::vector<std::string>>& runs,
                           const std::vector<std::string>& order) {
  auto font = FontWithGlyphs(order);
  OT_DATA data;
  EXPECT_EQ(ReadLayout(ReadFileBytes(path), font.get(), &data), 0);
  // Several features can carry one tag and share lookups, so duplicates are dropped. Sorting gives
  // lookup list order, in which OpenType applies lookups, whatever order the features name them:
  // lists 5 2 and 2 give 2 5.
  auto lookupsOf = [&](const char* tag, int16_t table) {
    std::vector<int32_t> found;
    for (const auto& f : data.features) {
      if (!TagEquals(f->tag, tag)) continue;
      for (int32_t l : f->lookups) {
        if (data.LookupAt(l)->table == table && std::find(found.begin(), found.end(), l) == found.end()) found.push_back(l);
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  std::string text;
  for (const auto& names : runs) {
    OT_COVERAGE run;
    for (const std::string& name : names) {
      // A glyph's id is its index in the order list, so each name in the runs must exist in every
      // font tested; a name not found would get the id just past the last glyph.
      auto at = std::find(order.begin(), order.end(), name);
      OT_GLYPHREF g;
      g.SetFromFont(font.get(), static_cast<uint16_t>(at - order.begin()));
      run.Add(g);
    }
    for (int32_t l : lookupsOf("liga", kTableGsub)) {
      OT_COVERAGE out;
      data.LookupAt(l)->ApplySubstitution(run, &out, &data, 0);
      // Each lookup works on the output of the one before, so glyphs formed earlier can match
      // later.
      run = out;
    }
    // Sized only after substitution, because ligatures shorten the run: f f i may leave one glyph
    // and so one entry.
    std::vector<OT_POSITIONED> positioned(static_cast<size_t>(run.Count()));
    for (int32_t i = 0; i < run.Count(); ++i) positioned[static_cast<size_t>(i)].glyphId = run.At(i).glyphId;
    for (int32_t l : lookupsOf("kern", kTableGpos)) data.LookupAt(l)->ApplyPositioning(run, positioned, &data, 0);
    for (int32_t i = 0; i < run.Count(); ++i) text += (i ? " " : "") + std::string(run.At(i).name);
    text += " |";
    for (const auto& p : positioned) text += " " + std::to_string(p.xAdvance);
    text += "\n";
  }
  return text;
}

TEST(LayoutRealFonts, LigaAndKernOnGlyphRunsGiveFontToolsResults) {
  ResetLayoutContext();
  const std::vector<std::vector<std::string>> runs = {
      {"f", "f", "i"}, {"f", "i"}, {"f", "f", "l", "o", "w"}, {"o", "f", "f", "i", "c", "e"},
      {"A", "V", "A", "T", "A", "R"}, {"T", "o", "y", "o", "t", "a"}, {"W", "a", "v", "e", "s"},
      {"L", "T", "Y", "period"}, {"f", "l", "y", "hyphen", "T"}, {"P", "a", "r", "f", "f", "j", "o", "r", "d"},
      {"quoteleft", "A", "quoteright", "comma"}, {"V", "period", "f", "f", "l"}};
  ScratchDir dir;
  std::string runsText;
  for (const auto& r : runs) {
    for (size_t i = 0; i < r.size(); ++i) runsText += (i ? " " : "") + r[i];
    runsText += "\n";
  }
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // judge opens it.
  std::ofstream(dir.Path("runs.txt")) << runsText;
  for (const char* name : {"texgyrepagella-regular.otf", "texgyretermes-bold.otf", "texgyreheros-italic.otf",
                           "texgyreschola-regular.otf"}) {
    const std::string path = kTexGyre + name;
    SCOPED_TRACE(path);
    std::string expected, order;
    ASSERT_EQ(RunProgram({kPython, kJudge, "shape", path, dir.Path("runs.txt")}, &expected), 0) << expected;
    // With a single font the judge numbers it 0, so each pass reads its glyph order from 0.order.
    ASSERT_EQ(RunProgram({kPython, kJudge, "dump", dir.path(), path}, &order), 0) << order;
    const std::string actual = ShapeWithModel(path, runs, Lines(FileText(dir.Path("0.order"))));
    EXPECT_EQ(actual, expected);
    // Both sides could agree by changing nothing, so the expected text must hold a ligature and,
    // after a space, a negative advance.
    EXPECT_NE(expected.find("f_f_i"), std::string::npos);
    EXPECT_NE(expected.find(" -"), std::string::npos) << "some run is kerned";
  }
}

}  // namespace
}  // namespace fontlib::layout
