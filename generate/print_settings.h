// The choices of the "Print Sample" dialog, kept in the preferences so that they survive
// between runs: the sample kind, the point sizes, the key map's number format and glyphs,
// the text sample's kind and text, the glyph page mode and the kerning table's font. Radio
// fields hold the item number of the selected button; the helpers below translate them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace generate {

inline constexpr int kPrintSettingsPreference = 48;
inline constexpr size_t kPrintSettingsSize = 272;
inline constexpr size_t kPrintTextCapacity = 255;  // bytes with the terminating zero

enum PrintKind : uint16_t {
  kPrintSampleText = 1, kPrintSampleFile = 2, kPrintPSFile = 3, kPrintKeyMap = 4, kPrintKerning = 5,
  kPrintGlyphs = 6,
};

struct PrintSettings {
  uint16_t kind = kPrintSampleText;
  uint16_t text_size = 36;
  uint16_t file_size = 36;
  uint16_t key_format = 31;   // 31 decimal, 32 octal, 33 hexadecimal
  uint16_t key_glyphs = 28;   // 28 all glyphs, 29 selected glyphs
  uint16_t text_kind = 6;     // 6 all glyphs, 8 selected glyphs, 10 specific text
  uint16_t glyph_mode = 42;   // 42 full page, 44 assorted sizes, 46 points, 48 points and coordinates
  uint16_t kern_font = 38;    // 38 the current font, 39 a system font
  uint8_t show_undefined = 1;
  std::string text = "The quick brown fox jumps over the lazy dog.";
};

// The stored record, field by field: eight 16-bit fields, the flag byte at 16, the text
// (zero-terminated, at most 254 bytes) from 17.
PrintSettings ReadPrintSettings(std::span<const uint8_t, kPrintSettingsSize> bytes);
void WritePrintSettings(const PrintSettings& settings, std::span<uint8_t, kPrintSettingsSize> bytes);

// The key map's radix (10, 8 or 16) and the glyph page mode (0 to 3) of the radio items.
int PrintKeyRadix(const PrintSettings& settings);
int PrintGlyphPageMode(const PrintSettings& settings);

// Whether the kind's pages are PostScript: PostScript files, key maps and full-page glyphs.
bool PrintWantsPostScript(const PrintSettings& settings);

// The catalogue key of the kind's title ("Text Sample" … "Character"), empty outside 1..6.
const char* PrintKindTitleKey(uint16_t kind);

}  // namespace generate
