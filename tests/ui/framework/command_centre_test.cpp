// Worker threads, the command centre and system timers: commands posted by a worker run on
// the main thread in order, a waiting worker goes on only after its command ran, centres keep
// their own signals, destroyed centres are ignored, a worker's failure stays on its own
// thread, and timers count their firings on the window layer's clock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/system_timer.h"
#include "ui/framework/work/worker_thread.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

LRESULT CALLBACK CentreWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPostedCommandMessage) {
    Utils::RunPostedCommand(lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Step {
  int index = 0;
  std::vector<int>* log = nullptr;
  void Run() { log->push_back(index); }
};

class CommandCentreTest : public testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = CentreWindowProc;
    wc.lpszClassName = u"CentreTestWindow";
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, u"CentreTestWindow", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    Utils::SetCommandCentreWindow(window_);
  }
  // Dispatches the main thread's messages until `done` holds.
  template <class Done>
  void PumpUntil(Done done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  HWND window_ = nullptr;
};

TEST_F(CommandCentreTest, WorkerCommandsRunOnTheMainThreadInOrder) {
  constexpr int kCount = 10000;
  std::vector<int> log;
  std::vector<Step> steps(kCount);
  std::vector<std::unique_ptr<Utils::CommandCentre<Step>>> centres;
  for (int i = 0; i < kCount; ++i) {
    steps[static_cast<std::size_t>(i)] = Step{i, &log};
    centres.push_back(std::make_unique<Utils::CommandCentre<Step>>());
    centres.back()->SetTarget(&steps[static_cast<std::size_t>(i)]).SetMethod(&Step::Run);
  }
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    for (auto& c : centres) c->Post();
    centres.back()->Wait(-1);  // the last one ran, so every one before it ran too
    workerDone = true;
  });
  PumpUntil([&] { return log.size() == kCount; });
  worker.join();
  EXPECT_TRUE(workerDone);
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(log[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(std::this_thread::get_id(), mainThread);
}

TEST_F(CommandCentreTest, WaitingWorkerGoesOnOnlyAfterItsCommandRan) {
  std::vector<int> log;
  Step step{7, &log};
  Utils::CommandCentre<Step> centre;
  centre.SetTarget(&step).SetMethod(&Step::Run);
  std::atomic<bool> resumed{false};
  std::optional<std::size_t> seenByWorker;
  std::thread worker([&] {
    centre.Post();
    centre.Wait(-1);
    seenByWorker = log.size();
    resumed = true;
  });
  MSG msg;
  while (!PeekMessageW(&msg, nullptr, kPostedCommandMessage, kPostedCommandMessage, PM_NOREMOVE))
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(resumed);
  PumpUntil([&] { return !log.empty(); });
  worker.join();
  EXPECT_EQ(seenByWorker, 1u);
}

TEST_F(CommandCentreTest, CentresKeepTheirOwnSignalsAndTheirListEntries) {
  std::vector<int> log;
  Step a{1, &log}, b{2, &log}, c{3, &log};
  Utils::CommandCentre<Step> first, second;
  first.SetTarget(&a).SetMethod(&Step::Run);
  second.SetTarget(&b).SetMethod(&Step::Run);
  ASSERT_TRUE(first.Post());
  ASSERT_TRUE(second.Post());
  EXPECT_FALSE(first.Wait(0));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageW(&msg);  // runs the first only
  EXPECT_TRUE(first.Wait(0));
  EXPECT_FALSE(second.Wait(0));
  winapi::headless::RunUntilIdle();
  EXPECT_TRUE(second.Wait(0));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));

  // Posted twice before the main thread ran it: two runs of the method set last. A centre
  // destroyed with its message queued is ignored, and its waiter was woken.
  log.clear();
  first.SetTarget(&c);
  first.Post();
  first.Post();
  auto doomed = std::make_unique<Utils::CommandCentre<Step>>();
  doomed->SetTarget(&a).SetMethod(&Step::Run);
  doomed->Post();
  doomed.reset();
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(log, (std::vector<int>{3, 3}));
}

TEST_F(CommandCentreTest, PostingWithoutACentreWindowDoesNotLeaveAWaiterHanging) {
  Utils::SetCommandCentreWindow(nullptr);
  std::vector<int> log;
  Step step{1, &log};
  Utils::CommandCentre<Step> centre;
  centre.SetTarget(&step).SetMethod(&Step::Run);
  EXPECT_FALSE(centre.Post());
  EXPECT_TRUE(centre.Wait(-1));
  EXPECT_TRUE(log.empty());
}

class FailingJob : public Utils::Thread {
 public:
  ~FailingJob() override { Terminate(); }
  void Run() override {
    std::vector<int> made(100, 1);  // freed by the unwinding
    Failure(-43, 7);
    ranPastFailure = true;
  }
  bool ranPastFailure = false;
};

class BlockedJob : public Utils::Thread {
 public:
  ~BlockedJob() override {
    release.Set();
    Terminate();
  }
  void Run() override { release.Wait(std::nullopt); }
  Utils::Signal release{false};
};

TEST_F(CommandCentreTest, WorkerFailureStaysOnItsOwnFrame) {
  FailingJob job;
  bool mainHandlerRan = false;
  const int depth = FailureFrameDepth();
  TryWithFrame(
      [&] {
        ASSERT_TRUE(job.Start());
        EXPECT_TRUE(job.Wait(-1));
        EXPECT_EQ(FailureFrameDepth(), depth + 1);
      },
      [&](int16_t, int32_t) { mainHandlerRan = true; });
  EXPECT_FALSE(mainHandlerRan);
  EXPECT_FALSE(job.ranPastFailure);
  ASSERT_TRUE(job.RunFailure().has_value());
  EXPECT_EQ(job.RunFailure()->code, -43);
  EXPECT_EQ(job.RunFailure()->extra, 7);
  EXPECT_FALSE(job.IsRunning());
}

TEST_F(CommandCentreTest, ThreadWaitsInMillisecondsOrWithoutLimit) {
  struct Case {
    float seconds;
    std::optional<uint32_t> ms;
  };
  const std::vector<Case> cases = {
      {1.5f, 1500u}, {0.0f, 0u}, {0.0019f, 1u}, {-1.0f, std::nullopt}, {4294967.0f, 4294967000u},
      {4294968.0f, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::WaitMilliseconds(c.seconds), c.ms) << c.seconds;

  BlockedJob job;
  EXPECT_FALSE(job.Wait(0));  // never started
  ASSERT_TRUE(job.Start());
  EXPECT_TRUE(job.IsRunning());
  EXPECT_FALSE(job.Start());  // already running
  EXPECT_FALSE(job.Wait(0.02f));
  job.release.Set();
  EXPECT_TRUE(job.Wait(-1));
  EXPECT_FALSE(job.IsRunning());
  EXPECT_FALSE(job.RunFailure().has_value());
}

struct Counter {
  int fired = 0;
  void Fire() { ++fired; }
};

TEST_F(CommandCentreTest, TimersFireTheirCountOnTheLayersClock) {
  struct Case {
    int32_t count;
    uint32_t runMs;
    int fired;
    bool running;
  };
  const std::vector<Case> cases = {{3, 1000, 3, false}, {0, 1000, 1, false}, {-1, 550, 5, true}, {1, 95, 0, true}};
  for (const Case& c : cases) {
    Counter counter;
    Utils::Timer<Counter> timer;
    timer.SetTarget(&counter).SetMethod(&Counter::Fire);
    timer.SetInterval(0.1f);
    timer.SetInterval(0);
    timer.SetInterval(-2);
    EXPECT_FLOAT_EQ(timer.GetInterval(), 0.1f);
    timer.Start(c.count);
    winapi::headless::RunFor(c.runMs);
    EXPECT_EQ(counter.fired, c.fired) << "count " << c.count;
    EXPECT_EQ(timer.IsRunning(), c.running) << "count " << c.count;
    if (!c.running) {
      EXPECT_EQ(timer.GetRemaining(), 0) << "count " << c.count;
    }
    timer.Stop();
    const int before = counter.fired;
    winapi::headless::RunFor(500);
    EXPECT_EQ(counter.fired, before);
  }
}

}  // namespace
}  // namespace ui::framework
