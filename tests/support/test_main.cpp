// The main of every test executable: GoogleTest and GoogleMock, with every area's state reset
// after each test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/reset_all_contexts.h"

namespace {

class ContextReset : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override { ResetAllContexts(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ContextReset);
  return RUN_ALL_TESTS();
}
