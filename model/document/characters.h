// Characters: tag dictionaries kept in their font's `chars` under their number. Every
// character knows its number, its font (a back-reference), width, vertical metrics, box and
// flags; an outline character also its path (a CompPath), hints, drawing style and base
// point. Background characters hold a character's background layer, guides characters its
// guide lines; a background font maps character numbers to background characters.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

class EncodingCodeFinder;

// Bits of a character's `flags`.
inline constexpr int32_t kCharWritten = 1;       // written and unchanged since
inline constexpr int32_t kCharHintsCurrent = 2;  // hints up to date
inline constexpr int32_t kCharAnnounced = 0x20;  // set while the font announces the character

// A new character of the class, numbered `number`, of `font` (may be none); not entered into
// the font.
ObjRef NewChar(ClassId cls, int32_t number, ObjRef font);

// What a character read from a font file is given at once: its Unicode value (or none, when
// it came without one), its width and its vertical offsets.
struct ReceivedCharStart {
  bool has_unicode = false;
  int32_t unicode = -1;
  Fixed width = 0;
  Fixed vert_origin = 0;
  Fixed vert_width = 0;
  // The font's encoding vector as its `encoding` holds it, when the caller has it at hand.
  bool encoding_known = false;
  ObjRef encoding = kNullObject;
  // The name that vector holds at the character's number, when the caller has just put it
  // there (none: it is read from the vector).
  ObjRef name = kNullObject;
  // Where the caller keeps the font's Unicode index from one character to the next (none: it
  // is read each time). Empty until the font has one; the font must then keep that index.
  ObjRef* unicode_index = nullptr;
  // Where the caller keeps the Unicode encoding's codes of names for its many characters
  // (none: the encoding's look-up is asked each time).
  EncodingCodeFinder* unicode_codes = nullptr;
  // The caller will mark the character written (kMsgPreWrite) before anything else puts to
  // it: it may be built as that leaves it, flagged written with one more change.
  bool written_next = false;
};
// The hint set and the outline (its `hints` and `path`) a received character was built with,
// and whether it was built written (the caller then does not mark it again).
struct ReceivedCharParts {
  ObjRef hints = kNullObject;
  ObjRef path = kNullObject;
  bool written = false;
};
// A new outline character as NewChar makes it followed by the puts of `start` (and the removal
// of a Unicode value when `start` has none): the same entries, change count and Unicode index,
// built in one step. None when outline characters are not made by this file's methods; the
// caller then makes the character and puts the values itself. `parts` tells what it holds.
ObjRef NewReceivedOutlineChar(int32_t number, ObjRef font, const ReceivedCharStart& start, ReceivedCharParts* parts);
ObjRef CharFont(ObjRef character);
// The character's Unicode value as TagKnown and TagLong read it: false, with `value` left as
// it was, when it holds none.
bool CharFindUnicode(ObjRef character, int32_t* value);
// What a pass that renumbers many characters keeps between them: the last font met and
// whether it keeps a Unicode index. The font's index must not be added or taken away while
// the pass lasts.
struct CharRenumbering {
  bool seen = false;
  ObjRef font = kNullObject;
  bool unindexed = false;
};
// Gives the character the number, as sending it ReencodeChar with the code map does.
void CharTakeNumber(ObjRef character, int32_t number, ObjRef code_map, CharRenumbering* pass);
bool CharIsDirty(ObjRef character);
void CharMakeDirty(ObjRef character, bool dirty);
// `font` may point to none; it is then filled from the character.
bool CharIsEmpty(ObjRef character, ObjRef* font);
bool CharHasData(ObjRef character, ObjRef font);
Fixed CharVertTop(ObjRef character);
Fixed CharVertBottom(ObjRef character);
Fixed CharVertExtent(ObjRef character);

// procedure(component character, data, owner) and procedure(component path, data, owner).
using CharCompProc = void (*)(ObjRef component, void* data, ObjRef owner);
void ForAllComps(ObjRef character, CharCompProc procedure, void* data);
void ForAllCompPaths(ObjRef character, CharCompProc procedure, void* data);
int32_t CountCharComps(ObjRef character);

// Gives a bitmap of a background layer its three-dimensional placement (the bitmap code
// installs it). A background character read with placements for its bitmaps (`bitsMatrix3D`,
// 33 longs per bitmap) hands each to this setter (a placement whose cells are not all finite
// numbers is left out); without one installed, that raises -4.
using BitmapPlacementSetter = void (*)(ObjRef bitmap, const Matrix4Record& placement);
void SetBitmapPlacementSetter(BitmapPlacementSetter setter);
// The placement held in 33 longs: the flag word, then the 16 cells as doubles, each the low
// 32 bits first; the flag word is worked out again from the cells.
Matrix4Record PlacementFromLongs(const int32_t (&longs)[33]);

void InstallCharacterMethods();

// Starts bringing the character's entries into the cache, for a walk over many characters
// that will read them shortly; nothing is read of an object that is not live.
void FetchCharacter(ObjRef character);
// What a walk that trims a font's characters asks for ahead of trimming one: its entries, its
// outline or the outline's list, each read only once the level before it has arrived.
enum class TrimFetch { kCharacter, kOutline, kOutlineList };
// Starts bringing that part of the character into the cache, reading only what is there
// already; nothing is changed and nothing is asked of an object that is not an outline's.
void FetchForTrim(ObjRef character, TrimFetch level);
