#include "fontlib/formats/font_kit_autohint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/font_builder.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/kit_process.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/font/temp_folder.h"
#include "tests/support/run_program.h"

namespace fontlib {
namespace {

bool KitInstalled() {
  return std::system("/usr/bin/python3 -c 'import psautohint._psautohint' >/dev/null 2>&1") == 0;
}

// A copy of NimbusSans in the folder, as the PFA it is; empty when the URW fonts are missing.
std::string CopyOfNimbusSans(TempFolder& folder) {
  std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return folder.Write("NimbusSans-Regular.pfa", bytes);
}

FONT* ReadFont(const std::string& path, zt2qlm_transfer_send* builder) {
  if (ReadFontFileByKind(kReadFlagsOfReaderThread, path.c_str(), 0, nullptr, builder) != 0)
    return nullptr;
  return builder->GetFont();
}

// A URW font with the hints of H, O and n taken away: the kit hints those three (stems of
// both directions) and leaves the others as they were.
TEST(FontKitAutohint, HintsTheUnhintedGlyphsWithBothDirections) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  TempFolder folder;
  const std::string path = CopyOfNimbusSans(folder);
  if (path.empty()) GTEST_SKIP() << "fonts-urw-base35 is needed";
  zt2qlm_transfer_send builder;
  FONT* font = ReadFont(path, &builder);
  ASSERT_NE(font, nullptr);
  auto glyphOf = [&](const char* name) {
    int32_t index = -1;
    EXPECT_TRUE(font->FindGlyph(name, &index, 0)) << name;
    return font->GetGlyph(index);
  };
  for (const char* name : {"H", "O", "n"}) {
    GLYPH* g = glyphOf(name);
    delete g->hints;
    g->hints = nullptr;
  }
  GLYPH* a = glyphOf("A");
  ASSERT_NE(a->hints, nullptr);
  const int32_t aStems = a->hints->horizontal->count + a->hints->vertical->count;
  std::string missing;
  AutohintFontWithKit(font, false, nullptr, &missing);
  EXPECT_TRUE(missing.empty()) << missing;
  for (const char* name : {"H", "O", "n"}) {
    const GLYPH* g = glyphOf(name);
    ASSERT_NE(g->hints, nullptr) << name;
    EXPECT_GE(g->hints->vertical->count, 2) << name;
    EXPECT_GE(g->hints->horizontal->count, 1) << name;
  }
  // H's stems lie on its outline: the two 88-unit stems of NimbusSans.
  const GLYPH* h = glyphOf("H");
  for (int32_t i = 0; i < h->hints->vertical->count; ++i)
    EXPECT_NEAR(h->hints->vertical->Get(i)->width, 88, 8);
  EXPECT_EQ(a->hints->horizontal->count + a->hints->vertical->count, aStems);
}

// Without its interpreter the kit hints nothing; the whole font's run stops at the first
// glyph and names what is missing once through the progress callback.
TEST(FontKitAutohint, AMissingKitIsNamedOnceThroughProgress) {
  TempFolder folder;
  const std::string path = CopyOfNimbusSans(folder);
  if (path.empty()) GTEST_SKIP() << "fonts-urw-base35 is needed";
  zt2qlm_transfer_send builder;
  FONT* font = ReadFont(path, &builder);
  ASSERT_NE(font, nullptr);
  for (int32_t i = 0; i < font->GlyphCount(); ++i) {
    delete font->GetGlyph(i)->hints;
    font->GetGlyph(i)->hints = nullptr;
  }
  static std::vector<std::string> named;
  named.clear();
  const FONT::ProgressCallback progress = [](int32_t what, intptr_t value) {
    if (what == kT1ProgressKitMissing) named.emplace_back(reinterpret_cast<const char*>(value));
    return 0;
  };
  const std::string python = KitPython(), program = KitProgramPath();
  SetKitProgram("/nonexistent/python3", program);
  std::string missing;
  AutohintFontWithKit(font, false, progress, &missing);
  SetKitProgram(python, program);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NE(named[0].find("/nonexistent/python3"), std::string::npos) << named[0];
  EXPECT_EQ(missing, named[0]);
}

// A glyph's stems of one direction as a sorted set (hint groups merged).
std::set<std::pair<int, int>> StemSet(const GLYPH* g, int32_t direction) {
  std::set<std::pair<int, int>> out;
  if (g == nullptr || g->hints == nullptr) return out;
  const HINTS_STEMS* s = g->hints->Stems(direction);
  for (int32_t i = 0; i < s->count; ++i) out.emplace(s->Get(i)->position, s->Get(i)->width);
  return out;
}

std::string Text(const std::set<std::pair<int, int>>& stems) {
  std::string out;
  for (const auto& [position, width] : stems)
    out += std::to_string(position) + "/" + std::to_string(width) + " ";
  return out;
}

// Glyph names of one letter or figure, and a few others.
bool Sampled(const char* name) {
  static const std::set<std::string> kOthers = {"paragraph", "currency", "notelement",
                                                "ampersand", "at",       "dollar"};
  return name != nullptr && ((name[0] != 0 && name[1] == 0) || kOthers.count(name) != 0);
}

// URW fonts with the hints of a sample of glyphs taken away, hinted through the kit road, against
// the kit's own command run over a copy of the same font (flex off, as the road asks): each glyph
// carries the same stems in both directions.
TEST(FontKitAutohint, StemsEqualTheKitCommandsOnUrwFonts) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  const char* path = std::getenv("PATH");
  const std::string searchPath = std::string("PATH=/usr/libexec/afdko:") + (path ? path : "");
  for (const char* name : {"NimbusSans-Regular", "NimbusRoman-Bold", "P052-Italic"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    std::ifstream in(std::string("/usr/share/fonts/type1/urw-base35/") + name + ".t1",
                     std::ios::binary);
    if (!in) GTEST_SKIP() << "fonts-urw-base35 is needed";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string source = folder.Write("source.pfa", bytes);
    const std::string judged = folder.Path() + "/judged.pfa";
    const auto run = quill::testing::RunProgram(
        {"env", searchPath, "psautohint", "-a", "--no-flex", "-o", judged, source});
    if (run.status != 0) GTEST_SKIP() << "the psautohint command did not run: " << run.output;
    zt2qlm_transfer_send ours, theirs;
    FONT* font = ReadFont(source, &ours);
    FONT* judge = ReadFont(judged, &theirs);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(judge, nullptr);
    // A sample: every glyph named by letters and figures, and the first of the others.
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
      GLYPH* g = font->GetGlyph(i);
      if (!Sampled(g->GetName())) continue;
      delete g->hints;
      g->hints = nullptr;
    }
    std::string missing;
    AutohintFontWithKit(font, false, nullptr, &missing);
    ASSERT_TRUE(missing.empty()) << missing;
    int32_t compared = 0, differing = 0;
    for (int32_t i = 0; i < font->GlyphCount(); ++i) {
      const GLYPH* g = font->GetGlyph(i);
      int32_t index = -1;
      if (g == nullptr || g->nodeCount == 0 || !Sampled(g->GetName()) ||
          !judge->FindGlyph(g->GetName(), &index, 0))
        continue;
      ++compared;
      const GLYPH* j = judge->GetGlyph(index);
      for (int32_t direction : {kHorizontal, kVertical}) {
        if (StemSet(g, direction) == StemSet(j, direction)) continue;
        ++differing;
        ADD_FAILURE() << g->GetName()
                      << (direction == kHorizontal ? " horizontal: " : " vertical: ")
                      << Text(StemSet(g, direction)) << "against " << Text(StemSet(j, direction));
      }
    }
    EXPECT_GE(compared, 58);  // the letters, the figures and the others named
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace fontlib

#include "fontlib/formats/type1_font_file.h"

namespace fontlib {
namespace {

// NimbusSans with H's hints taken away, autohinted by the kit and written as a PFB: t1disasm
// reads it and H has stems again; the italic angle is as before; a file that cannot be put in
// place is reported and leaves nothing.
TEST(Type1FontFile, WritesAnAutohintedFontInPlace) {
  if (!KitInstalled()) GTEST_SKIP() << "python3-psautohint is not installed";
  TempFolder folder;
  const std::string source = CopyOfNimbusSans(folder);
  if (source.empty()) GTEST_SKIP() << "fonts-urw-base35 is needed";
  zt2qlm_transfer_send builder;
  FONT* font = ReadFont(source, &builder);
  ASSERT_NE(font, nullptr);
  int32_t h = -1;
  ASSERT_TRUE(font->FindGlyph("H", &h, 0));
  delete font->GetGlyph(h)->hints;
  font->GetGlyph(h)->hints = nullptr;
  font->info.italicAngle = 0;
  font->info.styleFlags |= 1;
  Type1FileOptions options;
  options.autohintFirst = true;
  const std::string target = folder.Write("out.pfb", "old");
  ASSERT_EQ(WriteType1FontFile(target.c_str(), nullptr, font, options), kType1FileWritten);
  EXPECT_EQ(font->info.italicAngle, 0);
  const auto disassembled = quill::testing::RunProgram({"t1disasm", target});
  const std::string& text = disassembled.output;
  if (disassembled.status == 0) {
    const size_t at = text.find("/H ");
    ASSERT_NE(at, std::string::npos);
    const std::string program = text.substr(at, text.find("endchar", at) - at);
    EXPECT_NE(program.find("vstem"), std::string::npos) << program;
    EXPECT_NE(text.find("/ItalicAngle -12"), std::string::npos);
  }
  // The kit's dump shows the charstrings with their hints; Ghostscript draws with the font.
  const auto dumped = quill::testing::RunProgram({"/usr/libexec/afdko/tx", "-dump", "-6", target});
  if (dumped.status != -1) {
    EXPECT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_NE(dumped.output.find("vstem"), std::string::npos);
  }
  quill::testing::ProgramRun run;
  run.argv = {"gs",
              "-q",
              "-dSAFER",
              "-dBATCH",
              "-dNOPAUSE",
              "-sDEVICE=pgmraw",
              "-r72",
              "-sOutputFile=/dev/null",
              "--permit-file-read=" + target,
              "-c",
              "(" + target + ") (r) file .loadfont /" + std::string(font->info.fontName) +
                  " findfont 40 scalefont setfont 20 20 moveto (HOn) show showpage"};
  run.separateErrors = true;
  const quill::testing::ProgramResult drawn = quill::testing::RunProgram(run);
  if (drawn.status != -1) {
    EXPECT_EQ(drawn.status, 0) << drawn.output << drawn.errors;
    EXPECT_EQ(drawn.errors, "");
  }
  const std::string nowhere = folder.Path() + "/missing/out.pfb";
  EXPECT_NE(WriteType1FontFile(nowhere.c_str(), nullptr, font, options), kType1FileWritten);
  EXPECT_FALSE(std::ifstream(nowhere).good());
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

// Writer flags 3 (the encoding by glyph codes) give an encoding-keyed font its own standard
// encoding; a font keyed otherwise gets the encoding array its codes make.
TEST(Type1FontFile, AnEncodingKeyedFontKeepsItsEncoding) {
  TempFolder folder;
  const std::string source = CopyOfNimbusSans(folder);
  if (source.empty()) GTEST_SKIP() << "fonts-urw-base35 is needed";
  struct Case {
    int32_t type;
    const char* encoding;
  };
  for (const Case& c : {Case{kCodeMapEncoding, "/Encoding StandardEncoding def"},
                        Case{kCodeMapGlyphOrder, "/Encoding 256 array"}}) {
    zt2qlm_transfer_send builder;
    ASSERT_EQ(ReadFontFileByKind(kReadFlagsOfReaderThread, source.c_str(), 0, nullptr, &builder),
              0);
    FONT* font = builder.GetFont();
    ASSERT_NE(font, nullptr);
    font->type = c.type;
    Type1FileOptions options;
    options.writerFlags = 3;
    options.asciiOutput = true;
    const std::string target = folder.Path() + "/out.pfa";
    ASSERT_EQ(WriteType1FontFile(target.c_str(), nullptr, font, options), kType1FileWritten);
    std::ifstream written(target, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.encoding), std::string::npos) << c.type;
  }
}

}  // namespace
}  // namespace fontlib
