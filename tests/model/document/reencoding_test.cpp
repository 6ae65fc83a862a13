// Font re-encoding: mapped characters first, unmapped ones after the new encoding's end with
// names taken from the old encoding or made up, the maximum number of characters, fonts
// without an encoding vector, the counts and maps built for a target encoding, and the
// characters' new numbers and Unicode values as the pass reads them.
#include "model/document/reencoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"
#include "tests/model/document/tag_entries.h"

namespace {

std::set<int32_t> Numbers(ObjRef chars) {
  std::set<int32_t> out;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    out.insert(static_cast<int32_t>(key));
    EXPECT_EQ(TagLong(value, kTagCharNum), static_cast<int32_t>(key));
  }
  return out;
}

ObjRef NewCodeMap(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
  const ObjRef map = Retain(NewDict(kClassLLDict, 0));
  for (const auto& [from, to] : entries) Send(map, kMsgLLDictPut, from, to);
  return map;
}

std::string NameText(ObjRef name) { return name == kNullObject ? "" : std::string(MStrView(name)); }

class ReencodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEncodingLists();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  }
  void TearDown() override { Release(font_); }
  ObjRef font_ = kNullObject;
};

TEST_F(ReencodingTest, MappedFirstThenUnmappedAfterTheEnd) {
  for (int32_t n : {65, 66, 200, 300}) FontGetChar(font_, n, nullptr, true);
  // An encoding of 256 codes: character 300 lies beyond its end.
  PutObject(font_, kTagEncoding, kTagHandOver, CloneEncodingVector(Encodings().roles.empty));
  const ObjRef encoding = TagObject(font_, kTagEncoding);
  EncodingVectorPut(encoding, 200, FindMName(kClassMName, "Agrave"));
  const ObjRef seventy = FontGetChar(font_, 65, nullptr, false);
  const int16_t target = Encodings().roles.empty;  // 256 codes, every one ".notdef"
  ASSERT_GT(target, 0);
  const int32_t end = EncodingVectorLength(GetEncodingVector(target));
  const ObjRef map = NewCodeMap({{65, 70}, {66, 66}});
  ReencodeFont(font_, map, target);

  EXPECT_EQ(Numbers(TagObject(font_, kTagChars)), (std::set<int32_t>{66, 70, end, end + 1}));
  EXPECT_EQ(FontGetChar(font_, 70, nullptr, false), seventy);
  const ObjRef renamed = TagObject(font_, kTagEncoding);
  EXPECT_NE(renamed, encoding);
  EXPECT_EQ(NameText(EncodingVectorGet(renamed, end)), "Agrave");  // from the old encoding
  EXPECT_EQ(NameText(EncodingVectorGet(renamed, end + 1)), "eec" + std::to_string(end + 1));
  EXPECT_EQ(TagLong(font_, kTagMaxChars), std::max(256, end + 2));
  EXPECT_EQ(ObjectRefCount(EncodingVectorGet(renamed, end + 1)), 1);
  // The map now covers every character.
  EXPECT_EQ(Send(map, kMsgLLDictGet, 200), end);
  EXPECT_EQ(Send(map, kMsgLLDictGet, 300), end + 1);
  Release(map);
}

// Character numbers near 0 are looked up in a table read from the code map; far beyond any
// font's (140000 and more) they are asked of the map itself. Both ways renumber alike: mapped
// characters first, a taken or -1 number and the unmapped ones after the encoding's end, and
// the map learns the numbers the unmapped ones took.
TEST_F(ReencodingTest, NumbersFarApartRenumberAsNumbersCloseTogether) {
  const int16_t target = Encodings().roles.empty;
  ASSERT_GT(target, 0);
  const int32_t end = EncodingVectorLength(GetEncodingVector(target));
  for (int32_t offset : {0, 140000}) {
    SCOPED_TRACE(offset);
    const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    for (int32_t n : {65, 66, 67, 68, 200, 300}) FontGetChar(font, offset + n, nullptr, true);
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(Encodings().roles.empty));
    // 66 and 67 both map to 66: the second takes the next number after the end; 68 maps to -1.
    const ObjRef map = NewCodeMap({{offset + 65, 70}, {offset + 66, 66}, {offset + 67, 66}, {offset + 68, -1}});
    ReencodeFont(font, map, target);
    EXPECT_EQ(Numbers(TagObject(font, kTagChars)), (std::set<int32_t>{66, 70, end, end + 1, end + 2, end + 3}));
    EXPECT_EQ(TagLong(FontGetChar(font, end, nullptr, false), kTagCharNum), end);
    EXPECT_EQ(Send(map, kMsgLLDictGet, offset + 200), end + 2);
    EXPECT_EQ(Send(map, kMsgLLDictGet, offset + 300), end + 3);
    Release(map);
    Release(font);
  }
}

TEST_F(ReencodingTest, MaximumNeverBelow256) {
  FontGetChar(font_, 3, nullptr, true);
  PutLong(font_, kTagMaxChars, 0, 10);
  const ObjRef map = NewCodeMap({{3, 4}});
  ReencodeFont(font_, map, GetDefaultEncodingSlot());
  EXPECT_EQ(Numbers(TagObject(font_, kTagChars)), (std::set<int32_t>{4}));
  EXPECT_EQ(TagLong(font_, kTagMaxChars), 256);
  Release(map);
}

TEST_F(ReencodingTest, WithoutAnEncodingVectorTakenNumbersGetFreeOnes) {
  const ObjRef document = Retain(ObjectNew(kClassTagDict));
  const ObjRef background = NewDict(kClassBackgroundFont, 0);
  for (int32_t n : {1, 2, 3, 4}) {
    Send(background, kMsgLODictPut, n, NewChar(kClassBackgroundCharacter, n, kNullObject));
  }
  PutObject(document, kTagBackground, kTagHandOver, background);
  const ObjRef map = NewCodeMap({{1, 5}, {2, 5}, {3, -1}});
  DocReencodeBackground(document, map);
  const ObjRef moved = TagObject(document, kTagBackground);
  EXPECT_TRUE(IsClass(moved, kClassBackgroundFont));
  // 1 takes 5; 2 (taken) and 3 (-1) take free numbers; 4 (unmapped) the next one after.
  EXPECT_EQ(Numbers(moved), (std::set<int32_t>{5, 256, 257, 258}));
  Release(map);
  Release(document);
}

// Raw entries of a dictionary in their stored order.
std::vector<std::pair<int32_t, uint32_t>> StoredEntries(ObjRef dict) {
  std::vector<std::pair<int32_t, uint32_t>> out;
  for (int32_t i = 0; i < DictGetCount(dict); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(dict, i, &key, &value);
    out.emplace_back(static_cast<int32_t>(key), value);
  }
  return out;
}

// The new character dictionary and the code map come out as puts one by one leave them:
// entries in ascending number, each character held once more by its new dictionary than
// before, the map knowing every character's old number. Numbers and keys close together,
// far apart, and crossing from one to the other in the middle of a pass.
TEST_F(ReencodingTest, EntriesStayInOrderWhereverTheNumbersFall) {
  struct Case {
    const char* what;
    std::vector<int32_t> numbers;
    std::vector<std::pair<int32_t, int32_t>> map;
    std::vector<int32_t> expected;  // the new numbers, ascending
  };
  const Case cases[] = {
      {"close together", {1, 2, 3, 4, 7}, {{1, 5}, {2, 5}, {3, -1}, {7, 0}}, {0, 5, 256, 257, 258}},
      {"a number far beyond the others", {1, 2, 3, 4}, {{1, 5}, {2, 3000000}, {3, -1}}, {5, 3000000, 3000001, 3000002}},
      {"an unmapped key far beyond the map's", {1, 2, 3, 200000}, {{1, 5}}, {5, 256, 257, 258}},
      {"every key far beyond", {150000, 150001, 150002}, {{150000, 9}}, {9, 256, 257}},
      {"negative numbers", {-5, 1, 2}, {{1, -7}, {2, 3}}, {-7, 3, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ObjRef document = Retain(ObjectNew(kClassTagDict));
    const ObjRef background = NewDict(kClassBackgroundFont, 0);
    std::vector<ObjRef> characters;
    for (int32_t n : c.numbers) {
      characters.push_back(NewChar(kClassBackgroundCharacter, n, kNullObject));
      Send(background, kMsgLODictPut, n, characters.back());
    }
    PutObject(document, kTagBackground, kTagHandOver, background);
    std::vector<uint16_t> counts;
    for (ObjRef ch : characters) counts.push_back(ObjectRefCount(ch));
    const ObjRef map = Retain(NewDict(kClassLLDict, 0));
    for (const auto& [from, to] : c.map) Send(map, kMsgLLDictPut, from, to);
    DocReencodeBackground(document, map);

    const auto entries = StoredEntries(TagObject(document, kTagBackground));
    std::vector<int32_t> numbers;
    for (const auto& [number, character] : entries) {
      numbers.push_back(number);
      EXPECT_EQ(TagLong(character, kTagCharNum), number);
    }
    EXPECT_EQ(numbers, c.expected);  // ascending, as a search of the dictionary needs
    // The old dictionary is gone with the tag; the new one holds each character once.
    for (size_t i = 0; i < characters.size(); ++i) EXPECT_EQ(ObjectRefCount(characters[i]), counts[i]) << i;
    const auto keys = StoredEntries(map);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    for (size_t i = 0; i < characters.size(); ++i) {
      const int32_t old = c.numbers[i];
      ASSERT_NE(Send(map, kMsgLLDictKnown, old), 0) << old;
      const auto mapped = static_cast<int32_t>(Send(map, kMsgLLDictGet, old));
      // A character keeps the number the map gives it unless that was -1 or taken already.
      if (mapped == TagLong(characters[i], kTagCharNum)) continue;
      EXPECT_TRUE(mapped == -1 || std::count(numbers.begin(), numbers.end(), mapped) == 1) << old;
    }
    Release(map);
    Release(document);
  }
}

TEST_F(ReencodingTest, CodeMapsAndCountsForATarget) {
  for (int32_t n : {65, 66}) FontGetChar(font_, n, nullptr, true);
  const int32_t own = EncodingVectorLength(TagObject(font_, kTagEncoding));
  EXPECT_EQ(FontCodeCountForEncoding(font_, kNoEncodingSlot), own);
  const ObjRef map = Retain(FontReencodeDict(font_, GetDefaultEncodingSlot()));
  ASSERT_NE(map, kNullObject);
  EXPECT_EQ(Encodings().slots[kOwnEncodingSlot].vector, kNullObject);  // scratch slot emptied
  if (Send(map, kMsgLLDictKnown, 65) != 0) {
    EXPECT_EQ(Send(map, kMsgLLDictGet, 65), 65);
  }
  Release(map);
  EXPECT_EQ(FontCodeCountForEncoding(font_, kOriginalEncodingSlot),
            EncodingVectorLength(TagObject(font_, kTagOriginalEncoding)));
}

// The code map built for a font against a target encoding is what asking code by code gives:
// a code's Unicode value (the character's own, else its name's) looked up in the target
// through the value's names, else the code's name; absent when neither is there. A font of
// many codes asks the Unicode encoding's names often enough to read them into tables (values
// past 0xFFFF are still searched); its map is the same as well.
TEST_F(ReencodingTest, FontCodeMapsAgreeWithAskingCodeByCode) {
  // Characters with their names' values, values of their own, no value, and codes beyond 256.
  const int32_t values[] = {-1,   0x41,   0xE9,    0x263A,   0x20AC, 0x3B1,
                            0x61, 0xFB01, 0x1D400, 0x10FFFF, 0x4E00};
  constexpr int32_t kValues = static_cast<int32_t>(std::size(values));
  for (const int32_t count : {400, 12000}) {
    SCOPED_TRACE(count);
    Release(font_);
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    // A dense encoding of the font's own: the characters' made-up names go into it.
    PutObject(font_, kTagEncoding, kTagHandOver, CloneEncodingVector(Encodings().roles.empty));
    for (int32_t n = 0; n < count; ++n) {
      const ObjRef ch = FontGetChar(font_, n, nullptr, true);
      if (n % 5 == 0) PutLong(ch, kTagUnicode, 0, values[(n / 5) % kValues]);
      if (n % 11 == 0 && TagKnown(ch, kTagUnicode)) RemoveTag(ch, kTagUnicode);
    }
    const ObjRef own = TagObject(font_, kTagEncoding);
    // A target naming a few of them: some found through their values, some through their names.
    constexpr int16_t kTargetSlot = 997;
    const ObjRef target = CloneEncodingVector(Encodings().roles.empty);
    const char* names[] = {"A", "alpha", "Euro", "eacute", "a", "_299", "B", "uni263A", "fi"};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(names)); ++i)
      EncodingVectorPut(target, 10 + i, FindMName(kClassMName, names[i]));
    SetEncodingSlot(target, kTargetSlot);
    const ObjRef map = Retain(FontReencodeDict(font_, kTargetSlot));
    int mapped = 0;
    for (int32_t code = 0; code < EncodingVectorLength(own); ++code) {
      const ObjRef name = EncodingVectorGet(own, code);
      if (name == kNullObject || name == NotdefName()) continue;
      const int32_t u = FontCodeGetUnicode(font_, code);
      int32_t expected = u >= 0 ? EncodingCodeOfUnicode(u, kTargetSlot) : -1;
      if (expected < 0) expected = EncodingCodeOfName(name, kTargetSlot);
      const bool known = Send(map, kMsgLLDictKnown, code) != 0;
      EXPECT_EQ(known, expected != -1) << "code " << code;
      if (known && expected != -1) {
        EXPECT_EQ(Send(map, kMsgLLDictGet, code), expected) << "code " << code;
        ++mapped;
      }
    }
    EXPECT_GT(mapped, count / 20);
    Release(map);
    SetEncodingSlot(kNullObject, kTargetSlot);
  }
}

// The font's Unicode index as it stands, without making one.
std::vector<std::pair<uint32_t, uint32_t>> UnicodeIndexEntries(ObjRef font) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (!TagKnown(font, kTagUnicodeToCharNumDict)) return out;
  const ObjRef map = TagObject(font, kTagUnicodeToCharNumDict);
  for (int32_t i = 0; i < DictGetCount(map); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(map, i, &key, &value);
    out.emplace_back(key, value);
  }
  return out;
}

// Characters renumbered by a pass take their numbers as the ReencodeChar message gives them:
// a font's Unicode index follows its characters, and what the pass keeps from one character
// follows the font of the next.
TEST_F(ReencodingTest, CharactersTakeNumbersAsTheMessageGivesThem) {
  struct Step {
    int font;  // 0: a font with a Unicode index, 1: one without
    int32_t number, renumbered;
  };
  const std::vector<Step> passes[] = {
      {{0, 65, 300}, {0, 66, 301}},
      {{1, 65, 300}, {1, 66, 301}},
      {{1, 65, 300}, {0, 65, 300}, {1, 66, 301}, {0, 66, 301}},
      {{0, 67, 302}, {1, 67, 302}, {0, 68, 303}},
  };
  for (const auto& pass : passes) {
    ObjRef fonts[2][2];  // [sent or taken][font]
    for (auto& pair : fonts) {
      for (int f = 0; f < 2; ++f) {
        pair[f] = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
        for (int32_t n : {65, 66, 67, 68}) FontGetChar(pair[f], n, nullptr, true);
        ASSERT_NE(FontGetUnicodeMap(pair[f]), kNullObject);
        if (f == 1) RemoveTag(pair[f], kTagUnicodeToCharNumDict);
      }
    }
    const ObjRef map = NewCodeMap({});
    CharRenumbering kept;
    for (const Step& step : pass) {
      Send(FontGetChar(fonts[0][step.font], step.number, nullptr, false), kMsgReencodeChar, step.renumbered, map);
      CharTakeNumber(FontGetChar(fonts[1][step.font], step.number, nullptr, false), step.renumbered, map, &kept);
    }
    for (int f = 0; f < 2; ++f) {
      SCOPED_TRACE(f);
      EXPECT_EQ(UnicodeIndexEntries(fonts[1][f]), UnicodeIndexEntries(fonts[0][f]));
      for (int32_t n : {65, 66, 67, 68}) {
        EXPECT_EQ(TagEntriesOf(FontGetChar(fonts[1][f], n, nullptr, false)),
                  TagEntriesOf(FontGetChar(fonts[0][f], n, nullptr, false)))
            << n;
      }
    }
    for (auto& pair : fonts)
      for (ObjRef font : pair) Release(font);
    Release(map);
  }
  // A character of another class is sent the message.
  const ObjRef background = Retain(NewChar(kClassBackgroundCharacter, 5, kNullObject));
  CharRenumbering kept;
  CharTakeNumber(background, 9, kNullObject, &kept);
  EXPECT_EQ(TagLong(background, kTagCharNum), 9);
  Release(background);
}

// A character's Unicode value reads as TagKnown and TagLong read it, whatever its class and
// however the value is stored.
TEST_F(ReencodingTest, UnicodeValuesReadAsTheTagMessagesReadThem) {
  const ObjRef outline = FontGetChar(font_, 65, nullptr, true);
  const ObjRef background = Retain(NewChar(kClassBackgroundCharacter, 5, kNullObject));
  struct Case {
    const char* what;
    ObjRef character;
    int kind;  // 0: none, 1: a long, 2: a real
    int32_t value;
  };
  const Case cases[] = {
      {"outline, the name's value", outline, 1, 0x41},
      {"outline, another value", outline, 1, 0x263A},
      {"outline, a real", outline, 2, 0x18000},
      {"outline, a negative real", outline, 2, -0x28000},
      {"outline, none", outline, 0, 0},
      {"background, a long", background, 1, 0x42},
      {"background, none", background, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (TagKnown(c.character, kTagUnicode)) RemoveTag(c.character, kTagUnicode);
    if (c.kind == 1) PutLong(c.character, kTagUnicode, 0, c.value);
    if (c.kind == 2) PutReal(c.character, kTagUnicode, 0, c.value);
    int32_t found = -7;
    EXPECT_EQ(CharFindUnicode(c.character, &found), TagKnown(c.character, kTagUnicode));
    EXPECT_EQ(found, TagKnown(c.character, kTagUnicode) ? TagLong(c.character, kTagUnicode) : -7);
  }
  Release(background);
}

}  // namespace
