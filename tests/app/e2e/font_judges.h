// The independent judges of generated font files for the end-to-end roads: each says what it
// finds wrong with one file (empty when it accepts it), by running its own tool or library.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

// True when `name` runs from the PATH.
bool HaveProgram(const std::string& name);
// True when the font development kit's compiler is there (on the PATH or where Debian puts it).
bool HaveKit();

// What one judge says of one file of the font whose PostScript name is `name`.
using Judge = std::string (*)(const std::string& path, const std::string& name);

std::string Sanitizer(const std::string& path, const std::string& name);
// FreeType opens the file and loads every glyph it has, unscaled.
std::string FreeTypeLoadsEveryGlyph(const std::string& path, const std::string& name);
// t1disasm decrypts the program down to its charstrings.
std::string Disassembler(const std::string& path, const std::string& name);
std::string Type1Lint(const std::string& path, const std::string& name);
// Ghostscript (-dSAFER) runs the font program (a PFB file in its ASCII form, as t1ascii makes
// it) and draws with the font it defines under `name`, of the font type the file declares.
std::string Ghostscript(const std::string& path, const std::string& name);
// bdftopcf compiles the BDF file into a PCF font without a complaint.
std::string BdfCompiler(const std::string& path, const std::string& name);
// fontTools' AFM reader takes the file and finds metrics of characters in it.
std::string AfmReader(const std::string& path, const std::string& name);

// The judges of each kind of file, by its extension in lower case ("" for a Unix Type 1 font).
const std::vector<std::pair<std::string, std::vector<Judge>>>& JudgesByExtension();

}  // namespace e2e
