// The fixture of the tests that edit a glyph with a tool: the application object with its
// blackboards and fact names, a document manager whose font blackboard is pushed, undo eight
// steps deep, and one glyph of the edit fixture; all of it undone after each test.
#pragma once

#include "runtime/core/object.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/model/edit/edit_test_support.h"

class EditingToolsTest : public ToolsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts the glyph in the application's "CharSelection" fact.
  void SelectTheGlyph();

  edit_fixture::Glyph glyph;
  ObjRef app_ = kNullObject, manager_ = kNullObject;
};
