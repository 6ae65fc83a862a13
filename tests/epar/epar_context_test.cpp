#include "epar/epar_context.h"

#include <gtest/gtest.h>

#include <string>

#include "epar/font.h"
#include "epar/font_table.h"
#include "tests/support/reset_all_contexts.h"

namespace epar {
namespace {

TEST(EparContextTest, ResetAllContextsGivesAFreshTableFactory) {
  TableFactory::GetEparTableFactory()->enableTable(kEparTag);
  ASSERT_EQ(TableFactory::GetEparTableFactory()->enabledTables().size(), 1u);

  ResetAllContexts();

  EXPECT_TRUE(TableFactory::GetEparTableFactory()->enabledTables().empty());
  // The fresh factory still knows its table classes.
  TableFactory::GetEparTableFactory()->enableTable(kHeadTag);
  EXPECT_EQ(TableFactory::GetEparTableFactory()->enabledTables().size(), 1u);
}

// Each call answers its own text: an earlier answer survives a later call.
TEST(EparContextTest, TagTextsAreOwnedByTheCaller) {
  const std::string epar = tagText(kEparTag);
  const std::string head = tagText(kHeadTag);
  EXPECT_EQ(epar, "\"EPAR\"");
  EXPECT_EQ(head, "\"head\"");
}

}  // namespace
}  // namespace epar
