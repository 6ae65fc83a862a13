#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "collections_fixture.h"
#include "runtime/collections/dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"

namespace {

class NameTest : public CollectionsTest {};

TEST_F(NameTest, TextsStoreLengthAndUnits) {
  ObjRef empty = Text("");
  EXPECT_EQ(MStrLength(empty), 0);
  EXPECT_EQ(ElementCount(empty), 1);
  ObjRef six = Text("abcdef");
  EXPECT_EQ(ElementCount(six), 2);
  char buffer[4];
  MStrGet(six, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "abc");
  MStrSet(six, "abcdefgh");
  EXPECT_EQ(ElementCount(six), 3);
  EXPECT_STREQ(MStrGetPtr(six), "abcdefgh");
  SendFree(empty);
  SendFree(six);
}

// Texts compare up to their first zero, and a text that ends reads as a zero there.
TEST_F(NameTest, TextOrderIsSignedBytes) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view a;
    std::string_view b;
    int expected;
  };
  const Case cases[] = {{"B", "a", -1},           {"\xC8x", "a", -1},      {"ab", "abc", -1},
                        {"abc", "abc", 0},        {"b", "a", 1},           {"ab", "ab\xC8", 1},
                        {"ab\xC8", "ab", -1},     {"a\0b"sv, "a\0c"sv, 0}, {"a\0b"sv, "a", 0},
                        {"ab\0"sv, "ab", 0},      {"", "\xFF", 1},         {"", "", 0}};
  for (const Case& c : cases) {
    ObjRef a = Text(c.a), b = Text(c.b);
    EXPECT_EQ(CompareObjects(a, b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareObjects(b, a), -c.expected) << c.b << " vs " << c.a;
    SendFree(a);
    SendFree(b);
  }
}

// A text of any length holds the units, characters, zeros and length that a one-unit text
// set to it holds, whatever the class.
TEST_F(NameTest, NewTextsHoldWhatASetTextHolds) {
  std::vector<std::string> texts;
  for (int n = 0; n <= 9; ++n) texts.push_back(std::string("uni0041.alt", size_t(n)));
  texts.push_back(std::string(300, 'q'));
  for (const ClassId cls : {kClassMString, kClassMName}) {
    for (const std::string& t : texts) {
      const ObjRef made = NewMString(cls, t);
      const ObjRef set = Instantiate(cls, 1);
      MStrSet(set, t);
      ASSERT_EQ(ElementCount(made), ElementCount(set)) << t;
      EXPECT_EQ(HandleSize(made), HandleSize(set)) << t;
      EXPECT_EQ(std::memcmp(HandleData(made), HandleData(set), size_t(HandleSize(set))), 0) << t;
      EXPECT_EQ(MStrView(made), t);
      ObjectFree(made);
      ObjectFree(set);
    }
  }
}

TEST_F(NameTest, AtomsAreSharedAndLeaveThePool) {
  ObjRef font = MakeName("Font");
  ObjRef again = MakeName("Font");
  EXPECT_EQ(font, again);
  EXPECT_EQ(ObjectRefCount(font), 2);
  EXPECT_EQ(NameBucketOf("ab"), NameBucketOf("ba"));
  ObjRef ab = MakeName("ab"), ba = MakeName("ba");
  EXPECT_NE(ab, ba);
  EXPECT_EQ(FindMName(kClassMName, "ba"), ba);

  Release(font);
  Release(again);
  ObjRef fresh = FindMName(kClassMName, "Font");
  EXPECT_EQ(ObjectRefCount(fresh), 0) << "a new atom, made again";
  Retain(fresh);
  Release(fresh);
  Release(ab);
  Release(ba);
}

TEST_F(NameTest, LongTextsLeaveThePoolWhenFreed) {
  // Texts longer than a name buffer hash the same way when made and when freed.
  std::string long_text(300, 'x');
  long_text[280] = 'y';
  Release(MakeName(long_text));  // makes the text's bucket, which stays
  const size_t live = LiveHandleCount();
  ObjRef atom = MakeName(long_text);
  Release(atom);
  EXPECT_EQ(LiveHandleCount(), live) << "the freed atom left the pool";
  ObjRef again = MakeName(long_text);
  EXPECT_EQ(MStrView(again), long_text);
  EXPECT_EQ(ObjectRefCount(again), 1);
  Release(again);
  // The pool no longer names any atom of that text: a fresh one has count 0 when found.
  ObjRef last = FindMName(kClassMName, long_text);
  EXPECT_EQ(ObjectRefCount(last), 0);
  Retain(last);
  Release(last);
}

// Every bucket of the pool in text order (signed bytes), each text before the next.
void ExpectBucketsOrdered() {
  const ObjRef pool = GetNamePool();
  for (int32_t b = 0; b < DictGetCount(pool); ++b) {
    uint32_t key, bucket;
    DictElement(pool, b, &key, &bucket);
    for (int32_t i = 1; i < ArrayGetCount(bucket); ++i) {
      uint32_t before, after;
      ArrayGetItem(bucket, i - 1, &before);
      ArrayGetItem(bucket, i, &after);
      const std::string_view x = MStrView(before), y = MStrView(after);
      EXPECT_TRUE(std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
        return static_cast<int8_t>(l) < static_cast<int8_t>(r);
      })) << "bucket " << key << " at " << i << ": " << x << " before " << y;
    }
  }
}

// Every bucket of the pool stays ordered by text (signed bytes) however names arrive, and
// every name is found again as the same atom, in buckets shared by anagrams and by texts
// that are prefixes of each other.
TEST_F(NameTest, PoolBucketsStayOrderedAndFindEveryName) {
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string t = "g" + std::to_string((i * 131) % 400);
    if (i % 5 == 0) t += "\xC9";
    if (i % 9 == 0) t = std::string(t.rbegin(), t.rend());
    texts.push_back(t);
  }
  texts.push_back("ab");
  texts.push_back("ba");
  texts.push_back("abc");
  std::vector<ObjRef> atoms;
  for (const std::string& t : texts) atoms.push_back(MakeName(t));
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(MStrView(atoms[i]), texts[i]);
    EXPECT_EQ(FindMName(kClassMName, texts[i]), atoms[i]) << texts[i];
  }
  ExpectBucketsOrdered();
  for (ObjRef a : atoms) Release(a);
}

// Names arriving in runs (numbered glyph names up and down, each bucket's last search place
// then guessing right or wrong), some freed in between and every one asked for again: each
// is found as the one atom of its text, a freed one made anew, and the buckets stay ordered.
TEST_F(NameTest, NamesInRunsAndAfterFreesAreFoundInOrderedBuckets) {
  struct Order {
    const char* what;
    int first, last, step;
  };
  const Order orders[] = {{"ascending", 1, 3000, 1}, {"descending", 3000, 1, -1}, {"every seventh", 5, 3000, 7}};
  for (const Order& order : orders) {
    std::vector<std::string> texts;
    for (int n = order.first; order.step > 0 ? n <= order.last : n >= order.last; n += order.step)
      texts.push_back("cid" + std::to_string(n));
    std::vector<ObjRef> atoms;
    for (const std::string& t : texts) atoms.push_back(MakeName(t));
    // Every third name leaves the pool, its bucket's texts moving down past the guesses.
    for (size_t i = 0; i < atoms.size(); i += 3) Release(atoms[i]);
    for (size_t i = 0; i < texts.size(); ++i) {
      const ObjRef found = FindMName(kClassMName, texts[i]);
      EXPECT_EQ(MStrView(found), texts[i]) << order.what;
      if (i % 3 != 0) {
        EXPECT_EQ(found, atoms[i]) << order.what << " " << texts[i];
      } else {
        atoms[i] = Retain(found);
      }
    }
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(FindMName(kClassMName, texts[i]), atoms[i]) << texts[i];
    ExpectBucketsOrdered();
    for (ObjRef a : atoms) Release(a);
  }
}

TEST_F(NameTest, PostReadGivesThePoolAtom) {
  ObjRef atom = MakeName("glyph");
  ObjRef stray = NewMString(kClassMName, "glyph");
  EXPECT_EQ(ObjRef(Send(stray, kMsgPostRead)), atom);
  SendFree(stray);  // a stray of the same text leaves the pool's atom in place
  EXPECT_EQ(FindMName(kClassMName, "glyph"), atom);
  Release(atom);
}

}  // namespace
