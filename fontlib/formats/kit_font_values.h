// The font's values the font development kit needs besides the outlines: head revision,
// OS/2 classes, ranges and metrics, hhea metrics and the name records, written as the
// feature file's table blocks, plus the glyph order file that carries each glyph's Unicode
// values. What the feature syntax cannot set (sub- and superscript, strikeout, default and
// break characters, creation date, the exact revision) is kept in KitPatch and written into
// the compiled tables afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfnt/head_table.h"

namespace fontlib {

class FONT;

// 16.16 revision: major (0 counts as 1) plus the minor (at most 999) in thousandths.
int32_t KitFontRevision(int32_t major, int32_t minor);
// RoundNearest: halves round down.
int32_t KitRound(double x);
// The family, then "-" and the style unless it is "Regular" (any case), each kept to the
// printable characters a PostScript name takes.
std::string KitPostScriptName(const std::string& family, const std::string& style);
// A name text (UTF-8) in the feature file's escaped form: "\XX" of the low byte on platform
// 1, "\XXXX" elsewhere, for characters from 128 and the backslash; cut before 65528 bytes.
std::string KitNameText(const std::string& text, int32_t platform);

struct KitNameRecord {
  int32_t nameId = 0, platform = 3, encoding = 1, language = 0x409;
  std::string text;
};
// Which name records the kit is given: both (the font's own replacing generated ones of the
// same platform, encoding, language and ID), only the generated ones, only the font's own.
enum : int32_t { kKitBothNames = 0, kKitGeneratedNamesOnly = 1, kKitOwnNamesOnly = 2 };
// The generated name records with their Macintosh copies, and the font's own, in order.
std::vector<KitNameRecord> KitNameRecords(const FONT& font, int32_t mode = kKitBothNames);

// OS/2 range words: set says whether the kit is given them at all.
struct KitRangeWords {
  bool set = false;
  uint32_t words[4] = {};
};
KitRangeWords KitUnicodeRanges(const FONT& font);
KitRangeWords KitCodePageRanges(const FONT& font);

// Values patched into the compiled font's head and OS/2 tables.
struct KitPatch {
  int32_t revision = 0x10000;
  int16_t os2Metrics[10] = {};  // subscript x/y size, x/y offset, superscript the same, strikeout size, position
  uint16_t defaultChar = 0;
  uint16_t breakChar = 32;
  uint64_t created = 0;
};
KitPatch KitPatchValues(const FONT& font);
// Writes the patch into the parsed 'head' fields (revision, created) or an 'OS/2' table's bytes.
void ApplyKitPatchToHead(const KitPatch& patch, sfnt::HeadFields& head);
void ApplyKitPatchToOs2(const KitPatch& patch, std::vector<uint8_t>& os2);

// The feature file's table blocks for head, OS/2, hhea and name.
void WriteKitFeatureTables(const FONT& font, std::string& out);
// The compiled font's glyph order: ".notdef", then every other named glyph in font order.
std::vector<std::string> KitGlyphOrder(const FONT& font);
// The glyph order and alias file of that order: "name name uniXXXX,..." for a glyph with
// Unicode values, "name name" for the others.
std::string KitGlyphOrderFile(const FONT& font);

}  // namespace fontlib
