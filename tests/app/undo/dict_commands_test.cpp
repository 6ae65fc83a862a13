#include "app/undo/dict_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "model/document/tag_access.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/dict_notices.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "undo_test_env.h"

namespace app::undo::testing {
namespace {

constexpr uint16_t kTag = 10;

class DictCommandTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    dict_ = Retain(NewTagDict());
  }
  void TearDown() override {
    Release(dict_);
    UndoTest::TearDown();
  }
  // The dictionary's value for the tag, or -1 when it lacks the tag.
  int64_t Value(ObjRef dict, uint16_t tag = kTag) {
    if (Send(dict, kMsgTagDictKnown, tag) == 0) return -1;
    return static_cast<uint32_t>(Send(dict, kMsgTagDictGetAny, tag, nullptr));
  }
  ObjRef NewTDict() { return Retain(NewCommand(kClassTDictCmd, manager_, 7)); }

  ObjRef dict_ = kNullObject;
};

int proc_calls = 0;
void CountingProc(ObjRef) { ++proc_calls; }
void FailingProc(ObjRef) { Failure(-61, 2); }

TEST_F(DictCommandTest, PutAndRemoveOfATagDoUndoAndRedo) {
  struct Case {
    const char* name;
    int64_t before;                  // -1: the tag is absent
    std::vector<int64_t> puts;       // -1: a removal
    int64_t after_do;
  };
  const Case cases[] = {
      {"put into a dictionary that lacked the tag", -1, {5}, 5},
      {"remove an absent tag", -1, {-1}, -1},
      {"put A then B", 3, {1, 2}, 2},
      {"put then remove", 3, {1, -1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TagDictRemove(dict_, kTag);
    if (c.before >= 0) TagDictPutEntry(dict_, kTag, kTagLong, static_cast<uint32_t>(c.before));
    const ObjRef command = NewTDict();
    for (int64_t v : c.puts) {
      if (v < 0) {
        TDCRemove(command, dict_, kTag);
      } else {
        TDCPutLong(command, dict_, kTag, 0, static_cast<int32_t>(v));
      }
    }
    DMPerformCommand(manager_, command);
    EXPECT_EQ(Value(dict_), c.after_do);
    DMCmdUndoIt(manager_);
    EXPECT_EQ(Value(dict_), c.before);
    DMCmdRedoIt(manager_);
    EXPECT_EQ(Value(dict_), c.after_do);
    CmdStkClear(ManagerStack());
    Release(command);
  }
}

// Objects put by a command are held by it and by the dictionary as each needs; a
// back-reference is never counted.
TEST_F(DictCommandTest, ObjectValuesAreCountedUnlessBackReferences) {
  const ObjRef held = Retain(NewTagDict());
  const ObjRef back = Retain(NewTagDict());
  const ObjRef command = NewTDict();
  TDCPutObj(command, dict_, kTag, 0, held);
  TDCPutObj(command, dict_, kTag + 1, kTagBackReference, back);
  EXPECT_EQ(ObjectRefCount(held), 2);
  EXPECT_EQ(ObjectRefCount(back), 1);
  DMPerformCommand(manager_, command);
  EXPECT_EQ(ObjectRefCount(held), 2);  // now the dictionary's, the command holds the old (none)
  EXPECT_EQ(ObjectRefCount(back), 1);
  DMCmdUndoIt(manager_);
  EXPECT_EQ(ObjectRefCount(held), 2);  // back in the command
  EXPECT_EQ(Value(dict_), -1);
  CmdStkClear(ManagerStack());
  Release(command);
  EXPECT_EQ(ObjectRefCount(held), 1);
  EXPECT_EQ(ObjectRefCount(back), 1);
  Release(held);
  Release(back);
}

TEST_F(DictCommandTest, FailingProcedureRestoresTheValuesAndNothingIsPushed) {
  TagDictPutEntry(dict_, kTag, kTagLong, 1);
  const ObjRef command = NewTDict();
  TDCPutLong(command, dict_, kTag, 0, 8);
  TDCPutLong(command, dict_, kTag + 1, 0, 9);
  TDCDoProc(command, dict_, FailingProc);
  int16_t code = 0;
  TryWithFrame([&] { DMPerformCommand(manager_, command); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -61);
  EXPECT_EQ(Value(dict_), 1);
  EXPECT_EQ(Value(dict_, kTag + 1), -1);
  EXPECT_EQ(CmdStkCounters(ManagerStack()).top, 0);
  Release(command);
}

// A notice that fails puts every value back, in the order that restores what the dictionary
// held even when two entries name the same tag.
TEST_F(DictCommandTest, FailingNoticePutsEveryValueBack) {
  TagDictPutEntry(dict_, kTag, kTagLong, 1);
  const ObjRef command = NewTDict();
  TDCPutLong(command, dict_, kTag, 0, 2);
  TDCPutLong(command, dict_, kTag, 0, 3);
  TDCDictChanged(command, dict_, kTag);
  notices_fail = true;
  int16_t code = 0;
  TryWithFrame([&] { DMPerformCommand(manager_, command); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -62);
  EXPECT_EQ(Value(dict_), 1);
  EXPECT_EQ(CmdStkCounters(ManagerStack()).top, 0);
  Release(command);
}

TEST_F(DictCommandTest, NoticesGoToTheManagerAfterTheValuesAndProceduresRunEachWay) {
  const ObjRef key = Retain(NewTagDict());
  const ObjRef command = NewTDict();
  TDCPutLong(command, dict_, kTag, 0, 4);
  TDCDictChanged(command, dict_, kTag);
  TMDCDictChanged(command, dict_, key);
  TDCDoProc(command, dict_, CountingProc);
  proc_calls = 0;
  DMPerformCommand(manager_, command);
  const std::string d = std::to_string(dict_);
  EXPECT_EQ(events, (std::vector<std::string>{"changed " + d + " " + std::to_string(GetTagNameObject(kTag)) + " 3",
                                              "changed " + d + " " + std::to_string(key) + " 3"}));
  DMCmdUndoIt(manager_);
  DMCmdRedoIt(manager_);
  EXPECT_EQ(proc_calls, 3);
  CmdStkClear(ManagerStack());
  Release(command);
  Release(key);
}

// A stand-in for the equivalence rules: a notice that asks for the rules (flags bit 0) has
// tag 11 set to 9 by a command of its own, handed in as a follow-up.
std::vector<int> notice_flags;
int rule_commands = 0;
intptr_t RuleRunningChanged(uint32_t manager, MessageArgs a) {
  notice_flags.push_back(a.Int(2));
  if ((a.Int(2) & 1) == 0) return 0;
  const ObjRef follow_up = NewCommand(kClassTDictCmd, manager, 0);
  TDCPutLong(follow_up, a.Obj(0), 11, 0, 9);
  Send(follow_up, kMsgDoIt);
  ++rule_commands;
  EXPECT_TRUE(AddFollowUp(follow_up));
  return 0;
}

TEST_F(DictCommandTest, WhatTheRulesDoOnTheFirstDoingIsUndoneAndRedoneWithTheCommand) {
  const Method saved = LookupMethod(kClassQlmDocMan, kMsgDMDictChanged);
  DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, RuleRunningChanged);
  notice_flags.clear();
  rule_commands = 0;
  const ObjRef stray = NewTDict();
  EXPECT_FALSE(AddFollowUp(stray));  // no command is being done
  Release(stray);
  const ObjRef command = NewTDict();
  TDCPutLong(command, dict_, kTag, 0, 4);
  TDCDictChanged(command, dict_, kTag);
  DMPerformCommand(manager_, command);
  EXPECT_EQ(Value(dict_), 4);
  EXPECT_EQ(Value(dict_, 11), 9);
  DMCmdUndoIt(manager_);
  EXPECT_EQ(Value(dict_), -1);
  EXPECT_EQ(Value(dict_, 11), -1);
  DMCmdRedoIt(manager_);
  EXPECT_EQ(Value(dict_), 4);
  EXPECT_EQ(Value(dict_, 11), 9);
  // Only the first doing ran the rules; undo and redo only told of the change.
  EXPECT_EQ(notice_flags, (std::vector<int>{3, 2, 2}));
  EXPECT_EQ(rule_commands, 1);

  // A failing notice after the rules answered takes back the rules' change too.
  const ObjRef failing = NewTDict();
  TDCPutLong(failing, dict_, 12, 0, 1);
  TDCDictChanged(failing, dict_, 12);
  TDCDoProc(failing, dict_, CountingProc);
  TMDCDictChanged(failing, dict_, kNullObject);
  TagDictRemove(dict_, 11);
  DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, [](uint32_t manager, MessageArgs a) -> intptr_t {
    if (a.Obj(1) == kNullObject) Failure(-62, 0);
    return RuleRunningChanged(manager, a);
  });
  int16_t code = 0;
  TryWithFrame([&] { DMPerformCommand(manager_, failing); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -62);
  EXPECT_EQ(Value(dict_, 12), -1);
  EXPECT_EQ(Value(dict_, 11), -1);
  DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, saved);
  CmdStkClear(ManagerStack());
  Release(failing);
  Release(command);
}

// A freed command's record is taken again by a later command: each round's command must start
// with no entries and no follow-ups, and its first doing must still run the rules.
TEST_F(DictCommandTest, ACommandMadeAfterAnotherIsFreedStartsEmptyAndNotDone) {
  const Method saved = LookupMethod(kClassQlmDocMan, kMsgDMDictChanged);
  DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, RuleRunningChanged);
  for (int32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    notice_flags.clear();
    rule_commands = 0;
    const ObjRef command = NewTDict();
    EXPECT_EQ(DictCommandCount(command), 0);
    TDCPutLong(command, dict_, kTag, 0, 4 + round);
    TDCDictChanged(command, dict_, kTag);
    DMPerformCommand(manager_, command);
    EXPECT_EQ(Value(dict_), 4 + round);
    EXPECT_EQ(Value(dict_, 11), 9);
    DMCmdUndoIt(manager_);
    EXPECT_EQ(Value(dict_), -1);
    EXPECT_EQ(Value(dict_, 11), -1);
    EXPECT_EQ(notice_flags, (std::vector<int>{3, 2}));
    EXPECT_EQ(rule_commands, 1);
    CmdStkClear(ManagerStack());
    Release(command);
  }
  DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, saved);
}

TEST_F(DictCommandTest, ObjectKeyedCommandWorksThroughTheManager) {
  const ObjRef dict = Retain(NewDict(kClassMDict, 0));
  const ObjRef k1 = Retain(NewTagDict()), k2 = Retain(NewTagDict()), v = Retain(NewTagDict());
  Send(dict, kMsgMDictPut, k2, v);
  const ObjRef command = Retain(NewCommand(kClassMDictCmd, manager_, 1021));
  MDCPut(command, dict, k1, v);
  MDCRemove(command, dict, k2);
  MDCDictChanged(command, dict, k1);
  MDCDoProc(command, dict, CountingProc);
  proc_calls = 0;
  DMPerformCommand(manager_, command);
  EXPECT_NE(Send(dict, kMsgMDictKnown, k1), 0);
  EXPECT_EQ(Send(dict, kMsgMDictKnown, k2), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"changed " + std::to_string(dict) + " " + std::to_string(k1) + " 3"}));
  DMCmdUndoIt(manager_);
  EXPECT_EQ(Send(dict, kMsgMDictKnown, k1), 0);
  EXPECT_EQ(static_cast<ObjRef>(Send(dict, kMsgMDictGet, k2)), v);
  EXPECT_EQ(proc_calls, 1);  // procedures run on do and redo only
  DMCmdRedoIt(manager_);
  EXPECT_EQ(proc_calls, 2);
  CmdStkClear(ManagerStack());
  Release(command);
  for (ObjRef o : {dict, k1, k2, v}) Release(o);
}

// Until the path operations provide their copy of a character, no glyph edit command can be
// made.
TEST_F(DictCommandTest, GlyphEditCommandNeedsTheEditingCopy) {
  int16_t code = 0;
  TryWithFrame([&] { NewECharCmd(kClassEDictCommand, dict_, manager_, 1); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
}

TEST_F(DictCommandTest, GlyphEditCommandWritesTheCopyAndChangesTheCharacterOnlyWhenPerformed) {
  SetCharCloneForEdit([](ObjRef) { return NewTagDict(); });
  TagDictPutEntry(dict_, kTag, kTagLong, 1);
  const ObjRef command = Retain(NewECharCmd(kClassEDictCommand, dict_, manager_, 1016));
  const ObjRef copy = EDictWorkingCopy(command);
  Send(command, kMsgTagDictPutLong, kTag, 0, 42);
  EXPECT_EQ(Send(command, kMsgTagDictGetLong, kTag), 42);  // read back from the copy
  EXPECT_EQ(Value(copy), 42);
  EXPECT_EQ(Value(dict_), 1);
  const auto clone = static_cast<ObjRef>(Send(command, kMsgClone));
  SendFree(clone);  // frees only its own references
  PerformIt(command);
  EXPECT_EQ(Value(dict_), 42);
  EXPECT_EQ(EDictWorkingCopy(command), kNullObject);
  EXPECT_EQ(events, (std::vector<std::string>{"attach", "push", "pop", "detach"}));
  DMCmdUndoIt(manager_);
  EXPECT_EQ(Value(dict_), 1);
  CmdStkClear(ManagerStack());
  Release(command);

  // A routine that wrote nothing performs nothing.
  events.clear();
  const ObjRef idle = Retain(NewECharCmd(kClassEDictCommand, dict_, manager_, 1016));
  PerformIt(idle);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(CmdStkCounters(ManagerStack()).top, 0);
  Release(idle);
}

// The glyph commands of the document (paste, clear) read the glyph's objects through the
// command that stands in for it: the document model's object read answers the working copy's
// object, as its number reads do, instead of abandoning the command.
TEST_F(DictCommandTest, GlyphEditCommandAnswersTheDocumentModelsObjectReadFromItsCopy) {
  SetCharCloneForEdit([](ObjRef character) { return ObjRef(Send(character, kMsgClone)); });
  const ObjRef path = NewTagDict();
  PutObject(dict_, kTag, 0, path);
  PutLong(dict_, kTag + 1, 0, 5);
  const ObjRef command = Retain(NewECharCmd(kClassEDictCommand, dict_, manager_, 1016));
  const ObjRef copy = EDictWorkingCopy(command);
  ObjRef read = kNullObject, absent = path, if_known = kNullObject, number = path;
  int16_t failure = 0;
  TryWithFrame(
      [&] {
        read = TagObject(command, kTag);
        absent = TagObject(command, kTag + 2);
        if_known = TagObjectIfKnown(command, kTag);
        number = TagObject(command, kTag + 1);
      },
      [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(read, TagObject(copy, kTag));
  EXPECT_EQ(if_known, read);
  EXPECT_EQ(absent, kNullObject);
  EXPECT_EQ(number, kNullObject) << "a number is not handed out as an object";
  Release(command);
}

// An edit routine that changed the working copy's object in place stores it again through the
// command: the one call records and announces what the object put of that very object and
// then the change notice of its tag record and announce, each way.
TEST_F(DictCommandTest, GlyphEditCommandRestoresAnEntryAsItsObjectPutAndNoticeDo) {
  SetCharCloneForEdit([](ObjRef character) { return ObjRef(Send(character, kMsgClone)); });
  const ObjRef before = NewTagDict();
  PutObject(dict_, kTag, 0, before);
  std::vector<std::string> seen[2];
  int32_t counts[2] = {};
  for (const bool one_call : {false, true}) {
    SCOPED_TRACE(one_call ? "one call" : "put and notice");
    events.clear();
    const ObjRef command = Retain(NewECharCmd(kClassEDictCommand, dict_, manager_, 1016));
    const ObjRef copy = EDictWorkingCopy(command);
    // The copy's object is changed in place, its own once it is replaced by a copy of it.
    const ObjRef edited = static_cast<ObjRef>(Send(before, kMsgClone));
    PutObject(copy, kTag, 0, edited);
    TagDictPutEntry(edited, kTag, kTagLong, 7);
    if (one_call) {
      EXPECT_TRUE(EDictRestoreEntry(command, kTag));
      EXPECT_FALSE(EDictRestoreEntry(command, kTag + 1)) << "the copy lacks the tag";
    } else {
      Send(command, kMsgTagDictPutObj, kTag, 0, edited);
      Send(command, kMsgTagDictChanged, kTag);
    }
    counts[one_call] = DictCommandCount(command);
    PerformIt(command);
    EXPECT_EQ(TagObject(dict_, kTag), edited);
    DMCmdUndoIt(manager_);
    EXPECT_EQ(TagObject(dict_, kTag), before);
    DMCmdRedoIt(manager_);
    EXPECT_EQ(TagObject(dict_, kTag), edited);
    DMCmdUndoIt(manager_);
    seen[one_call] = events;
    CmdStkClear(ManagerStack());
    Release(command);
  }
  EXPECT_EQ(counts[1], counts[0]);
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_GE(seen[0].size(), 3u) << "a notice on doing, undoing and redoing";
}

std::vector<bool> passed_on;

// The working copy hears of each change for itself alone: the command's tag and key notices
// and its restore of an entry reach the copy with passing on switched off, and switch it back.
TEST_F(DictCommandTest, GlyphEditCommandKeepsTheCopysNoticesWithinIt) {
  SetCharCloneForEdit([](ObjRef character) { return ObjRef(Send(character, kMsgClone)); });
  PutObject(dict_, kTag, 0, NewTagDict());
  const Method saved = LookupMethod(kClassTagDict, kMsgDictChanged);
  DefineMethod(kClassTagDict, kMsgDictChanged, [](uint32_t, MessageArgs) -> intptr_t {
    passed_on.push_back(DictNoticesPassOn());
    return 0;
  });
  passed_on.clear();
  const ObjRef command = Retain(NewECharCmd(kClassEDictCommand, dict_, manager_, 1016));
  Send(command, kMsgTagDictChanged, kTag);
  Send(command, kMsgDictChanged, GetTagNameObject(kTag));
  EXPECT_TRUE(EDictRestoreEntry(command, kTag));
  DefineMethod(kClassTagDict, kMsgDictChanged, saved);
  EXPECT_EQ(passed_on, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(DictNoticesPassOn());
  Release(command);
}

}  // namespace
}  // namespace app::undo::testing
