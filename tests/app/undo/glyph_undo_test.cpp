// The font document's manager on the application's blackboards: each glyph keeps a command
// stack of its own on its blackboard, commands go to the stack of the topmost blackboard that
// holds one, and a glyph's blackboard stays checked out while it has something to undo.
#include <gtest/gtest.h>

#include <cstring>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "runtime/collections/collections.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "undo_test_env.h"

namespace app::undo::testing {
namespace {

int performed_notices = 0;

class GlyphUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InstallDocManagerMethods();
    InstallCommandMethods();
    facts::InstallApplicationFactMethods();
    SetPreferenceStore({[](int number) -> intptr_t { return number == kPrefUndoDepth ? 4 : 0; }, nullptr, nullptr});
    app_ = Instantiate(kClassZeruApp, 0);
    SetHandleSize(app_, facts::kZeruAppSize);
    std::memset(HandleData(app_) + 2, 0, facts::kZeruAppSize - 2);
    facts::AttachApplicationBlackBoards(app_);
    SetApplicationObject(app_);
    performed_notices = 0;
    SetCommandPerformedNotice([] { ++performed_notices; });
    manager_ = NewQlmDocMan(kClassQlmDocMan, kNullObject);
  }
  void TearDown() override {
    SendFree(manager_);
    SetCommandPerformedNotice(nullptr);
    SetApplicationObject(kNullObject);
    facts::DetachApplicationBlackBoards(app_);
    DisposeHandle(app_);
    SetPreferenceStore({});
    ResetDocManagerState();
    facts::ResetFactNames();
    facts::ResetRequestPools();
    ResetCommandState();
    ShutdownCollections();
  }

  ObjRef app_ = kNullObject, manager_ = kNullObject;
};

TEST_F(GlyphUndoTest, EachGlyphUndoesItsOwnCommandsAndKeepsThemAfterItsWindowCloses) {
  const int32_t glyph = 65;
  const ObjRef font_board = DMAttachFontBB(manager_);
  facts::AAPushBB(app_, font_board);
  const ObjRef font_command = Retain(NewCommand(kClassCommand, manager_, 1));
  ::DMPerformCommand(manager_, font_command);

  const ObjRef glyph_board = DMAttachCharBB(manager_, glyph);
  EXPECT_EQ(DMAttachCharBB(manager_, glyph), glyph_board);  // a second view shares it
  DMCharBBsPush(manager_, glyph);
  const ObjRef glyph_command = Retain(NewCommand(kClassCommand, manager_, 2));
  ::DMPerformCommand(manager_, glyph_command);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), glyph_command);
  DMCharBBsPop(manager_);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), font_command);
  EXPECT_EQ(performed_notices, 2);

  // Both views go; the glyph's history keeps its blackboard until the history is cleared.
  DMDetachCharBB(manager_, glyph);
  DMDetachCharBB(manager_, glyph);
  ASSERT_NE(DMAttachCharBB(manager_, glyph), kNullObject);
  EXPECT_EQ(DMAttachCharBB(manager_, glyph), glyph_board);
  DMClearCharCmdStack(manager_, glyph);
  EXPECT_EQ(ObjectRefCount(glyph_command), 1);
  DMDetachCharBB(manager_, glyph);
  DMDetachCharBB(manager_, glyph);

  facts::AAPopBB(app_);
  Release(glyph_command);
  Release(font_command);
}

}  // namespace
}  // namespace app::undo::testing
