// Helpers shared by the TrueType glyph tests: the glyphs of a real font, the fontTools
// judges run through temporary files, and byte dumps for failure messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/object.h"

// The bytes of every glyph of a font file, by glyph index (from its loca and glyf tables).
std::vector<std::span<const uint8_t>> FontGlyphBytes(const std::vector<uint8_t>& file);
// The simple glyphs of a font as new BasicGlyph objects.
std::vector<ObjRef> ReadSimpleGlyphs(const std::string& font);
// Runs a judge script of this folder with /usr/bin/python3; its output lines.
std::vector<std::string> RunJudge(const std::string& script, const std::vector<std::string>& args);
// The lines of program_judge.py for the programs.
std::vector<std::string> JudgePrograms(const std::vector<std::vector<uint8_t>>& programs);
std::string Hex(std::span<const uint8_t> bytes);
