#include "ui/framework/app/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace ui::framework {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kStopSignalCount = kStopSignals.size();
// Written by the watch's own end to wake its thread for the last time; no signal has it.
constexpr unsigned char kEndOfWatch = 0;

// The pipe the handler writes into; -1 while no watch runs. The handler reads only these.
volatile std::sig_atomic_t gWriteEnd = -1;
int gReadEnd = -1;
std::array<struct sigaction, kStopSignalCount> gPrevious{};

extern "C" void NoteStopSignal(int signal) {
  const int saved = errno;
  const int fd = gWriteEnd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request that the watcher will see.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

void CloseBoth() {
  if (gReadEnd >= 0) ::close(gReadEnd);
  if (gWriteEnd >= 0) ::close(gWriteEnd);
  gReadEnd = -1;
  gWriteEnd = -1;
}

}  // namespace

std::unique_ptr<StopSignalWatch> StopSignalWatch::Start(std::function<void(int)> request) {
  if (gReadEnd >= 0) return nullptr;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  // Only the handler's end must never block; the watcher waits on its end.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  gReadEnd = ends[0];
  gWriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (::sigaction(kStopSignals[i], &action, &gPrevious[i]) != 0) {
      for (std::size_t j = 0; j < i; ++j) ::sigaction(kStopSignals[j], &gPrevious[j], nullptr);
      CloseBoth();
      return nullptr;
    }
  }
  std::unique_ptr<StopSignalWatch> watch(new StopSignalWatch);
  watch->request_ = std::move(request);
  watch->watcher_ = std::thread([w = watch.get()] { w->Watch(); });
  return watch;
}

void StopSignalWatch::Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(gReadEnd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || byte == kEndOfWatch) return;
    request_(byte);
  }
}

StopSignalWatch::~StopSignalWatch() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  const unsigned char end = kEndOfWatch;
  // Blocking for this one byte is fine: the watcher keeps the pipe drained.
  const int fd = gWriteEnd;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  [[maybe_unused]] const ssize_t written = ::write(fd, &end, 1);
  if (watcher_.joinable()) watcher_.join();
  CloseBoth();
}

}  // namespace ui::framework
