// Fonts: tag dictionaries whose characters live in an LODict under `chars`, keyed by
// character number, with a Unicode index (`UnicodeToCharNumDict`) kept in step with them.
// Every font stores measures in its own units, 125 per em inside the program; `UserEm`
// remembers the design em of the source.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document/encodings.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct ReceivedCharStart;
struct ReceivedCharParts;

inline constexpr Fixed kInternalEm = 0x7D0000;  // 125.0

// A new font of the class; ascent, descent and em are taken as signed 16-bit values.
// The hint options word a new font keeps under its hint defaults tag, and the word a hint set
// without options of its own starts from.
inline constexpr int32_t kDefaultHintOptions = 0x2210F;

ObjRef NewFont(ClassId cls, std::string_view name, int32_t ascent, int32_t descent, int32_t em,
               int32_t max_chars);
void AddCharList(ObjRef font, ClassId character_class);
// The character of that number; with `create`, a new one entered into the font when missing.
ObjRef FontGetChar(ObjRef font, int32_t number, bool* created, bool create);
// The characters of the numbers from `first` on, one for each of `out`, as FontGetChar without
// `create` answers each (kNullObject where the font has none), found in one pass.
void FontGetCharRun(ObjRef font, int32_t first, std::span<ObjRef> out);
// What the characters received into one font share: the font's character dictionary (as the
// font's `chars` gives it), its character class and its encoding vector, read once for the
// font's first character. Its keeper starts it empty for each font and empties it when the
// font ends; meanwhile the font's `chars`, `characterClass` and `encoding` must stay as they are.
struct ReceivedFontParts {
  ObjRef font = kNullObject;
  ObjRef chars = kNullObject;
  int32_t character_class = 0;
  ObjRef encoding = kNullObject;  // the font's `encoding`, which must stay as well
  ObjRef unicode_index = kNullObject;  // the font's Unicode index once it has one (kept by the characters made)
  // Whether `chars` is keyed plainly (DictKeyedPlainly): a number above its last key is then
  // known to be missing without a search.
  bool chars_plain = false;
  // The Unicode encoding's codes of the characters' names, for NewReceivedOutlineChar.
  std::optional<EncodingCodeFinder> unicode_codes;
};
// Reads the parts of `font` into `shared` unless it holds them already.
void ReceivedFontPartsOf(ObjRef font, ReceivedFontParts* shared);
// The character of that number, made when missing as FontGetChar makes it; a new outline
// character is then built holding `start` at once and `started` tells so, with the parts it
// holds (see NewReceivedOutlineChar). An existing character is returned as it is. `shared`
// (may be none) keeps what the font's characters share from one call to the next.
ObjRef FontGetReceivedChar(ObjRef font, int32_t number, const ReceivedCharStart& start, bool* created, bool* started,
                           ReceivedCharParts* parts, ReceivedFontParts* shared = nullptr);
// The character of that number, made when missing as FontGetChar makes it, found in the
// character dictionary `shared` keeps for the font (read into it when it holds another font).
ObjRef FontGetCharReceiving(ObjRef font, int32_t number, ReceivedFontParts* shared);
void FontAddDelChar(ObjRef font, ObjRef character, bool add);
ObjRef FontGetUnicodeMap(ObjRef font);
int32_t FontCharNumOfUnicode(ObjRef font, int32_t unicode);
int32_t FontGetCharNumByUnicode(ObjRef font, int32_t unicode);
ObjRef FontGlyphNameOfCode(ObjRef font, int32_t code);
std::string CharNameOrCode(ObjRef font, int32_t code, bool fall_back);
// Sets FontIsFixedPitch.
void CharsShareTagValue(ObjRef font);
bool FontIsFixedPitch();
// Scales the font (or its document) from its `em` to `new_em` and remembers the design em in
// `UserEm`. A font whose `em` is 0 or negative cannot be scaled: failure 4, nothing changed.
void NormalizeFontEm(ObjRef font, Fixed new_em);
void FontAfterOpen(ObjRef font);

// The default name of new fonts (the application sets it from its catalogue at start-up).
void SetAppDefaultFontName(std::string_view name);
const std::string& AppDefaultFontName();
// The application's notice that a dictionary changed (the shell installs it; until then a
// notice goes nowhere).
using DictChangedPoster = void (*)(ObjRef changed);
void SetDictChangedPoster(DictChangedPoster poster);
// Posts the application's "DictChanged" fact for the object through the installed poster.
void PostDictChanged(ObjRef changed);

void InstallFontMethods();
