/*
 * Checks the class table, the method tables built from it, message sends, the root class's methods
 * and the once-only class initialisers. DefineMethod takes no registry argument, so a definition
 * outlives the test that makes it; the tests therefore take theirs back with nullptr, and an early
 * exit before that would alter what later tests see. The test methods report through globals: a
 * send reaches one, it notes its receiver and argument, and the test reads them afterwards.
 * Objects are made by Instantiate or a class-level send and released by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

namespace {

// The formats compared are those of the class's own row, without what its ancestors add: MList's
// "ll^" lacks the Array fields that its instance size includes.
TEST(ClassRegistry, NamesParentsAndFormatsOfSampleRows) {
  struct Case {
    ClassId number;
    const char* name;
    ClassId parent;
    const char* format;
    const char* indexed;
  };
  const Case cases[] = {
      {0, "Object", kNoClass, nullptr, nullptr},
      {1, "Atom", 0, "!", nullptr},
      {5, "TagDict", 4, nullptr, "SSl"},
      {17, "MList", 2, "ll^", "@"},
      {119, "StyleTable", 2, "SLLLLLLLLLLLLLLS#", "CC"},
      {147, "ZoviReal", 146, "f;", nullptr},
      {205, "CharCompPath", 199, "@*l", nullptr},
      {263, "multmast", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(ClassName(c.number), c.name);
    EXPECT_EQ(ParentClass(c.number), c.parent);
    const char* format = ClassFormat(c.number, "format");
    const char* indexed = ClassFormat(c.number, "indexed_format");
    // A null format is turned into "-" before the comparison, since a std::string must not be
    // built from a null pointer.
    EXPECT_EQ(format == nullptr ? std::string("-") : std::string(format),
              c.format == nullptr ? std::string("-") : std::string(c.format));
    EXPECT_EQ(indexed == nullptr ? std::string("-") : std::string(indexed),
              c.indexed == nullptr ? std::string("-") : std::string(c.indexed));
    // A format kind other than the two known ones gives null, even for a class that has both
    // formats.
    EXPECT_EQ(ClassFormat(c.number, "other"), nullptr);
  }
}

TEST(ClassRegistry, EveryClassIsNamedOnceAndFoundByName) {
  EXPECT_EQ(ClassCount(), 264);
  EXPECT_TRUE(IsValidClass(263));
  EXPECT_FALSE(IsValidClass(264));
  // The round trip also proves the names distinct: if two classes shared one, the lookup could
  // return only one of their numbers and the other class would fail here.
  for (int c = 0; c < kClassCount; ++c) {
    EXPECT_EQ(ClassByName(ClassName(ClassId(c))), c) << ClassName(ClassId(c));
  }
  // A name that is not found gives 0xFFFE. Matching is case-sensitive and takes the whole name, so
  // "object" is not Object and "MListEx" is not MList. "Nil", the name given to the null object,
  // gives the same number.
  EXPECT_EQ(ClassByName("Nil"), 0xFFFE);
  EXPECT_EQ(ClassByName("Object"), 0);
  EXPECT_EQ(ClassByName("object"), 0xFFFE);
  EXPECT_EQ(ClassByName("MListEx"), 0xFFFE);
}

// Sizes are sums over the whole ancestor chain with no padding. Array takes 2 + 2 + 4 + 4 = 12
// bytes; MList adds 4 + 4 + 2 and comes to 22, which is not rounded up to a multiple of four. A
// StemHint element is 2 + 4 + 4 = 10.
TEST(ClassRegistry, SizesFollowTheFullFormats) {
  // Array: class word, flags word, capacity and count.
  EXPECT_EQ(ClassInfoOf(kClassArray).instance_size, 12);
  // MList adds hole count, depth and element class; one retained reference per element.
  EXPECT_EQ(ClassInfoOf(kClassMList).instance_size, 22);
  EXPECT_EQ(ClassInfoOf(kClassMList).element_size, 4);
  // StemHint elements join GenericHint's "S" and its own "ff".
  EXPECT_EQ(ClassInfoOf(kClassStemHint).element_size, 10);
  EXPECT_EQ(ClassInfoOf(kClassPointArray).element_size, 12);
  EXPECT_EQ(ClassInfoOf(kClassXReal).instance_size, 12);
}

TEST(ClassRegistry, HighestMessageNeverBelowTheParents) {
  // Starts at 1 because class 0 has no parent to compare with. The rule matters because a class's
  // table ends at its highest message: with a lower limit than its parent's, it would have no slot
  // for some inherited entries.
  for (int c = 1; c < kClassCount; ++c) {
    const ClassInfo& info = ClassInfoOf(ClassId(c));
    EXPECT_GE(info.highest_message, ClassInfoOf(info.parent).highest_message) << info.name;
    EXPECT_LT(info.highest_message, uint32_t(kMessageCount)) << info.name;
  }
}

TEST(ClassRegistry, KindsDescendantsAndDebugText) {
  const ObjRef font = Instantiate(kClassOutlineFont, 0);
  EXPECT_TRUE(IsKindOf(font, kClassTagDict));
  EXPECT_TRUE(IsKindOfObject(font, kClassObject));
  EXPECT_FALSE(IsKindOf(font, kClassOutlineCharacter));
  EXPECT_TRUE(IsClass(font, kClassOutlineFont));
  EXPECT_STREQ(ObjectClassName(font), "OutlineFont");
  EXPECT_STREQ(ObjectClassName(kNullObject), "Nil");
  DisposeHandle(font);

  // The result is a plain block with no class, holding 16-bit class numbers, so their count is the
  // byte size halved. The caller disposes of it.
  const ObjRef list = DescendantClasses(kClassGenericCharacter);
  EXPECT_EQ(ClassOf(list), kNoClass);
  std::vector<uint16_t> numbers(size_t(HandleSize(list)) / 2);
  std::memcpy(numbers.data(), HandleData(list), numbers.size() * 2);
  EXPECT_EQ(numbers, (std::vector<uint16_t>{73, 74, 75, 76, 77}));
  DisposeHandle(list);

  char buffer[64];
  ClassDebugText(buffer, sizeof buffer, "a", "b", kClassMList);
  EXPECT_STREQ(buffer, "a\t-\tb\t-\tMList");
  ClassDebugText(buffer, sizeof buffer, "a", "b", 264);
  EXPECT_STREQ(buffer, "a\t-\tb\t-\t(bad class_index)");
  // Six bytes hold five characters and the terminator, so the text is cut after "abc", the tab and
  // the dash.
  ClassDebugText(buffer, 6, "abc", "b", 0);
  EXPECT_STREQ(buffer, "abc\t-");
}

// A test method that records its receiver and first argument.
uint32_t g_receiver = 0;
int64_t g_argument = 0;
// The result 42 cannot be mistaken for the 0 that ZeroMethod returns, so a test can tell from a
// send's result that this method ran.
intptr_t Recorder(uint32_t receiver, MessageArgs args) {
  g_receiver = receiver;
  g_argument = args.Long(0);
  return 42;
}

TEST(MethodTables, StandInsAnswerByTheirKind) {
  // Dict introduces DictInit with ZeroMethod: answered. Array introduces
  // SetComparisonItem with EmptyMethod: not answered.
  EXPECT_EQ(MethodEntry(kClassTagDict, kMsgDictInit), &ZeroMethod);
  EXPECT_TRUE(ClassRespondsTo(kClassTagDict, kMsgDictInit));
  EXPECT_EQ(MethodEntry(kClassMList, kMsgSetComparisonItem), &EmptyMethod);
  EXPECT_FALSE(ClassRespondsTo(kClassMList, kMsgSetComparisonItem));
  EXPECT_EQ(LookupMethod(kClassMList, kMsgSetComparisonItem), nullptr);
  const ObjRef dict = Instantiate(kClassTagDict, 0);
  EXPECT_TRUE(RespondsTo(dict, kMsgDictInit));
  EXPECT_EQ(Send(dict, kMsgDictInit), 0);
  DisposeHandle(dict);
}

TEST(MethodTables, LookupRejectsBadClassesNumbersAndMissingEntries) {
  EXPECT_EQ(LookupMethod(264, 0), nullptr);
  EXPECT_EQ(LookupMethod(0xFFFF, 0), nullptr);
  // The highest message is itself a valid index, so the table's edge lies between it and the next
  // number.
  const uint32_t highest = ClassInfoOf(kClassObject).highest_message;
  EXPECT_NE(LookupMethod(kClassObject, highest), nullptr);
  EXPECT_EQ(LookupMethod(kClassObject, highest + 1), nullptr);
  // Atom introduces ReadObject without a method in the core.
  EXPECT_EQ(LookupMethod(kClassAtom, kMsgReadObject), nullptr);
  EXPECT_NE(LookupMethod(kClassOutlineFont, kMsgClone), nullptr);
  // A definition beyond the class's table is refused rather than growing the table.
  DefineMethod(kClassObject, highest + 1, ZeroMethod);
  EXPECT_EQ(LookupMethod(kClassObject, highest + 1), nullptr);
}

TEST(MethodTables, DefinitionsAreInheritedUntilOverridden) {
  DefineMethod(kClassArray, kMsgFindItem, Recorder);
  EXPECT_EQ(LookupMethod(kClassMList, kMsgFindItem), &Recorder);
  EXPECT_EQ(LookupMethod(kClassTagDict, kMsgFindItem), &Recorder);
  EXPECT_EQ(LookupMethod(kClassAtom, kMsgFindItem), nullptr);
  // Sortable lies between Array and TagDict but not above MList, so its definition changes the
  // answer for TagDict and leaves MList with Array's.
  DefineMethod(kClassSortable, kMsgFindItem, ZeroMethod);
  EXPECT_EQ(LookupMethod(kClassTagDict, kMsgFindItem), &ZeroMethod);
  EXPECT_EQ(LookupMethod(kClassMList, kMsgFindItem), &Recorder);
  DefineMethod(kClassSortable, kMsgFindItem, nullptr);
  DefineMethod(kClassArray, kMsgFindItem, nullptr);
  EXPECT_EQ(LookupMethod(kClassTagDict, kMsgFindItem), nullptr);
}

// Every entry of every class, as the complete tables give it.
std::vector<Method> EveryEntry() {
  // The entries are listed class by class and, within a class, by rising message number. The
  // comparison below walks in the same order with a running index, so the two loops must change
  // together.
  std::vector<Method> all;
  for (int c = 0; c < kClassCount; ++c) {
    for (MessageId m = 0; m <= ClassInfoOf(ClassId(c)).highest_message; ++m)
      all.push_back(MethodEntry(ClassId(c), m));
  }
  return all;
}

// A class counts as its own descendant, so the defining class is among those expected to change.
// The walk goes up through the parents and ends at kNoClass.
bool DescendsFrom(ClassId cls, ClassId ancestor) {
  for (ClassId c = cls; c != kNoClass; c = ClassInfoOf(c).parent) {
    if (c == ancestor) return true;
  }
  return false;
}

// Definitions made between questions (each question completes the tables) reach every
// class below the defining one, whichever classes changed before, and leave every other
// entry as it was; taking them back gives the tables of before.
TEST(MethodTables, ChangesBetweenCompletionsReachEveryClassBelow) {
  const std::vector<Method> before = EveryEntry();
  DefineMethod(kClassSortable, kMsgFindItem, ZeroMethod);
  EXPECT_EQ(MethodEntry(kClassTagDict, kMsgFindItem), &ZeroMethod);
  DefineMethod(kClassArray, kMsgFindItem, Recorder);  // above Sortable, completed after it
  const std::vector<Method> during = EveryEntry();
  size_t at = 0, wrong = 0, changed = 0;
  for (int c = 0; c < kClassCount; ++c) {
    for (MessageId m = 0; m <= ClassInfoOf(ClassId(c)).highest_message; ++m, ++at) {
      Method expected = before[at];
      // Where both definitions apply, the nearer one wins: a class under Sortable expects
      // ZeroMethod although Array, further up, was defined later. Other classes under Array expect
      // Recorder, and the rest keep their old entry.
      if (m == kMsgFindItem && DescendsFrom(ClassId(c), kClassArray)) {
        expected = DescendsFrom(ClassId(c), kClassSortable) ? &ZeroMethod : &Recorder;
      }
      wrong += during[at] != expected;
      changed += during[at] != before[at];
    }
  }
  EXPECT_EQ(wrong, 0u);
  // Guards against an empty success: wrong would also be zero if no class under Array had a slot
  // for this message.
  EXPECT_GT(changed, 2u);
  // Array's definition goes first while Sortable's still stands, so MList must drop to null
  // without waiting for the other removal.
  DefineMethod(kClassArray, kMsgFindItem, nullptr);
  EXPECT_EQ(MethodEntry(kClassMList, kMsgFindItem), nullptr);
  DefineMethod(kClassSortable, kMsgFindItem, nullptr);
  EXPECT_TRUE(EveryEntry() == before);
}

TEST(MethodTables, KeptAndAnsweringMethodsFollowTheCompleteTables) {
  // Array finds with Recorder; Sortable (and so TagDict) overrides it; ULArray defines the
  // same function again; MList inherits. Atom and Object have no FindItem entry at all.
  DefineMethod(kClassArray, kMsgFindItem, Recorder);
  DefineMethod(kClassSortable, kMsgFindItem, ZeroMethod);
  DefineMethod(kClassULArray, kMsgFindItem, Recorder);
  // Each question is a lambda without captures, held as a function pointer, because the calls
  // differ in how many messages they name. It is asked when the loop reaches it, after the
  // definitions above. What counts is whether the completed entries are equal, not who defined
  // them: ULArray's repeated Recorder is kept, and two null entries are equal too.
  struct Kept {
    const char* what;
    bool (*ask)();
    bool keeps;
  };
  const Kept kept[] = {
      {"inherited", [] { return KeepsMethodsOf(kClassMList, kClassArray, kMsgFindItem); }, true},
      {"inherited, a stand-in among them",
       [] { return KeepsMethodsOf(kClassMList, kClassArray, kMsgSetComparisonItem, kMsgFindItem); }, true},
      {"the same function defined again", [] { return KeepsMethodsOf(kClassULArray, kClassArray, kMsgFindItem); }, true},
      {"overridden", [] { return KeepsMethodsOf(kClassTagDict, kClassArray, kMsgFindItem); }, false},
      {"overridden after a kept one",
       [] { return KeepsMethodsOf(kClassTagDict, kClassArray, kMsgSetComparisonItem, kMsgFindItem); }, false},
      {"overridden before a kept one",
       [] { return KeepsMethodsOf(kClassTagDict, kClassArray, kMsgFindItem, kMsgSetComparisonItem); }, false},
      {"the overriding class as the base", [] { return KeepsMethodsOf(kClassTagDict, kClassSortable, kMsgFindItem); }, true},
      {"undefined in the class only", [] { return KeepsMethodsOf(kClassAtom, kClassArray, kMsgFindItem); }, false},
      {"undefined in both", [] { return KeepsMethodsOf(kClassAtom, kClassObject, kMsgReadObject); }, true},
  };
  for (const Kept& c : kept) {
    EXPECT_EQ(c.ask(), c.keeps) << c.what;
  }
  // AnswersWith compares the completed entry with the given function, so EmptyMethod matches here
  // although LookupMethod would report null for it. A class number out of range gives false.
  struct Answer {
    const char* what;
    ClassId cls;
    MessageId message;
    Method method;
    bool answers;
  };
  const Answer answers[] = {
      {"own", kClassArray, kMsgFindItem, &Recorder, true},
      {"inherited", kClassMList, kMsgFindItem, &Recorder, true},
      {"inherited stand-in", kClassMList, kMsgSetComparisonItem, &EmptyMethod, true},
      {"overridden", kClassTagDict, kMsgFindItem, &Recorder, false},
      {"the override", kClassTagDict, kMsgFindItem, &ZeroMethod, true},
      {"undefined", kClassAtom, kMsgFindItem, &Recorder, false},
      {"bad class", 264, kMsgFindItem, &Recorder, false},
  };
  for (const Answer& c : answers) {
    EXPECT_EQ(AnswersWith(c.cls, c.message, c.method), c.answers) << c.what;
  }
  DefineMethod(kClassULArray, kMsgFindItem, nullptr);
  DefineMethod(kClassSortable, kMsgFindItem, nullptr);
  DefineMethod(kClassArray, kMsgFindItem, nullptr);
  // Removed definitions are seen at the next question.
  EXPECT_FALSE(AnswersWith(kClassMList, kMsgFindItem, &Recorder));
  // With the three definitions gone, TagDict and Array both have a null entry again, which counts
  // as kept.
  EXPECT_TRUE(KeepsMethodsOf(kClassTagDict, kClassArray, kMsgFindItem));
}

TEST(Sends, InstanceAndClassLevelSendsPassTheirReceiver) {
  DefineMethod(kClassMList, kMsgFindItem, Recorder);
  const ObjRef list = Instantiate(kClassMList, 0);
  // A negative argument shows that the sign survives the passage through the message arguments.
  EXPECT_EQ(Send(list, kMsgFindItem, -7), 42);
  EXPECT_EQ(g_receiver, list);
  EXPECT_EQ(g_argument, -7);
  DefineMethod(kClassMList, kMsgFindItem, nullptr);

  const auto made = ObjRef(SendToClass(kClassMList, kMsgNewSetCap, 5));
  EXPECT_EQ(ClassOf(made), kClassMList);
  EXPECT_EQ(ElementCount(made), 5);
  SendFree(made);
  SendFree(list);
  EXPECT_FALSE(IsLiveHandle(list));
}

TEST(Sends, MissingMethodRaisesInsteadOfCallingNull) {
  const ObjRef atom = Instantiate(kClassAtom, 0);
  int16_t code = 0;
  // TryWithFrame returns false when its body raises, and hands the failure code to the second
  // function.
  EXPECT_FALSE(TryWithFrame([&] { Send(atom, kMsgReadObject); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, kErrNoMethod);
  DisposeHandle(atom);
}

TEST(RootClass, CloneCopiesBytesAndClassWithCountZero) {
  const ObjRef a = Instantiate(kClassMList, 2);
  // Gives the source a count of one, so the zero found in the clone shows that the count is reset
  // and not copied with the bytes.
  Retain(a);
  // Offset 25 lies beyond MList's 22 fixed bytes, in the first of its two four-byte elements, so
  // the check covers the elements as well as the header.
  HandleData(a)[25] = 0x5A;
  const auto b = ObjRef(Send(a, kMsgClone));
  EXPECT_NE(a, b);
  EXPECT_EQ(ClassOf(b), kClassMList);
  EXPECT_EQ(HandleSize(b), HandleSize(a));
  EXPECT_EQ(HandleData(b)[25], 0x5A);
  EXPECT_EQ(ObjectRefCount(b), 0);
  DisposeHandle(a);
  DisposeHandle(b);
}

TEST(RootClass, CompareObjectsOrdersNullFirstAndIsStable) {
  const ObjRef x = Instantiate(kClassObject, 0);
  const ObjRef y = Instantiate(kClassObject, 0);
  EXPECT_EQ(CompareObjects(kNullObject, kNullObject), 0);
  EXPECT_EQ(CompareObjects(x, x), 0);
  EXPECT_EQ(CompareObjects(kNullObject, y), -1);
  EXPECT_EQ(CompareObjects(x, kNullObject), 1);
  // Only the symmetry is checked for two distinct objects, since nothing here settles which of
  // them comes first.
  EXPECT_EQ(CompareObjects(x, y), -CompareObjects(y, x));
  EXPECT_NE(CompareObjects(x, y), 0);
  DisposeHandle(x);
  DisposeHandle(y);
}

// A chain a -> c -> b linked through a table kept by the test; a and c are arrays that
// answer FindItem, b is an atom that does not.
std::vector<std::pair<ObjRef, ObjRef>> g_links;
std::vector<ObjRef> g_visited;
// Answers with the object linked from the receiver, or 0 when it has no link, which ends the
// chain.
intptr_t ChainNext(uint32_t self, MessageArgs) {
  for (auto [from, to] : g_links) {
    if (from == self) return to;
  }
  return 0;
}
intptr_t Visit(uint32_t self, MessageArgs args) {
  g_visited.push_back(self);
  g_argument = args.Long(0);
  return 0;
}

TEST(RootClass, PerformEachAndFirstWalkTheChainOfAnsweringMembers) {
  DefineMethod(kClassAtom, kMsgObjectGetNext, ChainNext);
  DefineMethod(kClassArray, kMsgFindItem, Visit);
  const ObjRef a = Instantiate(kClassArray, 0);
  const ObjRef b = Instantiate(kClassAtom, 0);
  const ObjRef c = Instantiate(kClassArray, 0);
  g_links = {{a, c}, {c, b}};
  g_visited.clear();
  // The message to perform comes first and the rest is passed on, so Visit sees 9 as its first
  // argument. The walk passes a, c and b, but b does not answer FindItem and is left out.
  Send(a, kMsgObjectPerformEach, kMsgFindItem, 9);
  EXPECT_EQ(g_visited, (std::vector<ObjRef>{a, c}));
  EXPECT_EQ(g_argument, 9);
  g_visited.clear();
  // Starting from b there is no answering member and no next one, so nothing is visited. Starting
  // from a the walk stops there, although c would answer too.
  Send(b, kMsgObjectPerformFirst, kMsgFindItem, 3);
  EXPECT_TRUE(g_visited.empty());
  Send(a, kMsgObjectPerformFirst, kMsgFindItem, 3);
  EXPECT_EQ(g_visited, std::vector<ObjRef>{a});
  DefineMethod(kClassArray, kMsgFindItem, nullptr);
  DefineMethod(kClassAtom, kMsgObjectGetNext, nullptr);
  g_links.clear();
  DisposeHandle(a);
  DisposeHandle(b);
  DisposeHandle(c);
}

TEST(ClassInit, InitialisersRunOnceInAscendingOrder) {
  ResetClassInitialisation();
  // Static, so that the lambdas below can reach it without a capture and still convert to plain
  // function pointers. It keeps its contents between runs, hence the clear.
  static std::vector<ClassId> order;
  order.clear();
  SetClassInitializer(200, [](ClassId c) { order.push_back(c); });
  SetClassInitializer(9, [](ClassId c) { order.push_back(c); });
  SetClassInitializer(0, [](ClassId c) { order.push_back(c); });
  EXPECT_FALSE(ClassesInitialised());
  // Three initialisers are set but two run: class 0's is passed over. The others run by class
  // number, 9 before 200, though they were set the other way round. A second call finds nothing
  // left to do and returns 0.
  EXPECT_EQ(InitClasses(), 2);
  EXPECT_EQ(order, (std::vector<ClassId>{9, 200}));
  EXPECT_TRUE(ClassesInitialised());
  EXPECT_EQ(InitClasses(), 0);
  EXPECT_EQ(order.size(), 2u);
  ResetClassInitialisation();
}

}  // namespace
