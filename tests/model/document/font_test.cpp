// Characters, fonts, composite paths and drawing styles, and a font document saved and read
// back.
#include <gtest/gtest.h>

#include "tests/model/object_stream_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/document/char_tree_walk.h"
#include "model/document/characters.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/paths.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/canvas.h"
#include "postscript/graphics/graphics_procs.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/object_stream.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "tests/model/document/fixed_units.h"
#include "tests/model/document/tag_entries.h"

namespace {

int16_t FailureOf(auto&& body) {
  int16_t code = 0;
  TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
  return code;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEncodingLists();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  }
  void TearDown() override { Release(font_); }

  ObjRef Square(double x, double y, double size) {
    const ObjRef p = ObjectNew(kClassCubicPath);
    PathMoveto(p, U(x), U(y));
    PathLineto(p, U(x), U(y + size));
    PathLineto(p, U(x + size), U(y + size));
    PathLineto(p, U(x + size), U(y));
    PathClose(p);
    PathCleanup(p);
    return p;
  }
  ObjRef PathOf(ObjRef ch) { return TagObject(ch, kTagPath); }
  void AddContour(ObjRef ch, ObjRef contour) { MListInsLast(CompPathList(PathOf(ch)), contour); }
  void AddComponent(ObjRef ch, int32_t number, Fixed dx) {
    XformRecord t{};
    XformSetTranslate(t, dx, 0);
    MListInsLast(CompPathList(PathOf(ch)), NewCharComp(font_, t, number));
  }

  ObjRef font_ = kNullObject;
};

TEST_F(FontTest, NewCharactersAndFontDefaults) {
  const auto plain = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineCharacter, kMsgNew)));
  EXPECT_EQ(TagLong(plain, kTagCharNum), 32);
  EXPECT_EQ(TagReal(plain, kTagWidth), U(125));
  EXPECT_EQ(CharFont(plain), kNullObject);
  Release(plain);
  EXPECT_EQ(TagLong(font_, kTagMaxChars), 256);
  EXPECT_EQ(TagLong(font_, kTagEm), 125);
  const ObjRef encoding = TagObject(font_, kTagEncoding), original = TagObject(font_, kTagOriginalEncoding);
  ASSERT_NE(encoding, kNullObject);
  EXPECT_NE(encoding, original);
  EXPECT_EQ(EncodingVectorGet(original, 65), EncodingVectorGet(encoding, 65));
  // Running the defaults again leaves stored values alone.
  PutLong(font_, kTagAscent, 0, 700);
  Send(font_, kMsgDictInit);
  EXPECT_EQ(TagLong(font_, kTagAscent), 700);
}

// The generation walks over a character and its components: each character is handed to the
// step once, components in their order; the unmarking walk takes every mark off again; a
// step that fails leaves no character marked.
TEST_F(FontTest, CharacterTreeWalksVisitEachCharacterOnceAndUnmarkAgain) {
  for (int32_t n : {65, 66, 67}) FontGetChar(font_, n, nullptr, true);
  const ObjRef a = FontGetChar(font_, 65, nullptr, false), b = FontGetChar(font_, 66, nullptr, false),
               c = FontGetChar(font_, 67, nullptr, false);
  AddComponent(b, 65, 0);
  AddComponent(b, 65, U(100));
  AddComponent(c, 66, 0);
  AddComponent(c, 65, U(300));
  AddComponent(c, 99, 0);  // a component whose character the font does not have
  std::vector<int32_t> visited;
  CharTreeWalk walk{0x40, [&](int32_t number) { visited.push_back(number); }};
  VisitCharTreeOnce(c, walk);
  EXPECT_EQ(visited, (std::vector<int32_t>{67, 66, 65}));
  for (ObjRef ch : {a, b, c}) EXPECT_NE(GetAtomFlags(ch) & 0x40, 0);
  VisitCharTreeOnce(b, walk);
  EXPECT_EQ(visited.size(), 3u) << "marked characters are not visited again";
  UnmarkCharTree(c, walk);
  for (ObjRef ch : {a, b, c}) EXPECT_EQ(GetAtomFlags(ch) & 0x40, 0);

  CharTreeWalk failing{0x40, [](int32_t number) {
                         if (number == 65) Failure(-108, 0);
                       }};
  int16_t raised = 0;
  TryWithFrame([&] { VisitCharTreeOnce(c, failing); }, [&](int16_t code, int32_t) { raised = code; });
  EXPECT_EQ(raised, -108);
  for (ObjRef ch : {a, b, c}) EXPECT_EQ(GetAtomFlags(ch) & 0x40, 0) << "a failed walk leaves no mark";
}

TEST_F(FontTest, CharactersGetUnicodeFromTheEncodingAndKeepTheIndex) {
  bool created = false;
  const ObjRef a = FontGetChar(font_, 65, &created, true);
  EXPECT_TRUE(created);
  EXPECT_EQ(TagLong(a, kTagUnicode), 65);
  EXPECT_EQ(FontCharNumOfUnicode(font_, 65), 65);
  const ObjRef c3 = FontGetChar(font_, 3, nullptr, true);
  PutLong(c3, kTagUnicode, 0, 0x42);
  EXPECT_EQ(FontCharNumOfUnicode(font_, 0x42), 3);
  PutLong(c3, kTagUnicode, 0, 0x43);
  EXPECT_EQ(FontCharNumOfUnicode(font_, 0x42), -1);
  EXPECT_EQ(FontCharNumOfUnicode(font_, 0x43), 3);
  CharMakeDirty(c3, false);
  CharMakeDirty(c3, true);
  CharMakeDirty(c3, true);
  EXPECT_EQ(TagLong(c3, kTagChanged), 2);
  CharMakeDirty(c3, false);
  EXPECT_FALSE(CharIsDirty(c3));
  const ObjRef high = NewChar(kClassOutlineCharacter, 300, font_);
  FontAddDelChar(font_, high, true);
  EXPECT_EQ(TagLong(font_, kTagMaxChars), 301);
  EXPECT_EQ(CharNameOrCode(font_, 70000, true), "c70000");
  EXPECT_EQ(CharNameOrCode(font_, 70000, false), "");
  EXPECT_EQ(CharNameOrCode(font_, 65, false), "A");
}

// A character read from a font file is built holding its Unicode value, width and vertical
// offsets at once; it must come out as a new character followed by the puts of those values
// (or the removal of the Unicode value its name gave) leaves it: the same entries, the same
// change count and the same Unicode index of the font.
// Writing a character marks it written and counts one change on the count it holds, read as
// the long getter reads it (a real count rounded); the count is then a long. Writing it again
// counts none.
TEST_F(FontTest, WritingACharacterCountsOneChange) {
  struct Case {
    const char* what;
    uint16_t type;  // of the count before; 0: no count
    uint32_t stored;
    int32_t expected;
  };
  const Case cases[] = {{"no count", 0, 0, 1}, {"long count", kTagLong, 3, 4}, {"real count", kTagReal, 0x28000, 4}};
  int32_t number = 40;
  for (const Case& c : cases) {
    const ObjRef ch = FontGetChar(font_, number++, nullptr, true);
    PutLong(ch, kTagFlags, kTagCombineAnd, ~kCharWritten);
    if (c.type == 0) {
      RemoveTag(ch, kTagChanged);
    } else {
      TagDictPutEntry(ch, kTagChanged, c.type, c.stored);
    }
    Send(ch, kMsgPreWrite);
    EXPECT_EQ(TagLong(ch, kTagChanged), c.expected) << c.what;
    uint16_t type = 0;
    TagDictGetTyped(ch, kTagChanged, kTagAny, &type);
    EXPECT_EQ(type, kTagLong) << c.what;
    EXPECT_NE(TagLong(ch, kTagFlags) & kCharWritten, 0) << c.what;
    Send(ch, kMsgPreWrite);
    EXPECT_EQ(TagLong(ch, kTagChanged), c.expected) << c.what << ", written twice";
  }
}

// A watched put of an outline character (its flags, its Unicode value) reads the entry, may
// count a change, and puts the value: it leaves the entries the dictionary's own puts would
// leave, the count first and then the value, whether the count is a new entry placed before
// the put one or one it already held.
TEST_F(FontTest, WatchedPutsLeaveTheEntriesOfPlainPuts) {
  struct Case {
    const char* what;
    uint16_t tag;
    uint16_t flags;
    int32_t operand;
    bool held;      // a value under the tag before
    int32_t value;  // that value
    int32_t count;  // the change count before; -1: none
    bool counts;    // whether the put counts a change
  };
  const Case cases[] = {
      {"flags turned written, no count", kTagFlags, kTagCombineOr, kCharWritten, true, 0x40, -1, true},
      {"flags turned written, a count", kTagFlags, kTagCombineOr, kCharWritten, true, 0x40, 5, true},
      {"flags first put, no count", kTagFlags, 0, kCharWritten, false, 0, -1, true},
      {"flags changed past the written bit", kTagFlags, kTagCombineOr, 0x20, true, 0, -1, false},
      {"flags kept", kTagFlags, kTagKeep, kCharWritten, true, 0, 2, false},
      {"a new Unicode value, no count", kTagUnicode, 0, 0x41, false, 0, -1, true},
      {"another Unicode value, a count", kTagUnicode, 0, 0x42, true, 0x41, 2, true},
      {"the same Unicode value", kTagUnicode, 0, 0x41, true, 0x41, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ObjRef put_font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    const ObjRef plain_font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    ObjRef chars[2] = {};
    for (int k = 0; k < 2; ++k) {
      const ObjRef ch = FontGetChar(k == 0 ? put_font : plain_font, 70, nullptr, true);
      TagDictRemove(ch, kTagChanged);
      TagDictRemove(ch, c.tag);
      if (c.held) TagDictPutEntry(ch, c.tag, kTagLong, static_cast<uint32_t>(c.value));
      if (c.count >= 0) TagDictPutEntry(ch, kTagChanged, kTagLong, static_cast<uint32_t>(c.count));
      chars[k] = ch;
    }
    Send(chars[0], kMsgTagDictPutLong, c.tag, c.flags, c.operand);
    if (c.counts) TagDictPutEntry(chars[1], kTagChanged, kTagLong, static_cast<uint32_t>(std::max(c.count, 0) + 1));
    TagDictPutEntry(chars[1], c.tag, static_cast<uint16_t>(c.flags | kTagLong), static_cast<uint32_t>(c.operand));
    EXPECT_EQ(TagEntriesOf(chars[0]), TagEntriesOf(chars[1]));
    Release(put_font);
    Release(plain_font);
  }
}

TEST_F(FontTest, ReceivedCharactersEqualNewOnesGivenTheirValues) {
  struct Case {
    const char* what;
    int32_t number;
    bool has_unicode;
    int32_t unicode;
    Fixed vert_origin, vert_width;
  };
  const Case cases[] = {
      {"the name's value", 65, true, 0x41, 0, 0},
      {"another value than the name's", 65, true, 0x263A, 0, 0},
      {"no value where the name gives one", 65, false, -1, 0, 0},
      {"a value held by another character", 66, true, 0x42, 0, 0},
      {"the name's value held by another character, none given", 66, false, -1, 0, 0},
      {"a number without a name", 3, true, 0x1F600, 0, 0},
      {"a number without a name and no value", 4, false, -1, 0, 0},
      {"vertical offsets", 67, true, 0x43, U(-20), U(-145)},
      {"a value of all ones", 68, true, -1, 0, 0},
  };
  auto index = [](ObjRef font) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const ObjRef map = FontGetUnicodeMap(font);
    for (int32_t i = 0; i < DictGetCount(map); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(map, i, &key, &value);
      out.emplace_back(key, value);
    }
    return out;
  };
  // The font's encoding and Unicode index are read by the call, or kept at hand as the
  // receiver keeps them, with the name just put at the number or without; a character to be
  // marked written next is built as the mark leaves the new one given its values.
  enum AtHand { kNothing, kEncoding, kEncodingAndName };
  for (const bool written : {false, true})
  for (const AtHand at_hand : {kNothing, kEncoding, kEncodingAndName})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(at_hand);
    const bool encoding_at_hand = at_hand != kNothing;
    SCOPED_TRACE(written ? "marked written" : "not marked");
    const ObjRef put = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    const ObjRef built = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    for (ObjRef font : {put, built}) {
      // Another character already holds U+0042, the value of the name of 66.
      PutLong(FontGetChar(font, 500, nullptr, true), kTagUnicode, 0, 0x42);
    }
    ReceivedCharStart start;
    start.has_unicode = c.has_unicode;
    start.unicode = c.unicode;
    start.width = U(61.5);
    start.vert_origin = c.vert_origin;
    start.vert_width = c.vert_width;
    start.encoding_known = encoding_at_hand;
    start.encoding = encoding_at_hand ? TagObject(built, kTagEncoding) : kNullObject;
    start.name = at_hand == kEncodingAndName ? EncodingVectorGet(start.encoding, c.number) : kNullObject;
    ObjRef kept_index = kNullObject;
    start.unicode_index = encoding_at_hand ? &kept_index : nullptr;
    start.written_next = written;

    bool created = false;
    const ObjRef old_way = FontGetChar(put, c.number, &created, true);
    ASSERT_TRUE(created);
    if (c.has_unicode) {
      PutLong(old_way, kTagUnicode, 0, c.unicode);
    } else if (TagKnown(old_way, kTagUnicode)) {
      RemoveTag(old_way, kTagUnicode);
    }
    PutReal(old_way, kTagWidth, 0, start.width);
    if (c.vert_origin != 0) PutReal(old_way, kTagVertOrigin, 0, c.vert_origin);
    if (c.vert_width != 0) PutReal(old_way, kTagVertWidth, 0, c.vert_width);
    if (written) Send(old_way, kMsgPreWrite);

    bool started = false;
    created = false;
    ReceivedCharParts parts;
    const ObjRef new_way = FontGetReceivedChar(built, c.number, start, &created, &started, &parts);
    EXPECT_TRUE(created);
    EXPECT_TRUE(started);
    EXPECT_EQ(parts.hints, TagObject(new_way, kTagHints));
    EXPECT_EQ(parts.path, TagObject(new_way, kTagPath));
    EXPECT_NE(parts.path, kNullObject);
    EXPECT_EQ(parts.written, written);
    EXPECT_EQ(TagEntriesOf(new_way), TagEntriesOf(old_way));
    EXPECT_EQ(index(built), index(put));
    EXPECT_EQ(EncodingVectorGet(TagObject(built, kTagEncoding), c.number),
              EncodingVectorGet(TagObject(put, kTagEncoding), c.number));

    // A character that is there already is handed back untouched.
    const auto before = TagEntriesOf(new_way);
    EXPECT_EQ(FontGetReceivedChar(built, c.number, start, &created, &started, &parts), new_way);
    EXPECT_FALSE(created);
    EXPECT_FALSE(started);
    EXPECT_EQ(TagEntriesOf(new_way), before);
    Release(put);
    Release(built);
  }
}

// A method laid over a class's own for one message: counts the sends it gets and hands them
// on to the method it covers.
Method g_covered = nullptr;
int g_sends = 0;
intptr_t CountingCover(uint32_t receiver, MessageArgs args) {
  ++g_sends;
  return g_covered(receiver, args);
}

// Each direct route of the documents' classes is taken only while the class answers the
// messages it stands in for with the methods it assumes: once a class defines its own method
// for one of them, the operation goes through the sends and gets the same result.
TEST_F(FontTest, DirectRoutesYieldToAnOverriddenMethod) {
  // Each operation answers whether it went through the sends.
  auto reads_unicode = [](ObjRef font) {
    const ObjRef ch = FontGetChar(font, 65, nullptr, true);
    g_sends = 0;
    int32_t value = 0;
    EXPECT_TRUE(CharFindUnicode(ch, &value));
    EXPECT_EQ(value, 0x41);
    return g_sends > 0;
  };
  auto renumbers = [](ObjRef font) {
    // A font without a Unicode index: nothing watches the number.
    const ObjRef ch = FontGetChar(font, 3, nullptr, true);
    RemoveTag(font, kTagUnicodeToCharNumDict);
    g_sends = 0;
    CharRenumbering pass;
    CharTakeNumber(ch, 4, kNullObject, &pass);
    EXPECT_EQ(TagLong(ch, kTagCharNum), 4);
    return g_sends > 0;
  };
  // The watched put sent once counts its change with a second put.
  auto counts_a_change = [](ObjRef font) {
    const ObjRef ch = FontGetChar(font, 65, nullptr, true);
    const int32_t before = TagKnown(ch, kTagChanged) ? TagLong(ch, kTagChanged) : 0;
    g_sends = 0;
    Send(ch, kMsgTagDictPutLong, kTagUnicode, 0, 0x263A);
    EXPECT_EQ(TagLong(ch, kTagChanged), before + 1);
    return g_sends > 1;
  };
  auto receives = [](ObjRef font) {
    ReceivedCharStart start;
    start.has_unicode = true;
    start.unicode = 0x263A;
    start.width = U(61.5);
    bool created = false, started = false;
    ReceivedCharParts parts;
    const ObjRef ch = FontGetReceivedChar(font, 200, start, &created, &started, &parts);
    EXPECT_TRUE(created);
    EXPECT_NE(ch, kNullObject);
    return !started;
  };
  auto makes_a_style = [](ObjRef) {
    g_sends = 0;
    const ObjRef style = NewQlmStyle(kClassQlmStyle, 2, 0, true, U(0.5), 1, 2, U(3));
    EXPECT_EQ(TagReal(style, kTagStrokeWidth), U(3));
    SendFree(style);
    return g_sends > 0;
  };
  auto finds_the_index = [](ObjRef font) {
    const ObjRef index = FontGetUnicodeMap(font);
    g_sends = 0;
    EXPECT_EQ(FontGetUnicodeMap(font), index);
    return g_sends > 0;
  };
  auto finds_a_components_paths = [](ObjRef font) {
    const ObjRef ch = FontGetChar(font, 10, nullptr, true);
    XformRecord placement{};
    XformSetTranslate(placement, 0, 0);
    const ObjRef comp = NewCharComp(font, placement, 10);
    g_sends = 0;
    EXPECT_EQ(ComponentListFinder().PathList(comp), CompPathList(TagObject(ch, kTagPath)));
    SendFree(comp);
    return g_sends > 0;
  };
  struct Case {
    const char* what;
    ClassId cls;
    MessageId message;
    bool (*sends)(ObjRef font);
  };
  const Case cases[] = {
      {"Known, reading a Unicode value", kClassOutlineCharacter, kMsgTagDictKnown, reads_unicode},
      {"GetLong, reading a Unicode value", kClassOutlineCharacter, kMsgTagDictGetLong, reads_unicode},
      {"ReencodeChar, renumbering", kClassOutlineCharacter, kMsgReencodeChar, renumbers},
      {"PutLong, renumbering", kClassOutlineCharacter, kMsgTagDictPutLong, renumbers},
      {"PutLong, counting a change", kClassOutlineCharacter, kMsgTagDictPutLong, counts_a_change},
      {"NewChar, receiving", kClassOutlineCharacter, kMsgNewChar, receives},
      {"DictInit, receiving", kClassOutlineCharacter, kMsgDictInit, receives},
      {"PutLong, receiving", kClassOutlineCharacter, kMsgTagDictPutLong, receives},
      {"PutMReal, receiving", kClassOutlineCharacter, kMsgTagDictPutMReal, receives},
      {"PutObj, receiving", kClassOutlineCharacter, kMsgTagDictPutObj, receives},
      {"Known, receiving", kClassOutlineCharacter, kMsgTagDictKnown, receives},
      {"Remove, receiving", kClassOutlineCharacter, kMsgTagDictRemove, receives},
      {"PutLong, making a style", kClassQlmStyle, kMsgTagDictPutLong, makes_a_style},
      {"PutMReal, making a style", kClassQlmStyle, kMsgTagDictPutMReal, makes_a_style},
      {"Known, finding the font's Unicode index", kClassOutlineFont, kMsgTagDictKnown, finds_the_index},
      {"GetPathList, a component's outline", kClassCharCompPath, kMsgGetPathList, finds_a_components_paths},
  };
  // While nothing is covered, a received character is built whole.
  const ObjRef plain = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  EXPECT_FALSE(receives(plain));
  Release(plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ObjRef font = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    PutLong(FontGetChar(font, 65, nullptr, true), kTagUnicode, 0, 0x41);
    const bool own = !KeepsMethodsOf(c.cls, ParentClass(c.cls), c.message);
    g_covered = MethodEntry(c.cls, c.message);
    DefineMethod(c.cls, c.message, CountingCover);
    EXPECT_TRUE(c.sends(font));
    DefineMethod(c.cls, c.message, own ? g_covered : nullptr);
    Release(font);
  }
}

// Characters received one after another into one font, with what they share kept from one to
// the next as the receiver keeps it, come out as made one by one the old way: the Unicode index
// made by the first name that has a value serves every later character.
TEST_F(FontTest, ReceivedCharactersInARowKeepTheFontsIndex) {
  struct Glyph {
    int32_t number;
    bool has_unicode;
    int32_t unicode;
  };
  // 3 and 4 have no name in the encoding, 65 to 67 the names of their values.
  const Glyph glyphs[] = {{3, true, 0x263A}, {4, false, -1}, {65, true, 0x41}, {66, true, 0x41},
                          {67, false, -1},   {68, true, 0x43}, {5, true, 0x42}};
  const ObjRef put = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  const ObjRef built = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  ReceivedFontParts shared;
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE(g.number);
    const ObjRef old_way = FontGetChar(put, g.number, nullptr, true);
    if (g.has_unicode) {
      PutLong(old_way, kTagUnicode, 0, g.unicode);
    } else if (TagKnown(old_way, kTagUnicode)) {
      RemoveTag(old_way, kTagUnicode);
    }
    PutReal(old_way, kTagWidth, 0, U(50));
    ReceivedFontPartsOf(built, &shared);
    ReceivedCharStart start;
    start.has_unicode = g.has_unicode;
    start.unicode = g.unicode;
    start.width = U(50);
    start.encoding_known = true;
    start.encoding = shared.encoding;
    start.unicode_index = &shared.unicode_index;
    bool created = false, started = false;
    ReceivedCharParts parts;
    const ObjRef new_way = FontGetReceivedChar(built, g.number, start, &created, &started, &parts, &shared);
    EXPECT_TRUE(started);
    for (int32_t i = 0; i < ArrayGetCount(old_way); ++i) {
      const TagEntry a = TagDictEntryAt(old_way, i), b = TagDictEntryAt(new_way, i);
      EXPECT_EQ(a.tag, b.tag);
      EXPECT_EQ(a.flags, b.flags);
      if ((a.flags & kTagTypeMask) != kTagObject) {
        EXPECT_EQ(a.value, b.value) << "tag " << a.tag;
      }
    }
    EXPECT_EQ(ArrayGetCount(new_way), ArrayGetCount(old_way));
  }
  EXPECT_NE(shared.unicode_index, kNullObject);
  EXPECT_EQ(shared.unicode_index, TagObject(built, kTagUnicodeToCharNumDict));
  const ObjRef a = FontGetUnicodeMap(put), b = FontGetUnicodeMap(built);
  ASSERT_EQ(DictGetCount(b), DictGetCount(a));
  for (int32_t i = 0; i < DictGetCount(a); ++i) {
    uint32_t ka = 0, va = 0, kb = 0, vb = 0;
    DictElement(a, i, &ka, &va);
    DictElement(b, i, &kb, &vb);
    EXPECT_EQ(std::make_pair(kb, vb), std::make_pair(ka, va));
  }
  Release(put);
  Release(built);
}

// Trimming a font drops the characters that hold nothing: no paths, the font's em as width
// and no change counted; a character held elsewhere stays whatever it holds.
TEST_F(FontTest, TrimmingDropsOnlyEmptyCharacters) {
  struct Case {
    const char* what;
    int32_t number;
    bool path, other_width, dirty, held;
    bool trimmed;
  };
  const Case cases[] = {
      {"a path", 10, true, false, false, false, false},
      {"nothing", 11, false, false, false, false, true},
      {"another width", 12, false, true, false, false, false},
      {"a counted change", 13, false, false, true, false, false},
      {"nothing, held elsewhere", 14, false, false, false, true, false},
      {"a path and another width", 15, true, true, false, false, false},
  };
  // The cases come in several rounds, so that the walk reads characters ahead of the one it
  // trims (further than one round) while it drops others.
  constexpr int32_t kRounds = 4, kRoundStep = 10;
  std::vector<ObjRef> held;
  for (int32_t round = 0; round < kRounds; ++round) {
    for (const Case& c : cases) {
      const ObjRef ch = FontGetChar(font_, c.number + round * kRoundStep, nullptr, true);
      if (c.path) AddContour(ch, Square(0, 0, 10));
      if (c.other_width) PutReal(ch, kTagWidth, 0, U(50));
      CharMakeDirty(ch, c.dirty);
      if (c.held) held.push_back(Retain(ch));
      ObjRef font = kNullObject;
      EXPECT_EQ(CharIsEmpty(ch, &font), c.trimmed || c.held) << c.what;
      EXPECT_EQ(font, font_) << c.what;
    }
  }
  Send(font_, kMsgTrimDict, font_);
  for (int32_t round = 0; round < kRounds; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(FontGetChar(font_, c.number + round * kRoundStep, nullptr, false) == kNullObject,
                c.trimmed)
          << c.what << ", round " << round;
    }
  }
  for (ObjRef r : held) Release(r);
}

TEST_F(FontTest, EmZeroFromAFileIsRefused) {
  PutLong(font_, kTagEm, 0, 0);
  EXPECT_EQ(FailureOf([&] { NormalizeFontEm(font_, kInternalEm); }), 4);
  PutLong(font_, kTagEm, 0, 2048);
  const ObjRef a = FontGetChar(font_, 65, nullptr, true);
  PutReal(a, kTagWidth, 0, U(1024));
  NormalizeFontEm(font_, kInternalEm);
  EXPECT_EQ(TagReal(font_, kTagUserEm), U(2048));
  EXPECT_NEAR(TagReal(a, kTagWidth) / 65536.0, 62.5, 0.01);
  PutLong(font_, kTagEm, 0, 16384);
  NormalizeFontEm(font_, kInternalEm);
  EXPECT_EQ(TagReal(font_, kTagUserEm), U(8192));
}

TEST_F(FontTest, CompositeTripleNumberingAcrossMembers) {
  const ObjRef comp = NewCompPath();
  MListInsLast(CompPathList(comp), Square(0, 0, 10));  // 3 triples? a square has 4
  const ObjRef tri = ObjectNew(kClassCubicPath);
  PathMoveto(tri, 0, 0);
  PathLineto(tri, U(5), U(5));
  PathLineto(tri, U(9), 0);
  PathClose(tri);
  PathCleanup(tri);
  MListInsFirst(CompPathList(comp), tri);  // members of 3 and 4 triples
  ASSERT_EQ(PathCountTriples(comp), 7);
  PathTriple t;
  PathGetTriple(comp, 5, t);
  PathTriple direct;
  PathGetTriple(MListAt(CompPathList(comp), 1), 2, direct);
  EXPECT_EQ(t, direct);
  EXPECT_EQ(PathNextTriple(comp, 6, 1, &t), 0);
  EXPECT_EQ(PathNextConnectedTriple(comp, 6, 1, nullptr), 3);
  TripleInfoRecord info;
  Send(comp, kMsgPathTripleInfo, 5, &info);
  EXPECT_EQ(info.index, 2);
  EXPECT_EQ(info.path_index, 1);
  EXPECT_EQ(info.path_count, 2);
  std::vector<int32_t> seen;
  PathTripleForAll(comp, [](TripleWalkRecord& r, void* d) {
    static_cast<std::vector<int32_t>*>(d)->push_back(r.index);
    return false;
  }, &seen);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  const ObjRef empty = NewCompPath();
  EXPECT_TRUE(PathIsClosed(empty));
  EXPECT_EQ(PathGetPointCount(empty), 0);
  EXPECT_EQ(PathNextTriple(empty, 0, 1, &t), -1);
  SendFree(empty);
  SendFree(comp);
}

TEST_F(FontTest, SetFirstPathRotatesMembers) {
  const ObjRef comp = NewCompPath();
  std::vector<ObjRef> members;
  for (int i = 0; i < 4; ++i) {
    members.push_back(Square(i * 20, 0, 10));
    MListInsLast(CompPathList(comp), members.back());
  }
  Send(comp, kMsgSetFirstPath, 2);
  const ObjRef list = CompPathList(comp);
  EXPECT_EQ(MListAt(list, 0), members[2]);
  EXPECT_EQ(MListAt(list, 1), members[3]);
  EXPECT_EQ(MListAt(list, 2), members[0]);
  SendFree(comp);
}

TEST_F(FontTest, ComponentsCountAndWalkThroughTheirMatrix) {
  const ObjRef base = FontGetChar(font_, 10, nullptr, true);
  AddContour(base, Square(0, 0, 10));
  const ObjRef mid = FontGetChar(font_, 11, nullptr, true);
  AddComponent(mid, 10, U(100));
  AddComponent(mid, 10, U(200));
  const ObjRef top = FontGetChar(font_, 12, nullptr, true);
  AddComponent(top, 11, U(1000));
  EXPECT_EQ(CountCharComps(top), 3);
  int calls = 0;
  ForAllCompPaths(top, [](ObjRef, void* d, ObjRef) { ++*static_cast<int*>(d); }, &calls);
  EXPECT_EQ(calls, 1);
  Rect box;
  PathGetBBox(PathOf(top), box);
  EXPECT_EQ(box.left, U(1100));
  EXPECT_EQ(box.right, U(1210));
  EXPECT_EQ(PathGetPointCount(PathOf(mid)), 24);
  Rect own, placed;
  const ObjRef comp = MListAt(CompPathList(PathOf(mid)), 1);
  Send(comp, kMsgFindCompBBox, &own, &placed);
  EXPECT_EQ(own, (Rect{0, 0, U(10), U(10)}));
  EXPECT_EQ(placed.left, U(200));
  Send(comp, kMsgPutCharNum, 77);  // a character the font does not have
  Send(comp, kMsgFindCompBBox, &own, &placed);
  EXPECT_EQ(own, kEmptyRect);
  EXPECT_EQ(placed, kEmptyRect);
}

TEST_F(FontTest, ASelfReferencingCompositeFailsCleanly) {
  const ObjRef a = FontGetChar(font_, 20, nullptr, true);
  AddContour(a, Square(0, 0, 10));
  AddComponent(a, 20, U(50));  // a uses itself
  EXPECT_EQ(FailureOf([&] { CountCharComps(a); }), kErrRecursiveComponent);
  Rect box;
  EXPECT_EQ(FailureOf([&] { PathGetBBox(PathOf(a), box); }), kErrRecursiveComponent);
  EXPECT_EQ(FailureOf([&] { PathGetPointCount(PathOf(a)); }), kErrRecursiveComponent);
  // The same from a file: reading works, every walk fails cleanly.
  auto file = std::make_shared<HeapStream>();
  ObjectFilter filter;
  filter.FilerWrite(font_, file);
  file->SetPosition(0);
  const ObjRef back = filter.FilerRead(file);
  const ObjRef read_a = FontGetChar(back, 20, nullptr, false);
  ASSERT_NE(read_a, kNullObject);
  EXPECT_EQ(FailureOf([&] { CountCharComps(read_a); }), kErrRecursiveComponent);
  Release(back);
}

// ----- drawing through a recording routine table ---------------------------------------------

std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) { g_log->push_back(s); }
// A recording stand-in for the graphics layer's routines.
graphics::GraphicsProcs RecordingProcs() {
  graphics::GraphicsProcs g{};
  g.moveto = [](Fixed x, Fixed y) { Log("moveto " + std::to_string(x >> 16) + " " + std::to_string(y >> 16)); };
  g.lineto = [](Fixed, Fixed) { Log("lineto"); };
  g.curveto = [](Fixed, Fixed, Fixed, Fixed, Fixed, Fixed) { Log("curveto"); };
  g.closepath = [] { Log("closepath"); };
  g.newpath = [] { Log("newpath"); };
  g.fill = [] { Log("fill"); };
  g.eofill = [] { Log("eofill"); };
  g.stroke = [] { Log("stroke"); };
  g.gsave = []() -> graphics::GraphicsState* {
    Log("gsave");
    return nullptr;
  };
  g.grestore = [] { Log("grestore"); };
  g.setgray = [](Fixed v) { Log("setgray " + std::to_string(v)); };
  g.setlinecap = [](int16_t v) -> int16_t {
    Log("setlinecap " + std::to_string(v));
    return 0;
  };
  g.setlinejoin = [](int16_t v) -> int16_t {
    Log("setlinejoin " + std::to_string(v));
    return 0;
  };
  g.setlinewidth = [](Fixed v) { Log("setlinewidth " + std::to_string(v >> 16)); };
  g.concat = [](const XformRecord& m) { Log("concat " + std::to_string(m.tx >> 16)); };
  g.unused44 = [] { Log("begin"); };
  g.unused45 = [] { Log("end"); };
  return g;
}

TEST_F(FontTest, StylesDrawThroughTheRoutineTable) {
  std::vector<std::string> log;
  g_log = &log;
  graphics::GraphicsProcs& table = graphics::TheGraphicsProcs();
  const graphics::GraphicsProcs saved = table;
  table = RecordingProcs();
  PutReal(font_, kTagStrokeWidth, 0, -1);
  const ObjRef base = FontGetChar(font_, 10, nullptr, true);
  AddContour(base, Square(0, 0, 10));
  const ObjRef ch = FontGetChar(font_, 11, nullptr, true);
  AddContour(ch, Square(0, 0, 10));
  AddContour(ch, Square(20, 0, 10));
  AddComponent(ch, 10, U(100));
  const ObjRef style = TagObject(ch, kTagStyle);
  Send(style, kMsgDrawCharWithStyle, ch, nullptr, 0);
  // Both contours into one current path, one fill after the second, then the component
  // under its own matrix and style.
  const std::vector<std::string> want = {
      "begin", "moveto 0 0", "lineto", "lineto", "lineto", "closepath",
      "moveto 20 0", "lineto", "lineto", "lineto", "closepath", "setgray 0", "fill",
      "gsave", "newpath", "concat 100", "begin", "moveto 0 0", "lineto", "lineto", "lineto",
      "closepath", "setgray 0", "fill", "end", "grestore", "end"};
  EXPECT_EQ(log, want);

  log.clear();
  const ObjRef outline = NewQlmStyle(kClassQlmStyle, 2, 0, true, U(0.5), 1, 2, U(3));
  StyleApply(outline);
  EXPECT_EQ(log, (std::vector<std::string>{"setgray 32768", "setlinecap 2", "setlinewidth 3",
                                           "setlinejoin 1", "stroke"}));
  log.clear();
  const ObjRef nothing = NewQlmStyle(kClassQlmStyle, 2, 0, false, 0, 0, 0, 0);
  StyleApply(nothing);
  EXPECT_TRUE(log.empty());
  SendFree(outline);
  SendFree(nothing);
  table = saved;
  g_log = nullptr;
}

TEST_F(FontTest, BoundingBoxesAreCachedUntilThePathChanges) {
  const ObjRef ch = FontGetChar(font_, 65, nullptr, true);
  AddContour(ch, Square(10, 20, 30));
  Rect box;
  CharGetBBox(ch, &box);
  EXPECT_EQ(box, (Rect{U(10), U(20), U(40), U(50)}));
  AddContour(ch, Square(100, 0, 5));
  CharGetBBox(ch, &box);
  EXPECT_EQ(box.right, U(40));  // cached
  Send(ch, kMsgTagDictChanged, kTagPath);
  CharGetBBox(ch, &box);
  EXPECT_EQ(box.right, U(105));
  const ObjRef inked = NewQlmStyle(kClassQlmStyle, 0, 0, true, 0, 0, 0, U(10));
  CharInkBBox(ch, inked, box);
  EXPECT_EQ(box.left, U(0));
  SendFree(inked);
  Rect range;
  EXPECT_EQ(FontCharRangeBBox(font_, 65, 91, range), 1);
}

// A notice of the path clears the character's cached box and hints marks and its written
// mark (which counts one change), and the font's cached box; a second notice finds them
// clear and counts nothing more, and the font is told every time.
TEST_F(FontTest, PathNoticesClearTheCachedMarksOnceAndTellTheFontEachTime) {
  const ObjRef ch = FontGetChar(font_, 65, nullptr, true);
  PutLong(ch, kTagFlags, 0, kCharWritten | kCharHintsCurrent | 4);
  PutLong(ch, kTagBboxFlags, 0, 1 | 8);
  const int32_t changes = TagKnown(ch, kTagChanged) ? TagLong(ch, kTagChanged) : 0;
  struct Step {
    uint16_t tag;
    int32_t flags, box_flags, changes, font_box_flags;
  };
  const Step steps[] = {
      {kTagPath, 4, 8, changes + 1, 0},
      {kTagPath, 4, 8, changes + 1, 0},
      {kTagHints, 4, 8, changes + 1, 1},
      {kTagPath, 4, 8, changes + 1, 0},
  };
  for (const Step& step : steps) {
    PutLong(font_, kTagBboxFlags, 0, 1);
    Send(ch, kMsgTagDictChanged, step.tag);
    EXPECT_EQ(TagLong(ch, kTagFlags), step.flags) << step.tag;
    EXPECT_EQ(TagLong(ch, kTagBboxFlags), step.box_flags) << step.tag;
    EXPECT_EQ(TagLong(ch, kTagChanged), step.changes) << step.tag;
    EXPECT_EQ(TagLong(font_, kTagBboxFlags), step.font_box_flags) << step.tag;
  }
}

TEST_F(FontTest, HitTestsFollowTheFillRule) {
  graphics::GInit(32);
  graphics::GSetCanvas(std::make_shared<graphics::ImageCanvas>(200, 200));
  // Two nested squares running the same way: the inner one fills under the non-zero rule and
  // is a hole under the even-odd rule.
  const ObjRef comp = NewCompPath();
  MListInsLast(CompPathList(comp), Square(0, 0, 100));
  MListInsLast(CompPathList(comp), Square(25, 25, 50));
  const ObjRef winding = NewQlmStyle(kClassQlmStyle, 0, 0, false, 0, 0, 0, 0);
  const ObjRef even_odd = NewQlmStyle(kClassQlmStyle, 1, 0, false, 0, 0, 0, 0);
  const ObjRef none = NewQlmStyle(kClassQlmStyle, 2, 0, false, 0, 0, 0, 0);
  EXPECT_TRUE(StylePathHitTest(winding, comp, U(50), U(50), false, kNullObject));
  EXPECT_FALSE(StylePathHitTest(even_odd, comp, U(50), U(50), false, kNullObject));
  EXPECT_TRUE(StylePathHitTest(even_odd, comp, U(10), U(50), false, kNullObject));
  EXPECT_FALSE(StylePathHitTest(winding, comp, U(150), U(50), false, kNullObject));
  EXPECT_FALSE(StylePathHitTest(none, comp, U(10), U(50), false, kNullObject));
  Rect box;
  StylePathBBox(winding, comp, box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, U(100));
  for (ObjRef s : {winding, even_odd, none, comp}) SendFree(s);
  graphics::GShutdown();
}

TEST_F(FontTest, DrawnBoundsLeaveTheStateAsItWas) {
  graphics::GInit(32);
  graphics::GSetCanvas(std::make_shared<graphics::ImageCanvas>(200, 200));
  const ObjRef square = Square(10, 20, 30);
  Rect box;
  PathDrawnBounds(square, box);
  EXPECT_EQ(box.left, U(10));
  EXPECT_EQ(box.top, U(20));
  EXPECT_EQ(box.right, U(40));
  EXPECT_EQ(box.bottom, U(50));

  // Path building after the save starts afresh: a path already in the state is left out of
  // the measure and stays as it was afterwards.
  graphics::GNewPath();
  graphics::GMoveTo(U(-5), U(0));
  graphics::GLineTo(U(0), U(100));
  PathDrawnBounds(square, box);
  EXPECT_EQ(box.left, U(10));
  EXPECT_EQ(box.bottom, U(50));
  const Rect laid = graphics::GPathBBox();
  EXPECT_EQ(laid.left, U(-5));
  EXPECT_EQ(laid.right, U(0));

  // Handed on through a transform, the points move before the state sees them.
  XformRecord shift{};
  XformSetTranslate(shift, U(100), U(0));
  graphics::GNewPath();
  PathToCallbacks(square, &shift);
  const Rect moved = graphics::GPathBBox();
  EXPECT_EQ(moved.left, U(110));
  EXPECT_EQ(moved.right, U(140));
  SendFree(square);
  graphics::GShutdown();
}

// ----- a whole font document --------------------------------------------------------------------

std::vector<uint8_t> Save(ObjRef root) { return SaveToBytes(root); }
ObjRef Load(const std::vector<uint8_t>& bytes) { return LoadFromBytes(bytes); }

TEST_F(FontTest, AFontOf500CharactersRoundTripsByteStably) {
  for (int32_t n = 0; n < 500; ++n) {
    const ObjRef ch = FontGetChar(font_, n, nullptr, true);
    if (n % 5 == 4) {
      AddComponent(ch, n - 1, U(n));
      AddComponent(ch, n - 2, 0);
    } else {
      AddContour(ch, Square(n % 50, n % 7, 10 + n % 13));
    }
    PutReal(ch, kTagWidth, 0, U(100 + n % 40));
  }
  const std::vector<uint8_t> first = Save(font_);
  const ObjRef back = Load(first);
  ASSERT_NE(back, kNullObject);
  EXPECT_EQ(ObjectClass(back), kClassOutlineFont);
  const std::vector<uint8_t> second = Save(back);
  EXPECT_EQ(first.size(), second.size());
  size_t differ = 0;
  while (differ < std::min(first.size(), second.size()) && first[differ] == second[differ]) ++differ;
  EXPECT_EQ(differ, first.size()) << "first difference at byte " << differ;
  const ObjRef c9 = FontGetChar(back, 9, nullptr, false);
  ASSERT_NE(c9, kNullObject);
  EXPECT_EQ(CountCharComps(c9), 2 + CountCharComps(FontGetChar(back, 8, nullptr, false)));
  EXPECT_EQ(TagReal(c9, kTagWidth), U(109));
  EXPECT_EQ(CharFont(c9), back);
  Rect box;
  PathGetBBox(PathOf(c9), box);
  EXPECT_EQ(box.left, U(7));  // character 7's square, placed at 0
  Release(back);
}

TEST_F(FontTest, WritesFuzzSeedsWhenAsked) {
  const char* folder = getenv("QUILL_WRITE_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "set QUILL_WRITE_SEEDS to a folder to write the seeds";
  for (uint16_t tag : {kTagEncoding, kTagOriginalEncoding}) {
    PutObject(font_, tag, kTagHandOver, static_cast<ObjRef>(Send(GetEncodingVector(Encodings().roles.empty), kMsgClone)));
  }
  const ObjRef a = FontGetChar(font_, 65, nullptr, true);
  AddContour(a, Square(0, 0, 10));
  const ObjRef b = FontGetChar(font_, 66, nullptr, true);
  AddComponent(b, 65, U(20));
  const std::vector<uint8_t> plain = Save(font_);
  AddComponent(a, 66, U(40));  // a uses b, which uses a
  const std::vector<uint8_t> cycle = Save(font_);
  for (const auto& [name, bytes] : {std::pair{"font_with_component.qlm", plain}, std::pair{"component_cycle.qlm", cycle}}) {
    FILE* out = fopen((std::string(folder) + "/" + name).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
  }
}

}  // namespace
