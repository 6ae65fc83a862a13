#include <cstring>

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

TEST_F(NameTest, TextOrderIsSignedBytes) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {{"B", "a", -1}, {"\xC8x", "a", -1}, {"ab", "abc", -1},
                        {"abc", "abc", 0}, {"b", "a", 1}};
  for (const Case& c : cases) {
    ObjRef a = Text(c.a), b = Text(c.b);
    EXPECT_EQ(CompareObjects(a, b), c.expected) << c.a << " vs " << c.b;
    SendFree(a);
    SendFree(b);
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

TEST_F(NameTest, PostReadGivesThePoolAtom) {
  ObjRef atom = MakeName("glyph");
  ObjRef stray = NewMString(kClassMName, "glyph");
  EXPECT_EQ(ObjRef(Send(stray, kMsgPostRead)), atom);
  SendFree(stray);  // a stray of the same text leaves the pool's atom in place
  EXPECT_EQ(FindMName(kClassMName, "glyph"), atom);
  Release(atom);
}

}  // namespace
