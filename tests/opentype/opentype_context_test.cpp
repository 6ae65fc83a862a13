/*
 * Checks that ResetAllContexts clears the library's process-wide state, namely the table factory
 * and the registered encoding service, and that tag texts stay independent of each other.
 */
#include "opentype/opentype_context.h"

#include <gtest/gtest.h>

#include <string>

#include "opentype/encoding_service.h"
#include "opentype/helpers.h"
#include "opentype/table_factory.h"
#include "tests/support/reset_all_contexts.h"

namespace otf {
namespace {

class NoEncodings : public EncodingService {
 public:
  std::int32_t SlotOfIdentifier(std::int32_t) override { return 0; }
  std::int32_t ExtraSlot() override { return 0; }
  std::int32_t RecodeChar(std::int32_t, std::int32_t, std::int32_t) override { return -1; }
};

TEST(OpenTypeContextTest, ResetAllContextsEmptiesTheFactoryAndForgetsTheEncodingService) {
  ASSERT_NE(TableFactory::Instance().CreateTable(MakeTag("head"), false), nullptr);
  NoEncodings service;
  SetEncodingService(&service);

  ResetAllContexts();

  EXPECT_EQ(TableFactory::Instance().GetTable(MakeTag("head"), false), nullptr);
  // SetEncodingService answers the service set before, so null here proves that the reset dropped
  // the pointer to the local object.
  EXPECT_EQ(SetEncodingService(nullptr), nullptr);
}

// Each call answers its own text: an earlier answer survives a later call.
TEST(OpenTypeContextTest, TagTextsAreOwnedByTheCaller) {
  const std::string os2 = TagToText(MakeTag("OS/2"));
  const std::string cff = TagToText(MakeTag("CFF "));
  EXPECT_EQ(os2, "\"OS/2\"");
  EXPECT_EQ(cff, "\"CFF \"");
}

}  // namespace
}  // namespace otf
