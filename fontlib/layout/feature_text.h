// The layout model as OpenType feature-file text: glyph sets, lookup flags, language systems,
// the kern feature made from a font's own kerning, VOLT project text, and the checks that keep
// names inside the feature-file grammar. Feature blocks themselves are written and read back
// by OT_DATA (feature_writer.cpp, feature_reader.cpp).
//
// Text goes to a string standing for the output stream. An end of line is one line feed;
// VOLT text ends its lines with a single carriage return.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/layout/layout_data.h"

namespace fontlib {
class FONT;
}

namespace fontlib::layout {

// Room in `out` for `more` bytes beyond its text, made at once (at least doubling what it
// holds): a long run of statements then grows the text without copying it again and again.
inline void MakeRoom(std::string& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

// Bracket modes of glyph-set text: never, unless a single glyph, always.
enum BracketMode : int32_t { kNoBrackets = 0, kBracketsForMany = 1, kAlwaysBrackets = 2 };

// A glyph or class name as the feature grammar takes it: a keyword is escaped with a
// backslash, any other name is written as held.
void WriteFeatureName(std::string& out, const char* name);
// At most 63 characters of A-Z a-z 0-9 '.' '_', not starting with a digit or a period
// (".notdef" excepted).
bool IsFeatureGlyphName(const char* name);
bool IsFeatureKeyword(const char* name);

// The coverage's glyphs from first (all of them when count is negative) as feature text; a
// named class writes "@" and its name (only when first is 0).
void WriteCoverageText(std::string& out, const OT_COVERAGE& coverage, const OT_DATA& data, int32_t first,
                       int32_t count, int32_t bracketMode);

// "languagesystem" statements: the stored text when set, else one per (script, language),
// sorted.
void WriteLanguageSystems(std::string& out, const OT_DATA& data);

// A lookupflag statement when the flag differs from the last one written. Mark-attachment
// and filtering-set bits have no text here (the lookup is then not writable: see
// OT_DATA::UnwritableLookups).
void WriteLookupFlag(std::string& out, OT_DATA& data, int32_t flag);

// Value record text: full "<xp yp xa ya>", pair (the x advance alone when that is all there
// is), advance alone.
void WriteValueText(std::string& out, const OT_VALUE& value);
void WritePairValueText(std::string& out, const OT_VALUE& value);
// "<anchor x y>", "<anchor x y contourpoint n>", or "<anchor NULL>" for an absent anchor.
void WriteAnchorText(std::string& out, const OT_LIST_RECORD& anchor);

// ---- the kern feature from the font's kerning ----

// One kerning class's role: kerns as first glyph, as second glyph, its key glyph (-1 unknown).
struct KERN_CLASS_ROLE {
  bool left = false;
  bool right = false;
  int32_t keyGlyph = -1;
};
// Roles of every class of the font, from its class flags.
std::vector<KERN_CLASS_ROLE> KernClassRoles(FONT* font);
// A new "kern" block whose text is the whole feature; null without a font. The master is the
// one whose values are written; a negative master blends them with the weights.
std::unique_ptr<OT_FEATURE_INFO> WriteKernFeature(FONT* font, std::vector<KERN_CLASS_ROLE>& roles, int32_t master,
                                                  const MM_WEIGHTS* weights);
// The kern feature of the font's kerning followed by one end of line; nothing when the font
// is null or its first master has no kerning.
void WriteFontKernFeature(FONT* font, std::string& out);
// The same as a text of its own: the feature-file text the generators compile for the font's
// kerning (empty when there is none).
std::string FontKernFeatureText(FONT* font);

// ---- VOLT project text ----
void WriteVoltProject(const OT_DATA& data, std::string& out, FONT* font);

// ---- stored text ----
// The text has an "include" statement outside comments. Stored feature text comes from fonts
// and documents; one that would pull other files into a compiler run is not written.
bool HoldsInclude(const std::string& text);
// What is written instead of a refused stored text.
inline constexpr const char* kRefusedText = "# stored feature text refused: it includes other files\n";

// ---- names ----
// Renames every glyph of the font whose name the feature grammar does not take, and every
// class-table entry likewise, to free legal names; the layout's references follow. One note
// per rename ("old -> new").
int32_t CheckFeatureNames(FONT* font, OT_DATA* data, std::vector<std::string>* notes);

}  // namespace fontlib::layout
