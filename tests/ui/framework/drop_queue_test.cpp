/*
 * Checks how a queue of dropped files is worked off. Drop hands the non-empty paths to the
 * callback in arrival order before it returns, and a Drop made from inside the callback only
 * appends to the work already running. A failure with kErrFileBusy or kErrNone costs just the file
 * that raised it, while the other code tried here empties the queue and reaches the caller. After
 * both outcomes the queue is idle and can be used again.
 */
#include <gtest/gtest.h>

#include "runtime/core/failure.h"
#include "ui/framework/windows/drop_queue.h"

namespace ui::framework::testing {
namespace {

TEST(DropQueue, OpensEveryFileInOrderSkippingBusyAndCancelled) {
  DropQueue queue;
  std::vector<std::string> opened;
  int fronted = 0;
  queue.Drop({"a.qlm", "b.qlm", "", "c.qlm", "d.qlm"},
             [&](const std::string& path) {
               opened.push_back(path);
               EXPECT_FALSE(queue.SingleFileDrop());
               if (path == "b.qlm") Failure(kErrFileBusy, 0);  // already open
               if (path == "c.qlm") Failure(kErrNone, 0);      // the user cancelled
             },
             [&] { ++fronted; });
  EXPECT_EQ(opened, (std::vector<std::string>{"a.qlm", "b.qlm", "c.qlm", "d.qlm"}));
  EXPECT_EQ(fronted, 1);
  EXPECT_EQ(queue.Queued(), 0u);
  EXPECT_FALSE(queue.WorkingOff());
  EXPECT_TRUE(queue.SingleFileDrop());
}

TEST(DropQueue, ADropDuringTheWorkOffIsOpenedByItInArrivalOrder) {
  DropQueue queue;
  std::vector<std::string> opened;
  // A named std::function rather than auto, because the callback passes itself to the nested Drop.
  std::function<void(const std::string&)> open = [&](const std::string& path) {
    opened.push_back(path);
    if (path == "a") {
      EXPECT_TRUE(queue.SingleFileDrop());
      queue.Drop({"x", "y"}, open);  // arrives while "a" is being opened
      EXPECT_EQ(opened.size(), 1u);  // only queued
    }
  };
  queue.Drop({"a"}, open);
  EXPECT_EQ(opened, (std::vector<std::string>{"a", "x", "y"}));
}

TEST(DropQueue, AnyOtherFailureEmptiesTheQueueAndIsRaisedAgain) {
  DropQueue queue;
  std::vector<std::string> opened;
  int16_t raised = 0;
  TryWithFrame(
      [&] {
        queue.Drop({"a", "b", "c"}, [&](const std::string& path) {
          opened.push_back(path);
          if (path == "b") Failure(-39, 7);
        });
      },
      [&](int16_t code, int32_t) { raised = code; });
  EXPECT_EQ(raised, -39);
  EXPECT_EQ(opened, (std::vector<std::string>{"a", "b"}));
  // "c" was still waiting when "b" failed; it is discarded, not kept for the next Drop.
  EXPECT_EQ(queue.Queued(), 0u);
  EXPECT_FALSE(queue.WorkingOff());
  EXPECT_TRUE(queue.SingleFileDrop());

  // The queue works again afterwards.
  queue.Drop({"d"}, [&](const std::string& path) { opened.push_back(path); });
  EXPECT_EQ(opened.back(), "d");
}

}  // namespace
}  // namespace ui::framework::testing
