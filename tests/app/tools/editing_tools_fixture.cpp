/*
 * Builds the state that glyph-editing tests share and takes it down in roughly the opposite order.
 * SetUp makes the application object first, since the blackboards, the fact store and the pushed
 * font blackboard all hang on it, then the document manager and the glyph. A test that needs a
 * selection calls SelectTheGlyph afterwards.
 */
#include "tests/app/tools/editing_tools_fixture.h"

#include <cstring>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

void EditingToolsTest::SetUp() {
  ToolsTest::SetUp();
  TestPrefs()[kPrefUndoDepth] = 8;
  app::facts::InstallApplicationFactMethods();
  app::undo::InstallCommandMethods();
  app::undo::InstallDictCommandMethods();
  app_ = Instantiate(kClassZeruApp, 0);
  SetHandleSize(app_, app::facts::kZeruAppSize);
  // Clearing starts at byte 2, so the object's first two bytes keep what they held before the
  // resize.
  std::memset(HandleData(app_) + 2, 0, app::facts::kZeruAppSize - 2);
  app::facts::AttachApplicationBlackBoards(app_);
  app::facts::SetFactApplication(app_);
  SetApplicationObject(app_);
  manager_ = NewQlmDocMan(kClassQlmDocMan, kNullObject);
  app::facts::AAPushBB(app_, DMAttachFontBB(manager_));
  glyph.Build();
}

void EditingToolsTest::SelectTheGlyph() {
  const ObjRef list = static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew));
  MListInsLast(list, glyph.character);
  app::facts::AAStoreFact(app_, app::facts::FactName(app::facts::Fact::kCharSelection), list);
}

// The font blackboard is popped before its manager is freed, and the application is unregistered
// before its handle is disposed.
void EditingToolsTest::TearDown() {
  SetToolModifierSource(nullptr);
  app::facts::AAPopBB(app_);
  SendFree(manager_);
  SetApplicationObject(kNullObject);
  app::facts::SetFactApplication(kNullObject);
  app::facts::DetachApplicationBlackBoards(app_);
  DisposeHandle(app_);
  glyph.Free();
  ResetDocManagerState();
  app::facts::ResetFactNames();
  app::facts::ResetRequestPools();
  app::undo::ResetDictCommandState();
  app::undo::ResetCommandState();
  ToolsTest::TearDown();
}
