// The Type 1 writer over real fonts: URW base 35 fonts and TeX Gyre fonts (its CFF
// turned into Type 1 by cfftot1) is read, written as PFB and as PFA, and judged: t1disasm
// decodes both cleanly, FreeType draws every glyph as it draws the source's, fontTools'
// t1Lib and Ghostscript load them, and reading them back gives the same font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "fontlib/font/font.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/fontlib/formats/t1_written.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test::t1fonts {
namespace {

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> out;
  if (!std::filesystem::is_directory(folder)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool HaveProgram(const char* name) {
  return quill::testing::RunProgram({"sh", "-c", std::string("command -v ") + name}).status == 0;
}

// A curve whose control points lie on its ends drawn as the line it is. The lines are
// "C x1 y1 x2 y2 x y" as Normalized gives them: numbers written in their shortest form, so
// that equal numbers are equal text.
std::string DegenerateCurvesAsLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::string_view last;
  for (const std::string_view line : Lines(text)) {
    std::string_view drawn = line;
    std::string_view end;
    if (!line.empty() && line[0] == 'C') {
      // The spaces before y1, x2 and x split the line into its three points.
      size_t space[6] = {};
      size_t found = 0;
      for (size_t i = 0; i < line.size() && found < 6; ++i) {
        if (line[i] == ' ') space[found++] = i;
      }
      if (found == 6) {
        const std::string_view first = line.substr(space[0], space[2] - space[0]);
        const std::string_view second = line.substr(space[2], space[4] - space[2]);
        end = line.substr(space[4]);
        if (first == last && second == end) drawn = {};
      }
    }
    last = EndPoint(line);
    if (drawn.empty() && !end.empty()) {
      out += 'L';
      out += end;
    } else {
      out += line;
    }
    out += '\n';
  }
  return out;
}

// A glyph's outline as FreeType draws it, and its advance.
struct FreeTypeGlyph {
  std::string outline;  // degenerate curves drawn as lines
  FT_Pos advance = 0;
};

// The glyph of that name in a face, looked up in a table of the face's names built once: a
// name held twice finds its first glyph, as FT_Get_Name_Index does.
class NamedGlyphs {
 public:
  explicit NamedGlyphs(FT_Face face) : face_(face) {
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
      char name[128] = {};
      if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), name, sizeof name) == 0)
        index_.emplace(name, static_cast<FT_UInt>(i));
    }
  }
  FreeTypeGlyph Glyph(const char* name) const {
    const auto found = index_.find(name);
    FreeTypeGlyph out;
    out.outline = DegenerateCurvesAsLines(
        Normalized(FreeTypeOutlineAt(face_, found != index_.end() ? found->second : 0)));
    out.advance = face_->glyph->metrics.horiAdvance;
    return out;
  }

 private:
  FT_Face face_;
  std::unordered_map<std::string, FT_UInt> index_;
};

// Each glyph of the font as the source file draws it in FreeType; a glyph drawn clockwise is
// written counter-clockwise, so its expected outline is its own reversed (FreeType's advance
// stays). Made once per font and compared with both written forms.
std::vector<FreeTypeGlyph> SourceGlyphs(FT_Library library, const std::string& source,
                                        const FONT& font) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, source.c_str(), 0, &face) != 0) return {};
  const NamedGlyphs named(face);
  std::vector<FreeTypeGlyph> out;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    FreeTypeGlyph theirs = named.Glyph(g->GetName());
    if (g->nodeCount > 0 && g->GetOuterDirection(0) != 0) {
      GLYPH reversed(g);
      reversed.ReverseContours();
      theirs.outline = DegenerateCurvesAsLines(Normalized(ComposedOutline(font, reversed)));
    }
    out.push_back(std::move(theirs));
  }
  FT_Done_Face(face);
  return out;
}

// Glyph names whose FreeType outline or advance differs between the source and written faces.
std::vector<std::string> OutlineDifferences(FT_Library library,
                                            const std::vector<FreeTypeGlyph>& source,
                                            const std::string& written, const FONT& font) {
  if (source.size() != static_cast<size_t>(font.glyphs->count)) return {"(source not opened)"};
  FT_Face face = nullptr;
  if (FT_New_Face(library, written.c_str(), 0, &face) != 0) return {"(written not opened)"};
  const NamedGlyphs named(face);
  std::vector<std::string> differing;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const char* name = font.glyphs->data[i]->GetName();
    const FreeTypeGlyph ours = named.Glyph(name);
    if (ours.outline != source[i].outline || ours.advance != source[i].advance)
      differing.push_back(name);
  }
  FT_Done_Face(face);
  return differing;
}

// The font's picture with the hints of the listed glyphs left out.
std::string PictureWithoutHints(FONT& font, const std::vector<int32_t>& glyphs) {
  std::vector<HINTS*> kept;
  for (const int32_t i : glyphs) {
    GLYPH* g = font.GetGlyph(i);
    kept.push_back(g != nullptr ? g->hints : nullptr);
    if (g != nullptr) g->hints = nullptr;
  }
  std::string picture = FontPicture(font);
  for (size_t k = 0; k < glyphs.size(); ++k) {
    if (GLYPH* g = font.GetGlyph(glyphs[k])) g->hints = kept[k];
  }
  return picture;
}

// Every third font of a corpus, or all of them when QUILL_FULL_CORPUS is set: the whole
// of both corpora takes about a hundred seconds under the sanitizers.
std::vector<std::string> Sample(const std::vector<std::string>& all) {
  if (std::getenv("QUILL_FULL_CORPUS") != nullptr) return all;
  std::vector<std::string> out;
  for (size_t k = 0; k < all.size(); k += 3) out.push_back(all[k]);
  return out;
}

struct Judged {
  std::string source;  // a Type 1 file FreeType reads
  std::string label;
};

void JudgeFonts(const std::vector<Judged>& fonts) {
  quill::testing::ScratchDir scratch;
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const bool haveT1disasm = HaveProgram("t1disasm"), haveGs = HaveProgram("gs");
  std::vector<std::string> written;
  for (size_t k = 0; k < fonts.size(); ++k) {
    const Judged& f = fonts[k];
    ReadResult read = ReadType1(quill::testing::ReadFileBytes(f.source));
    ASSERT_EQ(read.result, 1) << f.label;
    // Glyphs whose stems overlap within one hint group get their groups made again when
    // written; their hints are compared only in what they draw (the outlines).
    std::vector<int32_t> regrouped;
    for (int32_t i = 0; i < read.font->glyphs->count; ++i) {
      if (read.font->glyphs->data[i]->hints != nullptr && HasConflictingHints(read.font->glyphs->data[i])) regrouped.push_back(i);
    }
    // Glyphs drawn clockwise are written reversed: the picture expected of them is the one
    // of their reversed outline.
    std::vector<GLYPH*> clockwise;
    for (int32_t i = 0; i < read.font->glyphs->count; ++i) {
      GLYPH* g = read.font->glyphs->data[i];
      if (g->nodeCount > 0 && g->GetOuterDirection(0) != 0) clockwise.push_back(g);
    }
    for (GLYPH* g : clockwise) g->ReverseContours();
    const std::string picture = PictureWithoutHints(*read.font, regrouped);
    for (GLYPH* g : clockwise) g->ReverseContours();
    const std::vector<FreeTypeGlyph> source = SourceGlyphs(library, f.source, *read.font);
    for (int ascii = 0; ascii <= 1; ++ascii) {
      const std::string path = scratch.Path(std::to_string(k) + (ascii ? ".pfa" : ".pfb"));
      {
        T1ESTREAM writer(path, ascii);
        ASSERT_EQ(writer.Generate(read.font.get(), 0x400 | 0x20 | 0x2, nullptr, nullptr, nullptr), 1) << f.label;
        ASSERT_TRUE(writer.Close()) << f.label;
      }
      written.push_back(path);
      const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
      if (haveT1disasm) {
        int status = 0;
        Disassembled(bytes, &status);
        EXPECT_EQ(status, 0) << f.label << (ascii ? " PFA" : " PFB");
      }
      const std::vector<std::string> differing =
          OutlineDifferences(library, source, path, *read.font);
      EXPECT_TRUE(differing.empty()) << f.label << (ascii ? " PFA" : " PFB") << ": " << differing.size()
                                     << " glyphs differ, first " << (differing.empty() ? "" : differing[0]);
      ReadResult back = ReadType1(bytes);
      ASSERT_EQ(back.result, 1) << f.label;
      EXPECT_EQ(FirstDifference(PictureWithoutHints(*back.font, regrouped), picture), "") << f.label << (ascii ? " PFA" : " PFB");
      if (haveGs) {
        quill::testing::ProgramRun run;
        run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72",
                    "-sOutputFile=/dev/null", "--permit-file-read=" + path, "-c",
                    "(" + path + ") (r) file .loadfont /" + std::string(read.font->info.fontName) +
                        " findfont 40 scalefont setfont 20 20 moveto (Handgloves 0123) show showpage"};
        run.separateErrors = true;
        quill::testing::ProgramResult r = quill::testing::RunProgram(run);
        EXPECT_EQ(r.status, 0) << f.label << " " << r.output << r.errors;
        EXPECT_EQ(r.errors, "") << f.label;
      }
    }
  }
  FT_Done_FreeType(library);
  // fontTools' Type 1 reader over every written file in one run.
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools.t1Lib"}).status == 0) {
    std::string program =
        "import sys\nfrom fontTools.t1Lib import T1Font\nfor p in sys.argv[1:]:\n"
        "    f = T1Font(p)\n    f.parse()\n    assert len(f.getGlyphSet()) > 1, p\nprint('ok')\n";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", program};
    argv.insert(argv.end(), written.begin(), written.end());
    quill::testing::ProgramResult r = quill::testing::RunProgram(argv);
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

TEST(Type1WrittenFonts, UrwFontsWrittenAndJudged) {
  std::vector<Judged> fonts;
  for (const std::string& path : Sample(FilesIn("/usr/share/fonts/type1/urw-base35", ".t1"))) fonts.push_back({path, path});
  if (fonts.empty()) GTEST_SKIP() << "no URW fonts";
  JudgeFonts(fonts);
}

TEST(Type1WrittenFonts, TexGyreFontsWrittenAndJudged) {
  const std::vector<std::string> otfs = Sample(FilesIn("/usr/share/texmf/fonts/opentype/public/tex-gyre", ".otf"));
  if (otfs.empty() || !HaveProgram("cfftot1")) GTEST_SKIP() << "no TeX Gyre fonts or no cfftot1";
  quill::testing::ScratchDir scratch;
  std::vector<Judged> fonts;
  for (size_t k = 0; k < otfs.size(); ++k) {
    const std::string pfb = scratch.Path("source" + std::to_string(k) + ".pfb");
    ASSERT_EQ(quill::testing::RunProgram({"cfftot1", otfs[k], pfb}).status, 0) << otfs[k];
    fonts.push_back({pfb, otfs[k]});
  }
  JudgeFonts(fonts);
}

}  // namespace
}  // namespace fontlib::test::t1fonts
