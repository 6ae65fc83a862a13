// The classes the edit road needs (documents, paths, the undo road's dictionary commands),
// a manager stand-in that counts change notices, and em units of 1000 on both sides.
#include <gtest/gtest.h>

#include "app/facts/fact_names.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/hints/hints.h"
#include "model/paths/comp_path.h"
#include "runtime/collections/collections.h"
#include "runtime/core/message_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "tests/model/edit/edit_classes.h"
#include "tests/model/edit/edit_environment.h"

namespace edit_fixture {

int& NoticeCount() {
  static int count = 0;
  return count;
}

ObjRef NewManagerStandIn() { return Instantiate(kClassQlmDocMan, 0); }

}  // namespace edit_fixture

namespace {

intptr_t CountNotice(uint32_t, MessageArgs) {
  ++edit_fixture::NoticeCount();
  return 0;
}

class EditEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    RegisterEditRoadClasses();
    DefineMethod(kClassQlmDocMan, kMsgDMDictChanged, CountNotice);
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  void TearDown() override {
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    ResetDocManagerState();
    app::facts::ResetFactNames();
    ReleaseSharedMissingGlyphList();
    ResetEmUnitScales();
    ShutdownCollections();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EditEnvironment);

}  // namespace
