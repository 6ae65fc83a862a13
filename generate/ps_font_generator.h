// The program's own PostScript font writer: Type 1 font programs written from the font
// program template, in PFB segments (kind 0x82) or with the encrypted section in hexadecimal
// (0x83). The Type 1 number
// encoder, the cipher and the published OtherSubrs are the ones the font library's Type 1
// writer uses.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/object.h"

class MStream;

namespace generate {

inline constexpr uint32_t kPSFormatPfb = 0x82;
inline constexpr uint32_t kPSFormatPfa = 0x83;
inline constexpr uint32_t kPSIncludeHints = 0x80000000;
inline constexpr uint32_t kPSFlex = 0x40000000;

// The font program of `font` for the options' format code, after PreparePSGeneration: the
// bytes of a PFB file for 0x82, the text of a PFA file for 0x83.
std::vector<uint8_t> WriteType1FontProgram(ObjRef font, uint32_t options);
// Prepares the context at 1000 units, writes the program and replaces the font's Type 1
// output file (or `path` when not empty) once it is complete; answers the path written.
std::string GenerateType1FontFile(ObjRef font, uint32_t options, const std::string& path);

// Glyph names of one font program made PostScript names (name characters only) and unique:
// a name already given is told apart by the character number after it.
class PostScriptGlyphNames {
 public:
  std::string Name(ObjRef name, int32_t number);

 private:
  std::set<std::string> used_;
};

// The plain charstring of one glyph as the font program's CharStrings hold it, for the
// context's current options and emitter settings.
std::vector<uint8_t> Type1GlyphCharstring(ObjRef character);
// "/name n RD <bytes> ND" or "dup i n RD <bytes> NP": the charstring encrypted, its length
// before it.
void WriteType1Program(MStream& stream, const std::string& head, const std::vector<uint8_t>& plain, const char* tail);

// The standard Subrs 0 to 15 of an ordinary font (w the mean of the font's first horizontal
// stem cluster, in output units), each an unencrypted charstring ending with return.
std::vector<std::vector<uint8_t>> StandardSubrs(ObjRef font);

}  // namespace generate
