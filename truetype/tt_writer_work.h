#pragma once
// The working data of one TTF_WRITER::Generate call, shared by the generator's files. Everything
// here lives only for the call.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "truetype/sfnt_file.h"
#include "truetype/tt_writer.h"

namespace fontlib {
class FONT;
class GLYPH;
}  // namespace fontlib

namespace truetype {

inline constexpr int32_t kPrivateUseFirst = 0xE000;
inline constexpr int32_t kPrivateUseCount = 6400;  // U+E000 … U+F8FF

// A table of the given bytes put into the font (in place of the table of id `id`, when >= 0).
TTF_TABLE* AddRawTable(TTF& ttf, const char* tag, const std::vector<uint8_t>& bytes, int32_t id);

struct TTF_WRITER::Work {
  fontlib::FONT* font = nullptr;
  WriterProgress progress = nullptr;
  const uint32_t* codeMapOverride = nullptr;
  std::unique_ptr<TTF> ttf;
  // Unicode value → 8-bit code of the code map in use, −1 where none.
  std::vector<int16_t> unicodeToCode;
  const int32_t* windowsCodeMap = nullptr;  // Windows 1252: 256 Unicode values
  std::vector<uint8_t> hintState;
  std::vector<int32_t> privateUse;  // new glyph index per private-use code point, −1 none
  int32_t fillerCount = 0;
  std::unique_ptr<fontlib::GLYPH> notdef;
  int32_t firstReal = 1;  // 1, or 4 with the special glyphs .notdef, .null, CR and space
  bool unicodeOrder = false;
  bool spacer = false;
  bool symbol = false;  // charset 2
  bool hinting = false, keepPrograms = false, visualHints = false, autohint = false;
  bool nonLinear = false;
  // Some glyph keeps its own instructions without device widths of its own for the sizes:
  // its hinted widths are not known here.
  bool widthsUnknown = false;
  bool gsubBuilt = false, gposBuilt = false, gdefBuilt = false;
  bool layoutFailed = false;
  bool windowsMapBuilt = false;
  std::vector<int32_t> zones;  // alignment zone pairs (position, height) for the autohinter
  std::string fullName;
  uint16_t unitsPerEm = 1000;  // head unitsPerEm once decided
};

// The Unicode values of a glyph, in order.
std::vector<uint32_t> UnicodesOf(const fontlib::GLYPH& glyph);

}  // namespace truetype
