/*
 * Checks how facts, named values held on blackboards, are posted, stored, read back and delivered
 * to the receivers that asked for them. The fixture builds an application object with its own
 * blackboard, a second blackboard that a test may push on top, and four receiver objects. A post
 * picks a blackboard, stores the value there and then sends the registered message to each
 * receiver. The two receiver functions write what arrives into a shared log, which the tests
 * compare as a whole, so the order of delivery is checked too. Log, receivers and hook are
 * globals, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "postscript/executive.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace app::facts {
namespace {

// Receivers of these tests are objects of a class that answers the receiver message; what
// each received is noted as "<receiver number>:<fact value>".
constexpr ClassId kReceiverClass = kClassQKMenu;
constexpr MessageId kReceive = kMsgMenuReceiver;
constexpr MessageId kReceiveOther = kMsgMenuSetUndoRedo;

std::vector<std::string> received;
std::vector<ObjRef> receivers;
// What a receiver does after noting the fact, by receiver index.
std::function<void(int index, ObjRef key, ObjRef value)> on_receive;

// Receivers are compared by object reference, and the position in the list is the number used in
// the log. An object outside the list gives -1.
int IndexOf(ObjRef receiver) {
  for (size_t i = 0; i < receivers.size(); ++i) {
    if (receivers[i] == receiver) return static_cast<int>(i);
  }
  return -1;
}

// The first message argument is the fact's name, the second its value. The note is written before
// the hook runs, so when the hook posts another fact, the nested delivery appears after this entry
// in the log.
intptr_t Receive(uint32_t self, MessageArgs args) {
  const int index = IndexOf(self);
  received.push_back(std::to_string(index) + ":" + std::to_string(GetIntegerValue(args.Obj(1))));
  if (on_receive) on_receive(index, args.Obj(0), args.Obj(1));
  return 0;
}
// Bound to the second message number; the "other" prefix shows in the log which of the two
// messages a request sent.
intptr_t ReceiveOther(uint32_t self, MessageArgs args) {
  received.push_back("other " + std::to_string(IndexOf(self)) + ":" + std::to_string(GetIntegerValue(args.Obj(1))));
  return 0;
}

class FactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterPostScriptClasses();
    InstallApplicationFactMethods();
    DefineMethod(kReceiverClass, kReceive, Receive);
    DefineMethod(kReceiverClass, kReceiveOther, ReceiveOther);
    app_ = Instantiate(kClassZeruApp, 0);
    SetHandleSize(app_, kZeruAppSize);
    // The first two bytes are left as Instantiate set them; the rest is zeroed before the
    // blackboards are attached, so no field starts with leftover memory.
    std::memset(HandleData(app_) + 2, 0, kZeruAppSize - 2);
    AttachApplicationBlackBoards(app_);
    SetFactApplication(app_);
    for (int i = 0; i < 4; ++i) receivers.push_back(Instantiate(kReceiverClass, 0));
    received.clear();
    on_receive = nullptr;
    glyph_ = Retain(NewBlackBoard());
  }
  // Pushed blackboards are popped first, down to the application's own, so glyph_ is off the stack
  // before its reference is released. The two receiver methods are undefined again because they
  // were defined on a class, not on this fixture's objects.
  void TearDown() override {
    while (AADepth(app_) > 1) AAPopBB(app_);
    ReleaseAndClear(&glyph_);
    DetachApplicationBlackBoards(app_);
    DisposeHandle(app_);
    for (ObjRef r : receivers) DisposeHandle(r);
    receivers.clear();
    on_receive = nullptr;
    for (ObjRef name : names_) Release(name);
    ResetApplicationFacts();
    ResetFactNames();
    ResetRequestPools();
    DefineMethod(kReceiverClass, kReceive, nullptr);
    DefineMethod(kReceiverClass, kReceiveOther, nullptr);
    ShutdownCollections();
  }
  // The reference MakeName gives is kept in names_ and released in TearDown, so a test can use the
  // name freely without releasing it.
  ObjRef Name(const char* text) { return names_.emplace_back(MakeName(text)); }
  ObjRef own() { return AAppGetBlackBoard(app_); }

  ObjRef app_ = kNullObject, glyph_ = kNullObject;
  std::vector<ObjRef> names_;
};

TEST_F(FactsTest, PeekingAFactNobodyHoldsGivesNullAndZero) {
  const ObjRef font = FactName(Fact::kFont);
  EXPECT_EQ(PeekAppFact(font), kNullObject);
  EXPECT_EQ(PeekAppFactInteger(font), 0);
  EXPECT_EQ(PeekAppFactReal(font), 0);
  PostAppFactNumber(font, 42);
  EXPECT_EQ(PeekAppFactInteger(font), 42);
  PostAppFactReal(FactName(Fact::kKernSelectedXPos), 0x18000);
  EXPECT_EQ(PeekAppFactReal(FactName(Fact::kKernSelectedXPos)), 0x18000);
}

// With the application's blackboard and a glyph's pushed, a post goes to the topmost
// blackboard that asked for the fact, else the topmost that holds it, else the top.
TEST_F(FactsTest, PostThroughFindsTheBlackboardThatWantsTheFact) {
  // Each name stands for one case: wanted has a request on the application's blackboard, held has
  // a value there, and loose has neither. With the glyph's blackboard on top, the first two must
  // still land below it and the third on top.
  const ObjRef wanted = FactName(Fact::kCurTool), held = FactName(Fact::kLayerWin), loose = FactName(Fact::kFont);
  AppRequestAdd(wanted, receivers[0], kReceive);
  BlackBoardPut(own(), held, NewXInteger(1));
  AAPushBB(app_, glyph_);
  ASSERT_EQ(AAGetTopBlackBoard(app_), glyph_);
  PostAppFactNumber(wanted, 7);
  PostAppFactNumber(held, 8);
  PostAppFactNumber(loose, 9);
  EXPECT_TRUE(BlackBoardKnown(own(), wanted));
  EXPECT_FALSE(BlackBoardKnown(glyph_, wanted));
  EXPECT_EQ(GetIntegerValue(BlackBoardGet(own(), held)), 8);
  EXPECT_FALSE(BlackBoardKnown(glyph_, held));
  EXPECT_TRUE(BlackBoardKnown(glyph_, loose));
  EXPECT_FALSE(BlackBoardKnown(own(), loose));
  // Of the three posts just one has a request, so storing the values 8 and 9 notifies nobody.
  EXPECT_EQ(received, (std::vector<std::string>{"0:7"}));
  // Reading goes from the top down; popping the glyph's blackboard forgets its facts.
  EXPECT_EQ(PeekAppFactInteger(loose), 9);
  AAPopBB(app_);
  EXPECT_EQ(PeekAppFact(loose), kNullObject);
  // A pop too many keeps the application's own blackboard.
  AAPopBB(app_);
  EXPECT_EQ(AADepth(app_), 1);
  EXPECT_EQ(AAGetTopBlackBoard(app_), own());
}

TEST_F(FactsTest, RequestPoolKeepsOnePairAndRemovesAllOfAReceiver) {
  const ObjRef a = Name("A"), b = Name("B"), c = Name("C");
  RPAddReceiver(own(), a, receivers[0], kReceive);
  RPAddReceiver(own(), a, receivers[0], kReceiveOther);  // replaces the message
  EXPECT_EQ(RPCount(own()), 1);
  // Putting a value straight on a blackboard also delivers it to the requests of that blackboard's
  // pool, without going through a post.
  BlackBoardPut(own(), a, NewXInteger(3));
  EXPECT_EQ(received, (std::vector<std::string>{"other 0:3"}));

  for (ObjRef key : {b, c}) RPAddReceiver(own(), key, receivers[1], kReceive);
  for (int i = 0; i < 8; ++i) RPAddReceiver(own(), Name(("k" + std::to_string(i)).c_str()), receivers[2], kReceive);
  // One pair is left from the start, two come from receiver 1 and eight from receiver 2, which
  // makes 11 and needs a capacity of 16.
  EXPECT_EQ(RPCount(own()), 11);
  EXPECT_EQ(RPCapacity(own()), 16);
  // A null name stands for every name the receiver asked for. Taking out the eight pairs of
  // receiver 2 leaves 3, and the capacity shrinks back to 8.
  RPRemoveReceiver(own(), kNullObject, receivers[2]);
  EXPECT_EQ(RPCount(own()), 3);
  EXPECT_EQ(RPCapacity(own()), 8);
  RPRemoveReceiver(own(), kNullObject, receivers[1]);
  EXPECT_EQ(RPCount(own()), 1);
  EXPECT_TRUE(RPKnown(own(), a));
  EXPECT_FALSE(RPKnown(own(), b));
}

TEST_F(FactsTest, HeldBackFactsDeliverOnlyTheLastValueOfEachName) {
  const ObjRef font = FactName(Fact::kFont);
  AppRequestAdd(font, receivers[0], kReceive);
  EnableAppFacts(false);
  PostAppFactNumber(font, 1);  // A
  PostAppFactNumber(font, 2);  // B
  PostAppFactNumber(FactName(Fact::kKeyViewType), 5);
  EXPECT_TRUE(received.empty());
  // A held-back post is not even stored yet, so a reader sees null until facts are enabled again.
  EXPECT_EQ(PeekAppFact(font), kNullObject);
  EnableAppFacts(true);
  // The value 1 was replaced by 2 while waiting, so there is one delivery. The second fact has no
  // request and is simply stored, as the next check shows.
  EXPECT_EQ(received, (std::vector<std::string>{"0:2"}));
  EXPECT_EQ(PeekAppFactInteger(FactName(Fact::kKeyViewType)), 5);
}

// Delivery is re-entrant; requests removed while a fact is being delivered are not called
// afterwards, and those added are left for the next delivery.
TEST_F(FactsTest, DeliveryCallsOnlyRequestsStillRegistered) {
  const ObjRef font = FactName(Fact::kFont), other = FactName(Fact::kEmChanged);
  for (int i = 0; i < 3; ++i) AppRequestAdd(font, receivers[i], kReceive);
  AppRequestAdd(other, receivers[3], kReceive);
  on_receive = [&](int index, ObjRef key, ObjRef value) {
    // The nested post of the other fact runs this hook too, with receiver 3 and the value 9.
    // Without this return the check below would compare that value with the font fact.
    if (key != font) return;
    EXPECT_EQ(PeekAppFact(font), value);  // stored before the receivers run
    if (index == 0) {
      AppRequestRemove(font, receivers[1]);  // receiver 2 takes its slot
      AppRequestAdd(font, receivers[3], kReceive);
      PostAppFactNumber(other, 9);  // delivered before this delivery goes on
    }
  };
  PostAppFactNumber(font, 4);
  // Receiver 0 gets 4 and its nested post reaches receiver 3 with 9. Receiver 1 is gone, receiver
  // 2 is still called although it moved to another slot, and receiver 3 joined too late to get 4.
  EXPECT_EQ(received, (std::vector<std::string>{"0:4", "3:9", "2:4"}));
  received.clear();
  PostAppFactNumber(font, 5);
  // Receiver 3 is now registered from the first round, so it gets 5 at the end; adding it again
  // inside the hook does not make a second call.
  EXPECT_EQ(received, (std::vector<std::string>{"0:5", "3:9", "2:5", "3:5"}));
}

TEST_F(FactsTest, ReceiverFailurePassesToThePosterAndSilentReceiversAreSkipped) {
  const ObjRef font = FactName(Fact::kFont);
  const ObjRef mute = Instantiate(kClassMList, 0);  // answers no receiver message
  AppRequestAdd(font, mute, kReceive);
  AppRequestAdd(font, receivers[0], kReceive);
  AppRequestAdd(font, receivers[1], kReceive);
  // Receiver 0 is noted and then fails, so the failure leaves through the post and receiver 1,
  // registered after it, is never called. The mute object ahead of them neither fails nor stops
  // the delivery.
  on_receive = [](int index, ObjRef, ObjRef) {
    if (index == 0) Failure(-50, 3);
  };
  int16_t code = 0;
  TryWithFrame([&] { PostAppFactNumber(font, 1); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -50);
  EXPECT_EQ(received, (std::vector<std::string>{"0:1"}));
  // This object is not in the receivers list, so TearDown would not dispose of it.
  DisposeHandle(mute);
}

// Three inputs are covered: a single object is wrapped in a list of one, null becomes an empty
// list, and a list is posted as the same object rather than wrapped or copied.
TEST_F(FactsTest, CharSelectionIsAlwaysAList) {
  const ObjRef key = FactName(Fact::kCharSelection);
  const ObjRef character = Retain(NewXInteger(65));
  PostCharSelection(character);
  ObjRef posted = PeekAppFact(key);
  ASSERT_TRUE(IsKindOf(posted, kClassMList));
  EXPECT_EQ(MListSize(posted), 1);
  EXPECT_EQ(MListAt(posted, 0), character);
  PostCharSelection(kNullObject);
  EXPECT_EQ(MListSize(PeekAppFact(key)), 0);
  const ObjRef list = Retain(NewMList(kClassMList, 0));
  PostCharSelection(list);
  EXPECT_EQ(PeekAppFact(key), list);
  Release(list);
  Release(character);
}

TEST_F(FactsTest, FactNamesAreInternedOnce) {
  // Holds because SetUp makes no fact names and TearDown resets them; a FactName call placed above
  // this line could change the result.
  EXPECT_FALSE(FactNamesReady());
  MakeFactNames();
  EXPECT_TRUE(FactNamesReady());
  const ObjRef yes = MakeName("Yes");
  // Compares object references, not text: making a name from the same text must give the very
  // object the fact table holds.
  EXPECT_EQ(FactName(Fact::kYes), yes);
  Release(yes);
  EXPECT_NE(FactName(Fact::kYes), FactName(Fact::kNo));
}

}  // namespace
}  // namespace app::facts
