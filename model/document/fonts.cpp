/*
 * Builds fonts as tag dictionaries, finds or makes their characters, keeps the Unicode index in
 * step with them, and scales or trims a whole font. NewFont sends the dictionary's init message,
 * which reaches the init methods below, and then puts the caller's own values over the defaults.
 * The message methods are thin wrappers around the public functions and take effect once
 * InstallFontMethods has run. Character look-ups go through the font's character dictionary, and a
 * font without one has no characters. The default name, the change poster, the fixed pitch answer
 * and two encoding slots are shared by all fonts of the program, so a call for one font can
 * replace what an earlier call left for another.
 */
#include "model/document/fonts.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <vector>

#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/dict_notices.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/method_generation.h"
#include "runtime/io/database.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/value_objects.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr uint16_t kKeep = kTagKeep;
// For objects made in the put call itself, which nothing here releases afterwards. An object that
// already has a holder, such as the name reused as the family name, is put without the hand-over
// flag.
constexpr uint16_t kFontKeepHandOver = kTagKeep | kTagHandOver;
// Two slots of the shared encoding table: the first serves the search for a code by Unicode, the
// second holds the encoding whose glyph names were last asked for. They are apart so that one
// search does not displace the other's vector.
constexpr int16_t kFontScratchSlot = 999;
constexpr int16_t kFontNameSlot = 1000;

std::string g_default_name = "Untitled";
DictChangedPoster g_poster = nullptr;
// The answer of the latest CharsShareTagValue call, whichever font that was for.
bool g_fixed_pitch = true;

// A tag that holds something other than an LODict also counts as no characters, so callers need to
// test for kNullObject alone before using the dictionary messages.
ObjRef CharsOf(ObjRef font) {
  // A missing tag reads as no object.
  const ObjRef chars = TagObject(font, kTagChars);
  return chars != kNullObject && IsKindOf(chars, kClassLODict) ? chars : kNullObject;
}

ObjRef NewString(std::string_view text) { return NewMString(kClassMString, text); }

// Visits the characters in dictionary order until the visitor returns false; entries with a zero
// value are passed over. The walk goes by index, so a visitor must not add or remove characters,
// or the following entries would shift under it.
template <class Visit>
void ForEachChar(ObjRef font, Visit&& visit) {
  const ObjRef chars = CharsOf(font);
  if (chars == kNullObject) return;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0 && !visit(static_cast<int32_t>(key), static_cast<ObjRef>(value))) return;
  }
}

intptr_t FontsNewMethod(uint32_t cls, MessageArgs) {
  // An ascent of 100 and a descent of 25 together fill the em of 125.
  return NewFont(static_cast<ClassId>(cls), g_default_name, 100, 25, 125, 256);
}

intptr_t NewFontMethod(uint32_t cls, MessageArgs a) {
  // A null name becomes the empty string first, because a string_view must not be built from a
  // null pointer.
  return NewFont(static_cast<ClassId>(cls), a.Ptr<const char>(0) != nullptr ? a.Ptr<const char>(0) : "",
                 a.Int(1), a.Int(2), a.Int(3), a.Int(4));
}

intptr_t GenericDictInitMethod(uint32_t self, MessageArgs) {
  if (!TagKnown(self, kTagDocument)) PutObject(self, kTagDocument, kTagBackReference, kNullObject);
  PutObject(self, kTagName, kFontKeepHandOver, NewString(""));
  // Needs the name put just above: the family name starts out as that same string object.
  if (!TagKnown(self, kTagFamilyName)) PutObject(self, kTagFamilyName, 0, TagObject(self, kTagName));
  PutObject(self, kTagStyleName, kFontKeepHandOver, NewString(""));
  PutLong(self, kTagFlags, kKeep, 0);
  PutLong(self, kTagEm, kKeep, 125);
  PutLong(self, kTagMaxChars, kKeep, 256);
  PutLong(self, kTagBboxFlags, kKeep, 0);
  Send(self, kMsgTagDictPutClass, kTagCharacterClass, kKeep, int32_t(kClassGenericCharacter));
  PutReal(self, kTagLeading, kKeep, 0);
  // 0x3E80000 is 1000.0 in 16.16, the design em assumed until NormalizeFontEm records the real
  // one.
  PutReal(self, kTagUserEm, kKeep, 0x3E80000);
  PutObject(self, kTagBbox, kFontKeepHandOver, NewZoviRect(Rect{0, 0, 0, 0}));
  PutLong(self, kTagVersion, 0, 1);
  return 0;
}

intptr_t OutlineDictInitMethod(uint32_t self, MessageArgs a) {
  const auto ticks = static_cast<uint32_t>(std::clock());
  // The remainders keep the numbers in fixed ranges: 4000000 to 4999990 here and 1024 to 3070 for
  // the next tag. A tick count of 1000000 gives 4000009 and 2088.
  PutLong(self, kTagUniqueID, kKeep, int32_t(ticks % 999991u) + 4000000);
  PutLong(self, kTagUniqueTTID, kKeep, int32_t(ticks % 2047u) + 1024);
  // AddCharList would put an empty dictionary in place of one the font already has, hence the
  // test.
  if (!TagKnown(self, kTagChars)) AddCharList(self, kClassOutlineCharacter);
  // Put without the keep flag and ahead of GenericDictInitMethod, whose own put of the generic
  // character class carries that flag.
  Send(self, kMsgTagDictPutClass, kTagCharacterClass, 0, int32_t(kClassOutlineCharacter));
  // 22 thousandths of the em. The product is formed in 64 bits so that a large em cannot overflow
  // it; an em of 0x7D0000 (125.0) gives 180224, which is 2.75 in 16.16.
  PutReal(self, kTagBlueScale, kKeep,
          static_cast<Fixed>(int64_t(22) * GetFontUnitsPerEm() / 1000));
  PutObject(self, kTagKernPairs, kFontKeepHandOver, NewDict(kClassKerning, 0));
  PutObject(self, kTagVertKernPairs, kFontKeepHandOver, NewDict(kClassKerning, 0));
  if (!TagKnown(self, kTagEncoding)) {
    // The font gets a clone, so that editing its encoding leaves the default one alone. When no
    // clone comes back the tag stays unset, and the original encoding below is then skipped too.
    if (const ObjRef copy = CloneEncodingVector(GetDefaultEncodingSlot())) {
      PutObject(self, kTagEncoding, kFontKeepHandOver, copy);
    }
  }
  if (!TagKnown(self, kTagOriginalEncoding) && TagKnown(self, kTagEncoding)) {
    if (const ObjRef encoding = TagObject(self, kTagEncoding)) {
      // A second clone, separate from the working encoding, so that later edits of that one do not
      // reach the original.
      PutObject(self, kTagOriginalEncoding, kFontKeepHandOver,
                static_cast<ObjRef>(Send(encoding, kMsgClone)));
    }
  }
  PutObject(self, kTagNotice, kFontKeepHandOver, NewString(""));
  PutObject(self, kTagYZones, kFontKeepHandOver, ObjectNew(kClassBlueZone));
  PutLong(self, kTagHintDefaults, kKeep, kDefaultHintOptions);
  PutLong(self, kTagEmbedding, kKeep, 4);
  PutLong(self, kTagAscent, kKeep, 100);
  PutLong(self, kTagDescent, kKeep, 25);
  PutLong(self, kTagWeight, kKeep, 400);
  PutReal(self, kTagItalicAngle, kKeep, 0);
  // As signed 16.16 this is about -16.67, below the baseline; the thickness on the next line is
  // 2.5.
  PutReal(self, kTagUnderlinePosition, kKeep, static_cast<Fixed>(0xFFEF5556));
  PutReal(self, kTagUnderlineThickness, kKeep, 0x28000);
  if (!TagKnown(self, kTagCopyright)) PutObject(self, kTagCopyright, kTagHandOver, NewDict(kClassLODict, 0));
  // Has to run before the stroke width is put, because that takes its value from the leading,
  // which the generic part supplies.
  GenericDictInitMethod(self, a);
  PutReal(self, kTagStrokeWidth, kKeep, TagReal(self, kTagLeading));
  return 0;
}

intptr_t OutlineDictChangedMethod(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0);
  if (key == GetTagNameObject(kTagEncoding)) {
    const ObjRef encoding = TagObject(self, kTagEncoding);
    // When the name slot holds this font's encoding, the slot is emptied first and then given the
    // vector again, so that it is set up anew from the changed contents and not merely handed what
    // it already holds.
    if (GetEncodingVector(kFontNameSlot) == encoding) {
      SetEncodingSlot(kNullObject, kFontNameSlot);
      SetEncodingSlot(encoding, kFontNameSlot);
    }
  } else if (key == GetTagNameObject(kTagPath)) {
    // Every glyph's change clears the bit: a put that finds it clear, through the tag
    // dictionary's own put, changes nothing and is left out.
    const bool own_put = KeepsMethodsOf(ClassOf(self), kClassTagDict, kMsgTagDictPutLong);
    if (!own_put || !TagDictLongPutLeavesAsIs(self, kTagBboxFlags, kTagCombineAnd, ~1u)) {
      PutLong(self, kTagBboxFlags, kTagCombineAnd, ~1);
    }
  }
  // The document hears of it unless the notice is kept within the font (an edit's copy). A font
  // that answers Known as the tag dictionary does is read once: its object read gives none for
  // a missing tag.
  if (DictNoticesPassOn() &&
      (KeepsMethodsOf(ClassOf(self), kClassTagDict, kMsgTagDictKnown) || TagKnown(self, kTagDocument))) {
    if (const ObjRef doc = TagObject(self, kTagDocument)) Send(doc, kMsgDictChanged, key);
  }
  return 0;
}

// The trim reads every character, its outline and the outline's list, which lie far apart
// in memory once a large font has been read, and would wait for each in turn. The walk goes
// down the dictionary; the characters below the one trimmed are fetched ahead of it, a step
// of kTrimLookAhead characters apart for each level: the character's entries furthest ahead,
// then its outline (found in the entries fetched before), then the outline's list.
constexpr int32_t kTrimLookAhead = 4;

void FetchAheadOfTrim(ObjRef chars, int32_t trimmed) {
  constexpr TrimFetch kLevels[] = {TrimFetch::kCharacter, TrimFetch::kOutline,
                                   TrimFetch::kOutlineList};
  // The distances are 12, 8 and 4 characters. While character 20 is trimmed, the entries of 8, the
  // outline of 12 and the outline list of 16 are fetched; character 8 gets its outline at 16 and
  // its list at 12, and is trimmed at 8.
  int32_t ahead = kTrimLookAhead * static_cast<int32_t>(std::size(kLevels));
  for (const TrimFetch level : kLevels) {
    const int32_t i = trimmed - ahead;
    ahead -= kTrimLookAhead;
    // Near the start of the dictionary the further levels have no character left, while the nearer
    // ones still do, so the loop goes on.
    if (i < 0) continue;
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) FetchForTrim(value, level);
  }
}

// Walks from the last character to the first and answers 1 when at least one of them reports that
// it trimmed something.
intptr_t TrimMethod(uint32_t self, MessageArgs a) {
  bool any = false;
  const ObjRef chars = CharsOf(self);
  for (int32_t i = chars != kNullObject ? DictGetCount(chars) - 1 : -1; i >= 0; --i) {
    // Trimming a character may shorten the dictionary. The index then steps down to the new end
    // before anything is read.
    if (i >= DictGetCount(chars)) continue;
    uint32_t key = 0, value = 0;
    FetchAheadOfTrim(chars, i);
    DictElement(chars, i, &key, &value);
    // The result is gathered with |= and not with a short-circuit test, so the remaining
    // characters are still trimmed after the first success.
    if (value != 0 && RespondsTo(value, kMsgTrimDict)) any |= Send(value, kMsgTrimDict, a.Int(0)) != 0;
  }
  return any ? 1 : 0;
}

// Maps the font's own vertical measures first and then passes the same transform on to the
// characters that understand the message.
intptr_t GenericTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  for (uint16_t tag : {kTagAscent, kTagDescent, kTagLeading, kTagSaveZoneTop, kTagSaveZoneBottom,
                       kTagCapsHeight, kTagXHeight}) {
    TagDictTransformValue(self, tag, t, false);
  }
  // Clears the same bit that a path change clears in OutlineDictChangedMethod, since the outlines
  // are about to move.
  PutLong(self, kTagBboxFlags, kTagCombineAnd, ~1);
  ForEachChar(self, [&](int32_t, ObjRef ch) {
    if (RespondsTo(ch, kMsgTransform)) Send(ch, kMsgTransform, &t);
    return true;
  });
  return 0;
}

intptr_t OutlineTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  for (uint16_t tag : {kTagKernPairs, kTagVertKernPairs}) {
    const ObjRef pairs = TagKnown(self, tag) ? TagObject(self, tag) : kNullObject;
    if (pairs == kNullObject || !IsKindOf(pairs, kClassDict)) continue;
    // Kerning values are widths: each becomes the x of the mapped (v, 0).
    DictKind kind = DictKindOf(pairs);
    // The pairs are copied out before any is written back, so the puts below do not alter the
    // dictionary while it is being walked.
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    FlatDictForAll(
        pairs, kind,
        [](uint32_t key, uint32_t value, void* out, ObjRef) -> intptr_t {
          static_cast<std::vector<std::pair<uint32_t, uint32_t>>*>(out)->emplace_back(key, value);
          return 0;
        },
        &entries, true, pairs);
    for (auto [key, value] : entries) {
      FixedPoint mapped;
      // A kerning value of 10 under a plain scaling by 2 maps from (10, 0) to x = 20; the mapped y
      // is dropped.
      XformPoint(t, static_cast<Fixed>(value), 0, mapped);
      Send(pairs, kMsgLLDictPut, key, mapped.x);
    }
  }
  for (uint16_t tag : {kTagStrokeWidth, kTagUnderlinePosition, kTagUnderlineThickness, kTagClusters,
                       kTagYZones, kTagUserStemSnapH, kTagUserStemSnapV}) {
    TagDictTransformValue(self, tag, t, false);
  }
  // The generic method does the shared measures and the characters; it is called directly because
  // the outline class has its own method for this message.
  return GenericTransformMethod(self, a);
}

intptr_t FontAddDelCharMethod(uint32_t self, MessageArgs a) {
  FontAddDelChar(self, a.Obj(0), a.Bool(1));
  return 0;
}
intptr_t FontGetCharMethod(uint32_t self, MessageArgs a) {
  // The third argument is a word of options whose lowest bit asks for a missing character to be
  // created.
  return FontGetChar(self, a.Int(0), a.Ptr<bool>(1), (a.Int(2) & 1) != 0);
}
intptr_t NormalizeMethod(uint32_t self, MessageArgs a) {
  NormalizeFontEm(self, a.Int(0));
  return 0;
}
intptr_t ByUnicodeMethod(uint32_t self, MessageArgs a) { return FontGetCharNumByUnicode(self, a.Int(0)); }
intptr_t AddCharListMethod(uint32_t self, MessageArgs a) {
  AddCharList(self, static_cast<ClassId>(a.Int(0)));
  return 0;
}

}  // namespace

// The init message fills in defaults and the puts after it replace them, so their order matters.
// Narrowing wraps: an em of 40000 would be stored as -25536. The largest character count is not
// narrowed. If any step fails, the half-made font is freed.
ObjRef NewFont(ClassId cls, std::string_view name, int32_t ascent, int32_t descent, int32_t em,
               int32_t max_chars) {
  const ObjRef font = NewTagDict(cls);
  WithCleanupOnFailure(
      [&] {
        Send(font, kMsgDictInit);
        PutLong(font, kTagEm, 0, int16_t(em));
        PutObject(font, kTagName, kTagHandOver, NewString(name));
        // A second string is made so that the name and the family name do not share one object, as
        // they do after the init method alone.
        PutObject(font, kTagFamilyName, kTagHandOver, NewString(name));
        PutLong(font, kTagAscent, 0, int16_t(ascent));
        PutLong(font, kTagDescent, 0, int16_t(descent));
        PutLong(font, kTagMaxChars, 0, max_chars);
      },
      [&] { SendFree(font); });
  return font;
}

// Any character dictionary the font had is replaced by an empty one, so call it for a font without
// characters or to start afresh.
void AddCharList(ObjRef font, ClassId character_class) {
  PutObject(font, kTagChars, kTagHandOver, NewDict(kClassLODict, 0));
  Send(font, kMsgTagDictPutClass, kTagCharacterClass, 0, int32_t(character_class));
}

ObjRef FontGetChar(ObjRef font, int32_t number, bool* created, bool create) {
  // Cleared before the first return, so the caller can rely on it however the search ends; a null
  // pointer is accepted.
  if (created != nullptr) *created = false;
  const ObjRef chars = CharsOf(font);
  if (chars == kNullObject) return kNullObject;
  uint32_t found = kNullObject;
  if (DictFindBySend(chars, kMsgLODictKnown, kMsgLODictGet, static_cast<uint32_t>(number), &found)) {
    return static_cast<ObjRef>(found);
  }
  if (!create) return kNullObject;
  const auto cls = static_cast<ClassId>(Send(font, kMsgTagDictGetClass, kTagCharacterClass));
  // The font's character class decides what is made; a class number that is not valid falls back
  // to an outline character.
  const auto ch = static_cast<ObjRef>(SendToClass(IsValidClass(cls) ? cls : ClassId{kClassOutlineCharacter}, kMsgNewChar, number, font));
  // Entered directly and not through FontAddDelChar, so this function posts no notice and leaves
  // the largest character count and the Unicode index as they are.
  Send(chars, kMsgLODictPut, number, ch);
  if (created != nullptr) *created = true;
  return ch;
}

void FontGetCharRun(ObjRef font, int32_t first, std::span<ObjRef> out) {
  const ObjRef chars = CharsOf(font);
  if (chars == kNullObject) {
    // The whole span is written here too, so the caller never reads stale entries.
    std::fill(out.begin(), out.end(), kNullObject);
    return;
  }
  DictFindRunBySend(chars, kMsgLODictKnown, kMsgLODictGet, kMsgLODictPut, first, out);
}

void ReceivedFontPartsOf(ObjRef font, ReceivedFontParts* shared) {
  // A null font never counts as already held, because an empty record also has a null font.
  if (shared->font == font && font != kNullObject) return;
  // Reading the class is a plain read: kept for the font, it is read with the dictionary.
  *shared = ReceivedFontParts{font, CharsOf(font), 0, TagObject(font, kTagEncoding), kNullObject};
  // The assignment above has emptied the finder, so it is built again for every newly read font.
  shared->unicode_codes.emplace(Encodings().roles.unicode);
  // The character class then stays 0 and the plain flag false; users of the record must test its
  // dictionary first.
  if (shared->chars == kNullObject) return;
  shared->character_class = static_cast<int32_t>(Send(font, kMsgTagDictGetClass, kTagCharacterClass));
  shared->chars_plain = DictKeyedPlainly(shared->chars, kMsgLODictKnown, kMsgLODictGet, kMsgLODictPut);
}

namespace {

// Whether the font's character dictionary holds a character of that number. Characters
// mostly arrive in ascending number: one above the last key of a plainly keyed dictionary
// is missing without a search.
bool FindReceivedChar(ObjRef chars, int32_t number, const ReceivedFontParts* shared, uint32_t* found) {
  // With a last key of 200, number 201 is missing at once, while 200 or 150 goes on to the search.
  // An empty dictionary also answers at once. When the answer is false on this path, the found
  // value is left untouched.
  if (shared != nullptr && shared->chars_plain) {
    const int32_t count = DictGetCount(chars);
    uint32_t last = 0, value = 0;
    if (count > 0) DictElement(chars, count - 1, &last, &value);
    if (count == 0 || static_cast<int32_t>(last) < number) return false;
  }
  return DictFindBySend(chars, kMsgLODictKnown, kMsgLODictGet, static_cast<uint32_t>(number), found);
}

}  // namespace

// Looks the character up, then tries to build an outline character in one go, and otherwise leaves
// the work to FontGetChar. Both result flags are written without a test, so neither pointer may be
// null, unlike in FontGetChar.
ObjRef FontGetReceivedChar(ObjRef font, int32_t number, const ReceivedCharStart& start, bool* created, bool* started,
                           ReceivedCharParts* parts, ReceivedFontParts* shared) {
  *started = false;
  if (shared != nullptr) ReceivedFontPartsOf(font, shared);
  const ObjRef chars = shared != nullptr ? shared->chars : CharsOf(font);
  // Without a dictionary FontGetChar answers kNullObject and clears the created flag.
  if (chars == kNullObject) return FontGetChar(font, number, created, true);
  uint32_t found = kNullObject;
  if (FindReceivedChar(chars, number, shared, &found)) {
    *created = false;
    return static_cast<ObjRef>(found);
  }
  const auto cls = static_cast<ClassId>(shared != nullptr ? shared->character_class
                                                          : Send(font, kMsgTagDictGetClass, kTagCharacterClass));
  // An invalid class counts as outline, matching the fallback in FontGetChar; other classes have
  // to be made by their own message.
  const ObjRef ch = cls == kClassOutlineCharacter || !IsValidClass(cls) ? NewReceivedOutlineChar(number, font, start, parts)
                                                                      : kNullObject;
  // Taken for other classes and when the direct build gives nothing. The started flag stays false,
  // which tells the caller that the starting values were not applied.
  if (ch == kNullObject) return FontGetChar(font, number, created, true);
  DictPutBySend(chars, kMsgLODictPut, static_cast<uint32_t>(number), ch);
  *created = true;
  *started = true;
  return ch;
}

// The shared record is required here. A number that is not found goes to FontGetChar, which
// searches once more and then creates the character.
ObjRef FontGetCharReceiving(ObjRef font, int32_t number, ReceivedFontParts* shared) {
  ReceivedFontPartsOf(font, shared);
  uint32_t found = kNullObject;
  if (shared->chars != kNullObject &&
      DictFindBySend(shared->chars, kMsgLODictKnown, kMsgLODictGet, static_cast<uint32_t>(number), &found)) {
    return static_cast<ObjRef>(found);
  }
  return FontGetChar(font, number, nullptr, true);
}

void FontAddDelChar(ObjRef font, ObjRef character, bool add) {
  // The flag is set just for the duration of the notice, so a receiver can tell an addition from a
  // removal. The notice goes out before the dictionary changes, and also when the font has no
  // character dictionary.
  if (add) PutLong(character, kTagFlags, kTagCombineOr, kCharAnnounced);
  if (g_poster != nullptr) g_poster(character);
  if (add) PutLong(character, kTagFlags, kTagCombineAnd, ~kCharAnnounced);
  const int32_t number = TagLong(character, kTagCharNum);
  const ObjRef chars = CharsOf(font);
  if (chars == kNullObject) return;
  // An index that does not exist yet is not built here; FontGetUnicodeMap makes it from the
  // characters on first use.
  const ObjRef index = TagKnown(font, kTagUnicodeToCharNumDict) ? TagObject(font, kTagUnicodeToCharNumDict) : kNullObject;
  const bool has_unicode = TagKnown(character, kTagUnicode);
  const int32_t u = has_unicode ? TagLong(character, kTagUnicode) : -1;
  if (add) {
    Send(chars, kMsgLODictPut, number, character);
    // The count must exceed the highest number: adding 256 to a font with a maximum of 256 raises
    // it to 257. A removal does not lower it again.
    if (number >= TagLong(font, kTagMaxChars)) PutLong(font, kTagMaxChars, 0, number + 1);
    if (index != kNullObject && has_unicode) Send(index, kMsgLLDictPut, u, number);
  } else {
    // The dictionary may hold the last reference. This one keeps the character alive until the
    // index has been updated, after which a caller without its own reference must not use it.
    Retain(character);
    Send(chars, kMsgLODictRemove, number);
    if (index != kNullObject && has_unicode && Send(index, kMsgLLDictKnown, u)) Send(index, kMsgLLDictRemove, u);
    Release(character);
  }
}

namespace {

// The object under the tag when the font holds the tag, as TagKnown then TagObject find it:
// one look-up for an outline font, whose Known is the tag dictionary's own.
bool FontFindObject(ObjRef font, uint16_t tag, ObjRef* value) {
  // Whether the outline font class still answers Known with the tag dictionary's own method is
  // worked out once and kept here, not asked on every look-up.
  static MethodTablesAnswer plain_known;
  if (ClassOf(font) == kClassOutlineFont && plain_known.Get([] {
        return KeepsMethodsOf(kClassOutlineFont, kClassTagDict, kMsgTagDictKnown);
      })) {
    // Marks a missing tag: if the typed read leaves the type as it was, nothing was found. A tag
    // that holds a null object is thereby told apart from an absent one.
    constexpr uint16_t kNotFound = 0xFFFF;
    uint16_t type = kNotFound;
    *value = static_cast<ObjRef>(TagDictGetTyped(font, tag, kTagObject, &type));
    return type != kNotFound;
  }
  if (!TagKnown(font, tag)) return false;
  *value = TagObject(font, tag);
  return true;
}

}  // namespace

// Builds the index from all characters on the first call and stores it in the font; later calls
// return the stored one, which FontAddDelChar keeps up to date.
ObjRef FontGetUnicodeMap(ObjRef font) {
  if (ObjRef known = kNullObject; FontFindObject(font, kTagUnicodeToCharNumDict, &known)) return known;
  const ObjRef index = NewDict(kClassLLDict, 15);
  ForEachChar(font, [&](int32_t number, ObjRef ch) {
    // A negative value stands for no Unicode and is left out, in line with FontCharNumOfUnicode,
    // which refuses negative values.
    if (TagKnown(ch, kTagUnicode) && TagLong(ch, kTagUnicode) >= 0) {
      Send(index, kMsgLLDictPut, TagLong(ch, kTagUnicode), number);
    }
    return true;
  });
  PutObject(font, kTagUnicodeToCharNumDict, kTagHandOver, index);
  // The index was handed over to the font, so the reference returned is the one the font now
  // holds, and the caller must not release it.
  return TagObject(font, kTagUnicodeToCharNumDict);
}

// Answers -1 for a negative value, a missing index or an unknown code. Asking builds the index if
// the font has none yet.
int32_t FontCharNumOfUnicode(ObjRef font, int32_t unicode) {
  const ObjRef index = FontGetUnicodeMap(font);
  uint32_t number = 0;
  if (unicode < 0 || index == kNullObject ||
      !DictFindBySend(index, kMsgLLDictKnown, kMsgLLDictGet, static_cast<uint32_t>(unicode), &number)) {
    return -1;
  }
  return static_cast<int32_t>(number);
}

// Tries the characters' own Unicode values first. Failing that, it takes the glyph name the
// Unicode encoding gives the code and looks for that name in the font's encoding: if the name
// stands at 200 there, the answer is 200, even if the font holds no character 200.
int32_t FontGetCharNumByUnicode(ObjRef font, int32_t unicode) {
  if (unicode < 0) return -1;
  SetEncodingSlot(TagObject(font, kTagEncoding), kFontScratchSlot);
  const int32_t number = FontCharNumOfUnicode(font, unicode);
  if (number >= 0) return number;
  const ObjRef name = EncodingNameOfCode(Encodings().roles.unicode, unicode);
  // The name for undefined glyphs is refused, since looking it up would yield some unassigned code
  // of the font's encoding as if it were a match.
  if (name == kNullObject || name == NotdefName()) return -1;
  return EncodingCodeOfName(name, kFontScratchSlot);
}

ObjRef FontGlyphNameOfCode(ObjRef font, int32_t code) {
  const ObjRef vector = TagObject(font, kTagEncoding);
  // Set before the range check, so the name slot holds this font's encoding even when the code is
  // out of range. OutlineDictChangedMethod compares against this slot to refresh it.
  SetEncodingSlot(vector, kFontNameSlot);
  if (code < 0 || code >= EncodingVectorLength(vector)) return kNullObject;
  return EncodingVectorGet(vector, code);
}

std::string CharNameOrCode(ObjRef font, int32_t code, bool fall_back) {
  std::string text;
  // Names are cut to 255 characters.
  if (const ObjRef name = FontGlyphNameOfCode(font, code)) text = std::string(MStrView(name)).substr(0, 255);
  // An absent or empty name for code 65 gives "c65" when the fallback is wanted, otherwise the
  // empty text.
  if (text.empty() && fall_back) text = "c" + std::to_string(code);
  return text;
}

void CharsShareTagValue(ObjRef font) {
  g_fixed_pitch = true;
  // This is -1.0 and means that no width has been seen yet; the first character's width replaces
  // it. Widths of 600, 600 and 500 stop the walk at the third with the answer false. A font
  // without characters counts as fixed pitch.
  Fixed reference = static_cast<Fixed>(0xFFFF0000);
  ForEachChar(font, [&](int32_t, ObjRef ch) {
    const Fixed width = TagReal(ch, kTagWidth);
    if (reference < 0) {
      reference = width;
    } else if (width != reference) {
      g_fixed_pitch = false;
      return false;
    }
    return true;
  });
}

bool FontIsFixedPitch() { return g_fixed_pitch; }

void NormalizeFontEm(ObjRef font, Fixed new_em) {
  Fixed old = TagReal(font, kTagEm);
  if (old <= 0 || new_em <= 0) Failure(kErrDatabaseFormat, 0);
  // An em of 1000 brought to 125 gives a scale of 0.125 for both axes.
  const float s = static_cast<float>(FixedToDouble(new_em) / FixedToDouble(old));
  XformRecord scale{};
  XformSetScaleFloat(scale, s, s);
  const ObjRef doc = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  // A font in a document is scaled through that document. The font is sent the transform itself
  // when it has no document or when the document's transform reports that it did nothing, so the
  // scale is not applied twice.
  if (doc == kNullObject || !TagDictTransformValue(font, kTagDocument, scale, false)) {
    Send(font, kMsgTransform, &scale);
  }
  while (old > 0x20000000) old /= 2;
  // The old em has been halved until it is at most 8192, so 10000 becomes 5000. The mask then
  // drops the fraction, and 1000.5 is remembered as 1000.
  PutReal(font, kTagUserEm, 0, old & static_cast<Fixed>(0xFFFF0000));
}

void FontAfterOpen(ObjRef) {}

void SetAppDefaultFontName(std::string_view name) { g_default_name = std::string(name); }
const std::string& AppDefaultFontName() { return g_default_name; }
void SetDictChangedPoster(DictChangedPoster poster) { g_poster = poster; }

void PostDictChanged(ObjRef changed) {
  if (g_poster != nullptr) g_poster(changed);
}

// Must run before fonts are made, since NewFont relies on the init message being answered. The
// outline methods for init and transform call the generic functions directly, so replacing a
// generic row alone does not change what outline fonts do for those two messages.
void InstallFontMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassGenericFont, kMsgNew, FontsNewMethod},
      {kClassGenericFont, kMsgDictInit, GenericDictInitMethod},
      {kClassGenericFont, kMsgTrimDict, TrimMethod},
      {kClassGenericFont, kMsgTransform, GenericTransformMethod},
      {kClassGenericFont, kMsgNewFont, NewFontMethod},
      {kClassGenericFont, kMsgFontAddDelChar, FontAddDelCharMethod},
      {kClassGenericFont, kMsgFontGetChar, FontGetCharMethod},
      {kClassGenericFont, kMsgNormalizeFontEm, NormalizeMethod},
      {kClassGenericFont, kMsgFontGetCharNumByUnicode, ByUnicodeMethod},
      {kClassGenericFont, kMsgAddCharList, AddCharListMethod},
      {kClassOutlineFont, kMsgDictInit, OutlineDictInitMethod},
      {kClassOutlineFont, kMsgDictChanged, OutlineDictChangedMethod},
      {kClassOutlineFont, kMsgTransform, OutlineTransformMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
