// The plain host's hand-over between the reader thread and the calling thread: every command
// runs on the calling thread, in the order posted, before RunReader returns; a poster that
// waits goes on only after its command (and every command posted before it) ran.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bridge/open_host.h"

namespace bridge {
namespace {

TEST(ThreadOpenFontHost, CommandsRunInOrderOnTheCallingThreadBeforeTheReadEnds) {
  const std::thread::id caller = std::this_thread::get_id();
  struct Case {
    const char* name;
    int commands;
    int waitEvery;  // every n-th command waits for its run; 0: none waits
  };
  const Case cases[] = {{"none", 0, 0}, {"none waits", 300, 0}, {"some wait", 300, 7}, {"all wait", 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadOpenFontHost host;
    ProgressController controller;
    std::vector<int> ran;  // touched on the calling thread only
    int elsewhere = 0, waitedTooEarly = 0;
    host.RunReader(controller, [&] {
      for (int i = 0; i < c.commands; ++i) {
        const bool wait = c.waitEvery > 0 && i % c.waitEvery == 0;
        host.Post(
            [&, i] {
              elsewhere += std::this_thread::get_id() != caller;
              ran.push_back(i);
            },
            wait);
        // The command and all before it have run once a waiting post returns.
        if (wait && static_cast<int>(ran.size()) != i + 1) ++waitedTooEarly;
      }
    });
    ASSERT_EQ(static_cast<int>(ran.size()), c.commands);
    for (int i = 0; i < c.commands; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(waitedTooEarly, 0);
  }
  // Outside a read a command runs at once, on the poster's thread.
  ThreadOpenFontHost host;
  bool ran = false;
  host.Post([&] { ran = true; }, false);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace bridge
