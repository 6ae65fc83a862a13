#include "model/document/encodings.h"

#include <gtest/gtest.h>

#include <string>

#include "model/document/encoding_loader.h"
#include "model/document/list_text.h"
#include "model/document/unicode_names.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

// The atom of a text, not retained: the tests store their atoms or compare with stored ones.
ObjRef Name(const char* text) { return FindMName(kClassMName, text); }

// A dense vector of the given names ("" for an empty element), retained.
ObjRef Vector(std::initializer_list<const char*> names) {
  const ObjRef v = Retain(ObjectNew(kClassPSArray));
  int32_t code = 0;
  for (const char* n : names) {
    ArrayEnsureIndex(v, code);
    if (n[0] != 0) EncodingVectorPut(v, code, Name(n));
    ++code;
  }
  return v;
}

class EncodingsTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadEncodingLists(); }
};

TEST_F(EncodingsTest, NotdefBelongsToTheLowestCode) {
  const ObjRef v = Vector({".notdef", "A", "B", "C", "D", ".notdef"});
  EXPECT_EQ(EncodingNameAt(v, 0), NotdefName());
  EXPECT_EQ(EncodingNameAt(v, 5), kNullObject);
  EXPECT_EQ(EncodingNameAt(v, 1), Name("A"));
  EXPECT_EQ(EncodingNameAt(v, 6), kNullObject);
  EXPECT_EQ(EncodingNameAt(v, -1), kNullObject);
  Release(v);
}

TEST_F(EncodingsTest, UniqueGlyphNameNeverReturnsATakenName) {
  const ObjRef v = Vector({"A"});
  auto unique = [](ObjRef vector) {
    const ObjRef name = UniqueGlyphName(65, vector);
    std::string text(MStrView(name));
    Release(name);
    return text;
  };
  EXPECT_EQ(unique(v), "_65");
  EncodingVectorPut(v, 0, Name("_65"));
  EXPECT_EQ(unique(v), "_065");
  // More than twenty taken forms: the next free one still comes back.
  std::string prefix = "_";
  for (int i = 0; i < 25; ++i) {
    ArrayEnsureIndex(v, i + 1);
    EncodingVectorPut(v, i + 1, Name((prefix + "65").c_str()));
    prefix += "0";
  }
  EXPECT_EQ(unique(v), prefix + "65");
  Release(v);
}

TEST_F(EncodingsTest, UniqueGlyphNameAnswersAlikeForDenseAndSparseVectors) {
  // A free name may already exist (held elsewhere), a taken one is held by the vector: both
  // kinds of vector, and a name only just made, give the same answers.
  struct Case {
    const char* label;
    ObjRef vector;
  };
  const ObjRef sparse = Retain(NewDict(kClassLODict, 0));
  const Case cases[] = {{"dense", Vector({"A"})}, {"sparse", sparse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto unique = [&](int32_t code) {
      const ObjRef name = UniqueGlyphName(code, c.vector);
      std::string text(MStrView(name));
      Release(name);
      return text;
    };
    EXPECT_EQ(unique(7001), "_7001");  // made now
    const ObjRef elsewhere = MakeName("_7002");
    EXPECT_EQ(unique(7002), "_7002");  // held elsewhere, not by the vector
    if (c.vector != sparse) ArrayEnsureIndex(c.vector, 3);
    EncodingVectorPut(c.vector, 3, elsewhere);
    EXPECT_EQ(unique(7002), "_07002");  // now taken
    Release(elsewhere);
    EXPECT_EQ(unique(7002), "_07002");  // taken and held by the vector alone
    Release(c.vector);
  }
}

TEST_F(EncodingsTest, ScratchSlotsAndRecoding) {
  const ObjRef a = Vector({".notdef", "A", "B", ".notdef"});
  const ObjRef b = Vector({"B", "A", ".notdef"});
  SetEncodingSlot(a, 999);
  SetEncodingSlot(b, 1000);
  EXPECT_EQ(GetEncodingVector(998), GetEncodingVector(0));  // unfilled scratch slot
  EXPECT_EQ(RecodeChar(999, 1000, 1), 1);
  EXPECT_EQ(RecodeChar(999, 1000, 2), 0);
  EXPECT_EQ(RecodeChar(999, 1000, 0), -1);
  EXPECT_EQ(RecodeCharByName(999, 1000, 0), 2);  // ".notdef" is looked up like any name
  int32_t highest = -1;
  const ObjRef dict = BuildRecodeDict(999, 1000, &highest);
  EXPECT_EQ(DictGetCount(dict), 2);
  EXPECT_EQ(highest, 1);
  SendFree(dict);
  EXPECT_FALSE(EncodingMatches(b, 999));
  EXPECT_TRUE(EncodingMatches(a, 999));
  const ObjRef sparse = NewDict(kClassSparseDict, 7);
  SetEncodingSlot(sparse, 999);
  EXPECT_EQ(GetEncodingVector(999), GetEncodingVector(0));
  SendFree(sparse);
  SetEncodingSlot(kNullObject, 1000);
  Release(a);
  Release(b);
}

TEST_F(EncodingsTest, OnlyTheUnicodeEncodingLoadsFromTheLists) {
  const EncodingTable& t = Encodings();
  EXPECT_EQ(t.slot_count, 2);  // Unicode and the empty encoding
  EXPECT_EQ(EncodingSlotName(t.roles.unicode), "Unicode");
  EXPECT_EQ(EncodingSlotId(t.roles.unicode), -1);
  EXPECT_EQ(t.roles.empty, 1);
  EXPECT_EQ(t.roles.windows, t.roles.empty);
  EXPECT_EQ(EncodingNameOfCode(t.roles.empty, 200), kNullObject);  // ".notdef" only at 0
  EXPECT_EQ(EncodingNameOfCode(t.roles.empty, 0), NotdefName());
  EXPECT_EQ(EncodingCodeOfName(Name("A"), t.roles.unicode), 0x41);
  EXPECT_EQ(EncodingCodeOfUnicode(0x2018, t.roles.unicode), 0x2018);
  EXPECT_EQ(BuildEncodingMenuText(), "");
}

// A pass's finder answers every name as the encoding's look-up does, from the look-up while
// it has been asked little and from its copy once asked about an eighth as often as it holds
// entries: names the encoding holds, names it does not, and none.
TEST_F(EncodingsTest, CodeFinderAnswersAsTheLookUpBeforeAndAfterItsCopy) {
  const int16_t unicode = Encodings().roles.unicode;
  const ObjRef vector = GetEncodingVector(unicode);
  const int32_t entries = DictGetCount(GetEncodingLookup(unicode));
  ASSERT_GT(entries, 64);
  EncodingCodeFinder finder(unicode);
  EXPECT_EQ(finder.CodeOf(kNullObject), -1);
  int32_t asked = 0;
  for (int32_t code = 0; code < EncodingVectorLength(vector) && asked < entries / 4; ++code) {
    const ObjRef known = EncodingNameAt(vector, code);
    if (known == kNullObject) continue;
    const ObjRef unknown = Name(("cid" + std::to_string(code)).c_str());
    for (ObjRef name : {known, unknown}) {
      EXPECT_EQ(finder.CodeOf(name), EncodingCodeOfName(name, unicode)) << code;
      ++asked;
    }
  }
  EXPECT_GE(asked * 8, entries);
  EXPECT_EQ(finder.CodeOf(Name("A")), 0x41);
}

// A list source holding one sparse encoding and the one derived from it.
int32_t TestCount(std::string_view name) {
  if (name == "EncodingListNC") return 9;
  if (name == "Test") return 15;
  if (name == "EncodingList" || name == "UserEncodingList" || name == "UserEncodingListNC") return 1;
  return -1;
}
std::string TestItem(std::string_view name, int32_t item) {
  static const char* const kList[] = {"2", "256", "5", "Test", "1", "256", "6", "Derived", "1"};
  static const char* const kTest[] = {"20", "22", "space", "exclam", "undef", "FF", "102",
                                      "ydieresis", " Amacron  amacron.alt ", "amacron", "Abreve",
                                      "2018", "2018", "quoteleft", "ffffffff"};
  if (name == "EncodingListNC") return kList[item - 1];
  if (name == "Test") return kTest[item - 1];
  return "0";
}
const ListTextSource kTestSource{TestCount, TestItem};

TEST(EncodingLoader, SparseAndDerivedEncodingsMenuAndPositions) {
  ResetEncodingLoader();
  SetListTextSource(&kTestSource);
  LoadEncodingLists();
  SetListTextSource(nullptr);
  const EncodingTable& t = Encodings();
  ASSERT_EQ(t.slot_count, 3);
  EXPECT_EQ(EncodingCodeOfName(Name("amacron.alt"), 0), 0x100);
  const ObjRef lists = EncodingSlotNameLists(0);
  EXPECT_EQ(ArrayGetCount(EncodingVectorGet(lists, 0x101)), 1);  // one name: a one-name list
  // Names split at runs of blanks: the first names the code, all are listed in order and
  // each finds the code.
  EXPECT_EQ(EncodingNameOfCode(0, 0x100), Name("Amacron"));
  EXPECT_EQ(EncodingCodeOfName(Name("Amacron"), 0), 0x100);
  const ObjRef both = static_cast<ObjRef>(EncodingVectorGet(lists, 0x100));
  ASSERT_EQ(ArrayGetCount(both), 2);
  uint32_t first = 0, second = 0;
  ArrayGetItem(both, 0, &first);
  ArrayGetItem(both, 1, &second);
  EXPECT_EQ(first, Name("Amacron"));
  EXPECT_EQ(second, Name("amacron.alt"));
  EXPECT_EQ(EncodingNameOfCode(0, 0x22), kNullObject);            // "undef"
  // Derived with threshold 256: 0x20.. unchanged, 0x100.. on, 0x2018 in a new 16-block.
  EXPECT_EQ(EncodingNameOfCode(1, 0x21), Name("exclam"));
  EXPECT_EQ(EncodingNameOfCode(1, 0x102), Name("Abreve"));
  EXPECT_EQ(EncodingNameOfCode(1, 0x118), Name("quoteleft"));
  EXPECT_EQ(BuildEncodingMenuText(), "Test|Derived|");
  RebuildEncodingPositions();
  EXPECT_EQ(EncodingPositionOfSlot(0), 4);
  EXPECT_EQ(EncodingPositionOfSlot(1), 5);
  EXPECT_EQ(EncodingSlotAtPosition(1), 1000);
  EXPECT_EQ(EncodingSlotAtPosition(2), 996);
  EXPECT_EQ(EncodingPositionOfSlot(2), -1);
  ResetEncodingLoader();
  LoadEncodingLists();
}

TEST(EncodingLoader, MenuTextSeparatesGroups) {
  ResetEncodingLoader();
  EncodingTable& t = Encodings();
  const char* names[] = {"One", "Two", "Three"};
  const uint32_t groups[] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    t.slots[i].name = MakeName(names[i]);
    t.slots[i].flags = kEncodingListed;
    t.slots[i].group = groups[i];
  }
  t.slot_count = 3;
  EXPECT_EQ(BuildEncodingMenuText(), "One|Two|%-%|Three|");
  RebuildEncodingPositions();
  EXPECT_EQ(EncodingPositionOfSlot(0), 4);
  EXPECT_EQ(EncodingPositionOfSlot(2), 7);  // after the separator's position
  ResetEncodingLoader();
  LoadEncodingLists();
}

TEST(EncodingLoader, EncTextStateMachine) {
  const std::string text =
      "%%ZENTRAK 1 2 My Encoding\r\n"
      "% a comment\r\n"
      "space 32\r\n"
      "exclam\r\n"
      "A 65 % trailing\r\n"
      "B\r\n";
  const EncText enc = ParseEncText(text, "Earlier");
  EXPECT_EQ(enc.name, "My Encoding");
  ASSERT_EQ(enc.names.size(), 256u);
  EXPECT_EQ(enc.names[0], ".notdef");
  EXPECT_EQ(enc.names[32], "space");
  EXPECT_EQ(enc.names[33], "exclam");
  EXPECT_EQ(enc.names[65], "A");
  EXPECT_EQ(enc.names[66], "B");
  EXPECT_EQ(ParseEncText("x\n", "Earlier").name, "Earlier");
}

}  // namespace
