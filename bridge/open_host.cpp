#include "bridge/open_host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace bridge {

int32_t OpenFontHost::ChooseFonts(const std::vector<std::string>& names, bool, std::vector<bool>* checked) {
  checked->assign(names.size(), true);
  return 0;
}

MasterChooserAnswer OpenFontHost::ChooseMasters(const MasterChooserRequest& request) {
  MasterChooserAnswer answer;
  answer.ok = true;
  answer.selectAllMasters = true;
  answer.checked.assign(request.masterNames.size(), true);
  return answer;
}

// Commands that do not wait (progress) are run with the next one that does, when the read
// ends, or after this long at the latest: a read of a few milliseconds wakes the calling
// thread only for what needs it, not for each progress step.
constexpr std::chrono::milliseconds kRunInterval{25};

struct ThreadOpenFontHost::Queue {
  struct Command {
    std::function<void()> run;
    bool* done = nullptr;  // set when a waiting poster may go on
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Command> commands;
  int32_t waiting = 0;  // commands queued whose posters wait for them
  bool finished = false;
};

void ThreadOpenFontHost::RunReader(ProgressController&, const std::function<void()>& read) {
  Queue queue;
  queue_ = &queue;
  std::thread worker([&] {
    // The read catches what it raises; anything else still ends the modal loop.
    try {
      read();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.finished = true;
    queue.changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(queue.mutex);
  for (;;) {
    if (queue.commands.empty()) {
      if (queue.finished) break;
      queue.changed.wait_for(lock, kRunInterval, [&] { return queue.finished || queue.waiting > 0; });
      continue;
    }
    Queue::Command command = std::move(queue.commands.front());
    queue.commands.pop_front();
    lock.unlock();
    // A command that fails still lets its poster go on.
    try {
      command.run();
    } catch (...) {
    }
    lock.lock();
    if (command.done) {
      *command.done = true;
      --queue.waiting;
      queue.changed.notify_all();
    }
  }
  lock.unlock();
  worker.join();
  queue_ = nullptr;
}

void ThreadOpenFontHost::Post(std::function<void()> command, bool wait) {
  Queue* queue = queue_;
  if (!queue) {
    // Not inside a read: the caller is the main thread itself.
    command();
    return;
  }
  bool done = false;
  std::unique_lock<std::mutex> lock(queue->mutex);
  queue->commands.push_back({std::move(command), wait ? &done : nullptr});
  if (!wait) return;
  ++queue->waiting;
  queue->changed.notify_all();
  queue->changed.wait(lock, [&] { return done; });
}

namespace {

OpenFontHost* g_installed = nullptr;

}  // namespace

OpenFontHost& GetOpenFontHost() {
  static ThreadOpenFontHost plain;
  return g_installed ? *g_installed : plain;
}

void SetOpenFontHost(OpenFontHost* host) { g_installed = host; }

}  // namespace bridge
