// Multiple Master output of the program's own Type 1 writer: the values blended from the
// masters before writing, the Multiple Master fields of the font program's template, and
// blended charstrings. Each glyph is written once per master by the ordinary glyph writer (lines
// as curves, no flex); the masters' programs are read back as operator records, compared, and
// every operand row that differs between masters is written as a blend through Subrs 7 to 10
// (one to four operands), which call OtherSubrs 14 to 17. Characters missing in a master or
// whose outlines or programs do not match are logged and skipped, and the font then fails with
// 12000 once its CharStrings are complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"

class MStream;

namespace generate {

class PostScriptGlyphNames;

inline constexpr int16_t kErrMastersIncompatible = 12000;

inline constexpr uint32_t kPSFormatMultipleMaster = 0x84;

// The PFB font program of the Multiple Master font whose document holds `font` (its first master
// standing for everything that is not blended); an ordinary Type 1 program for a font without a
// Multiple Master object.
std::vector<uint8_t> WriteMultipleMasterFontProgram(ObjRef font, uint32_t options);
// Writes it to the font's Type 1 output file (or `path` when not empty); answers the path.
std::string GenerateMultipleMasterFontFile(ObjRef font, uint32_t options, const std::string& path);

// Weights, bounding boxes and blended private values of the Multiple Master object's setup.
void PrepareMultiMasterValues(ObjRef mm);
// Installs the generation hook that makes a font whose document carries a Multiple Master
// object a Multiple Master font when written with format 0x81 or 0x84.
void InstallMultiMasterOutput();

// Writes field `code` of the Type 1 template for the context's Multiple Master font; false for a
// field the ordinary writer writes.
bool WriteMMType1Field(MStream& stream, ObjRef font, int32_t code, std::string_view rest, PostScriptGlyphNames& names);

// One operator of a glyph program with its operands; the short move, line and curve forms
// are read as their general forms.
struct CharstringRecord {
  uint16_t op = 0;  // the Type 1 operator (12 x as 0x0C00 | x)
  std::vector<int32_t> operands;
  friend bool operator==(const CharstringRecord&, const CharstringRecord&) = default;
};
std::vector<CharstringRecord> ReadCharstringRecords(std::span<const uint8_t> plain);
// 0 when every master's records have the same operators and operand counts, else the first
// master (from 1) that differs.
int32_t CompareMasterCharstrings(const std::vector<std::vector<CharstringRecord>>& masters);
// The blended program of compatible masters (plain, not encrypted).
std::vector<uint8_t> BlendCharstrings(const std::vector<std::vector<CharstringRecord>>& masters);

// The bodies of the NormalizeDesignVector and ConvertDesignVector procedures.
std::string MMNormalizeProc(ObjRef mm);
std::string MMConvertProc(ObjRef mm);

}  // namespace generate
