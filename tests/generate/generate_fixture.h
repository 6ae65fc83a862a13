// What the output layer's tests start from: the font file tests' set-up (encodings, a
// preference store, a scratch folder), the program's lists, and small fonts made in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/fontio/generation_log.h"
#include "app/shell/resource_lists.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "runtime/core/preferences.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/mlist.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace generate::testing {

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

class GenerateTest : public fontio::testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    app::shell::InstallResourceLists();
    // A Latin encoding of the letters in a slot of its own, standing as the system's text
    // encoding and as the standard encoding.
    latin_ = Retain(NewPSArray(256));
    for (const char* letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
      for (const char* c = letters; *c != '\0'; ++c) {
        EncodingVectorPut(latin_, static_cast<unsigned char>(*c), FindMName(kClassMName, std::string_view(c, 1)));
      }
    }
    SetEncodingSlot(latin_, kLatinSlot);
    saved_roles_ = Encodings().roles;
    Encodings().roles.windows = Encodings().roles.standard = kLatinSlot;
  }
  void TearDown() override {
    app::shell::RemoveResourceLists();
    Encodings().roles = saved_roles_;
    SetEncodingSlot(kNullObject, kLatinSlot);
    Release(latin_);
    for (ObjRef font : fonts_) Release(font);
    FontIOTest::TearDown();
  }
  // A new outline font of `em` units with the standard encoding, kept for the test.
  ObjRef NewTestFont(int32_t em) {
    const ObjRef font = Retain(NewFont(kClassOutlineFont, "Test", em * 3 / 4, em / 4, em, 512));
    fonts_.push_back(font);
    AddCharList(font, kClassOutlineCharacter);
    PutObject(font, kTagEncoding, kTagHandOver, CloneEncodingVector(kLatinSlot));
    return font;
  }
  // Character `code` of the font with a closed rectangle and an advance width.
  ObjRef Glyph(ObjRef font, int32_t code, double width, double left, double bottom, double right, double top) {
    bool created = false;
    const ObjRef character = FontGetChar(font, code, &created, true);
    PutReal(character, kTagWidth, 0, U(width));
    if (right > left) {
      const ObjRef p = ObjectNew(kClassCubicPath);
      PathMoveto(p, U(left), U(bottom));
      PathLineto(p, U(left), U(top));
      PathLineto(p, U(right), U(top));
      PathLineto(p, U(right), U(bottom));
      PathClose(p);
      MListInsLast(CompPathList(TagObject(character, kTagPath)), p);
    }
    return character;
  }
  static constexpr int16_t kLatinSlot = 990;
  std::vector<ObjRef> fonts_;
  ObjRef latin_ = kNullObject;
  EncodingRoles saved_roles_;
};

// GenerateTest whose generation log is written into the test's scratch folder.
class GenerationLogTest : public GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_xdg_ = old;
    setenv("XDG_DATA_HOME", scratch_.Path("data").c_str(), 1);
  }
  void TearDown() override {
    fontio::ResetGenerationLog();
    if (saved_xdg_.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", saved_xdg_.c_str(), 1);
    }
    GenerateTest::TearDown();
  }
  // What the log holds.
  std::string LogText() {
    std::ifstream in(fontio::LogFilePath());
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string saved_xdg_;
};

// GenerateTest whose document managers perform commands onto one command stack of the test's
// own (the glyphs' blackboards left out), so that an import's commands can be undone.
class CommandStackTest : public GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefUndoDepth ? 10 : 0; },
                        [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    // The manager's commands go to a stack of the test's own.
    stack_ = Retain(app::undo::NewCommandStack(10));
    g_stack = stack_;
    saved_get_stack_ = LookupMethod(kClassQlmDocMan, kMsgDMGetCmdStack);
    saved_perform_ = LookupMethod(kClassQlmDocMan, kMsgDMPerformCommand);
    DefineMethod(kClassQlmDocMan, kMsgDMGetCmdStack, [](uint32_t, MessageArgs) -> intptr_t { return g_stack; });
    DefineMethod(kClassQlmDocMan, kMsgDMPerformCommand, [](uint32_t self, MessageArgs a) -> intptr_t {
      app::undo::DMPerformCommand(static_cast<ObjRef>(self), a.Obj(0));
      return 0;
    });
    // The glyph's blackboard (its own command stack in the program) is the test's one stack.
    for (MessageId message : kBlackboardMessages) {
      saved_blackboard_.push_back(LookupMethod(kClassQlmDocMan, message));
      DefineMethod(kClassQlmDocMan, message, [](uint32_t, MessageArgs) -> intptr_t { return 0; });
    }
  }
  void TearDown() override {
    DefineMethod(kClassQlmDocMan, kMsgDMGetCmdStack, saved_get_stack_);
    DefineMethod(kClassQlmDocMan, kMsgDMPerformCommand, saved_perform_);
    for (size_t i = 0; i < saved_blackboard_.size(); ++i) {
      DefineMethod(kClassQlmDocMan, kBlackboardMessages[i], saved_blackboard_[i]);
    }
    Release(stack_);
    g_stack = kNullObject;
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    GenerateTest::TearDown();
  }
  static inline ObjRef g_stack = kNullObject;
  ObjRef stack_ = kNullObject;
  Method saved_get_stack_ = nullptr;
  Method saved_perform_ = nullptr;
  static constexpr MessageId kBlackboardMessages[] = {kMsgDMAttachCharBB, kMsgDMDetachCharBB, kMsgDMCharBBsPush,
                                                      kMsgDMCharBBsPop};
  std::vector<Method> saved_blackboard_;
};

}  // namespace generate::testing
