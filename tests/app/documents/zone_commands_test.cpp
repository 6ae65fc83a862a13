// The hinting parameters commands around their dialog: a cancelled or failed dialog puts the
// font's zones back exactly as they were and redraws nothing else; an accepted one keeps the
// edited zones; without the dialog the command names it.
#include "app/documents/zone_commands.h"

#include <gtest/gtest.h>

#include "app/documents/app_facts.h"
#include "documents_test_env.h"
#include "model/document/document.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

class ZoneCommandsTest : public testing::DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    document = NewDoc(kClassQlmDoc, kNullObject);
    font = TagObject(document, kTagFont);
    const ObjRef zones = NewDict(kClassLODict, 0);
    LODictPutString(zones, 1, "-15 0");
    PutObject(font, kTagYZones, kTagHandOver, zones);
    PostAppFact(Fact::kFont, font);
  }
  void TearDown() override {
    SetHintingParamsDialog({});
    PostAppFact(Fact::kFont, kNullObject);
    SendFree(document);
    DocumentsTest::TearDown();
  }
  std::string Zone() const {
    const char* text = LODictGetCString(TagObject(font, kTagYZones), 1);
    return text != nullptr ? text : "";
  }
  // A dialog that edits the zones in place, then answers or fails.
  static bool Edit(ObjRef font, int outcome) {
    LODictPutString(TagObject(font, kTagYZones), 1, "-20 0");
    if (outcome < 0) Failure(-1, 0);
    return outcome == 1;
  }
  ObjRef document = kNullObject, font = kNullObject;
};

TEST_F(ZoneCommandsTest, CancelAndFailurePutTheZonesBackAndOkKeepsThem) {
  SetHintingParamsDialog([](ObjRef f, ObjRef) { return Edit(f, 0); });
  DoZoneDialog(kNullObject);
  EXPECT_EQ(Zone(), "-15 0") << "Cancel";

  SetHintingParamsDialog([](ObjRef f, ObjRef) { return Edit(f, -1); });
  int16_t code = 0;
  TryWithFrame([] { DoZoneDialog(kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -1) << "the failure is passed on";
  EXPECT_EQ(Zone(), "-15 0") << "a failure";

  SetHintingParamsDialog([](ObjRef f, ObjRef) { return Edit(f, 1); });
  DoZoneDialog(kNullObject);
  EXPECT_EQ(Zone(), "-20 0") << "OK";
}

TEST_F(ZoneCommandsTest, WithoutTheDialogTheCommandNamesIt) {
  int16_t code = 0;
  TryWithFrame([] { DoZoneDialog(kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService);
  EXPECT_EQ(Zone(), "-15 0");
}

}  // namespace
}  // namespace app::documents
