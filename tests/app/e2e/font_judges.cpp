/*
 * Puts a generated font file before outside tools and FreeType, and turns each verdict into a
 * string that is empty on acceptance and otherwise holds the complaint. The judges share one
 * signature, even where the font's name goes unused, so that a table can list them by file
 * extension and a caller can run them in a loop.
 */
#include "tests/app/e2e/font_judges.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/run_program.h"

namespace e2e {
namespace {

// Goes by the exit status alone: output from a run that ended with 0 is dropped, so a judge that
// cares about it must look for itself.
std::string Said(const char* judge, const quill::testing::ProgramResult& r) {
  return r.status == 0 ? std::string() : std::string(judge) + ": " + r.output;
}

}  // namespace

bool HaveProgram(const std::string& name) {
  // `command -v` is built into the shell, hence the run through sh.
  return quill::testing::RunProgram({"sh", "-c", "command -v " + name}).status == 0;
}

bool HaveKit() { return HaveProgram("makeotfexe") || std::filesystem::exists("/usr/libexec/afdko/makeotfexe"); }

std::string Sanitizer(const std::string& path, const std::string&) {
  return Said("ots-sanitize", quill::testing::RunProgram({"ots-sanitize", path}));
}

std::string FreeTypeLoadsEveryGlyph(const std::string& path, const std::string&) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "FreeType did not start";
  std::string problem;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    problem = "FreeType cannot open the file";
  } else {
    if (face->num_glyphs < 2) problem = "FreeType finds no glyphs";
    // Stops at the first glyph that fails, and is skipped altogether when too few glyphs were
    // found, so the first problem is the one reported.
    for (FT_Long g = 0; g < face->num_glyphs && problem.empty(); ++g) {
      // Unscaled loading works in font units, so no character size has to be set on the face
      // first.
      if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE) != 0) problem = "FreeType fails glyph " + std::to_string(g);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return problem;
}

std::string Disassembler(const std::string& path, const std::string&) {
  const quill::testing::ProgramResult r = quill::testing::RunProgram({"t1disasm", path});
  if (r.status != 0) return Said("t1disasm", r);
  // A zero status is not enough here; the disassembled text must also reach the charstrings.
  return r.output.find("/CharStrings") != std::string::npos ? "" : "t1disasm: no /CharStrings in the program";
}

std::string Type1Lint(const std::string& path, const std::string&) {
  return Said("t1lint", quill::testing::RunProgram({"t1lint", path}));
}

std::string Ghostscript(const std::string& path, const std::string& name) {
  std::string program = path;
  if (std::filesystem::path(path).extension() == ".pfb") {
    // The ASCII copy stands beside the original and is removed once Ghostscript has run.
    program = path + ".ascii";
    if (quill::testing::RunProgram({"t1ascii", path, program}).status != 0) return "t1ascii cannot read the file";
  }
  std::ifstream in(program, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool type3 = text.find("/FontType 3") != std::string::npos;
  quill::testing::ProgramRun run;
  // Under -dSAFER the file must be permitted by name before `run` can open it. The program prints
  // the found font's type, then draws a word on a device that produces no pages.
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "--permit-file-read=" + program, "-c",
              "(" + program + ") run /" + name + " findfont dup /FontType get == 24 scalefont setfont 72 72 moveto "
              "(Quillamander) show showpage"};
  // Keeps error text out of `output`, which is compared whole below.
  run.separateErrors = true;
  const quill::testing::ProgramResult gs = quill::testing::RunProgram(run);
  if (program != path) std::filesystem::remove(program);
  if (gs.status != 0 || gs.errors.find("Error") != std::string::npos) return "gs: " + gs.output + gs.errors;
  // A file declaring /FontType 3 must print exactly "3" and a newline, any other file "1".
  return gs.output == (type3 ? "3\n" : "1\n") ? "" : "gs drew with another font: " + gs.output;
}

std::string BdfCompiler(const std::string& path, const std::string&) {
  const std::string pcf = path + ".pcf";
  const quill::testing::ProgramResult r = quill::testing::RunProgram({"bdftopcf", "-o", pcf, path});
  std::filesystem::remove(pcf);
  if (r.status != 0) return Said("bdftopcf", r);
  // Even with status 0, any message counts as a complaint; the PCF itself is thrown away.
  return r.output.empty() ? "" : "bdftopcf: " + r.output;
}

std::string AfmReader(const std::string& path, const std::string&) {
  const char* script =
      "import sys\n"
      "from fontTools import afmLib\n"
      "afm = afmLib.AFM(sys.argv[1])\n"
      "assert len(afm.chars()) > 10, 'too few characters'\n";
  // A failed assert makes Python exit with a non-zero status, so ten characters or fewer are
  // reported through Said.
  return Said("afmLib", quill::testing::RunProgram({"/usr/bin/python3", "-c", script, path}));
}

const std::vector<std::pair<std::string, std::vector<Judge>>>& JudgesByExtension() {
  static const std::vector<std::pair<std::string, std::vector<Judge>>> judges = {
      {".otf", {Sanitizer, FreeTypeLoadsEveryGlyph}},
      {".ttf", {Sanitizer, FreeTypeLoadsEveryGlyph}},
      {".pfb", {Disassembler, Type1Lint, Ghostscript, FreeTypeLoadsEveryGlyph}},
      {".pfa", {Ghostscript}},
      {".afm", {AfmReader}},
      {".bdf", {BdfCompiler, FreeTypeLoadsEveryGlyph}},
      {"", {Disassembler, Type1Lint, Ghostscript, FreeTypeLoadsEveryGlyph}},  // a Unix Type 1 font
  };
  return judges;
}

}  // namespace e2e
