#include "ui/framework/app/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ui/framework/app/hand_over_message.h"
#include "ui/framework/app/private_runtime_folder.h"

namespace ui::framework {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kTaken = 1;
constexpr int kBacklog = 8;

bool SocketAddress(sockaddr_un& address) {
  const std::string path = InstanceListener::SocketPath();
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when the peer of a connected socket runs as this user.
bool PeerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == ::getuid();
}

using Deadline = Clock::time_point;

// Milliseconds left until the deadline, for poll (0 when it has passed).
int MillisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 60'000));
}

// Waits until the socket is ready for `events`, or the deadline passes.
bool WaitReady(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd wait{fd, events, 0};
    const int n = ::poll(&wait, 1, MillisecondsLeft(deadline));
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && (wait.revents & (events | POLLHUP | POLLERR));
  }
}

// Sends everything before the deadline; on a non-blocking socket a full buffer waits.
bool SendAll(int fd, const std::vector<std::uint8_t>& data, Deadline deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLOUT, deadline)) return false;
      continue;
    }
    if (n <= 0) return false;
    sent += std::size_t(n);
  }
  return true;
}

enum class Reached { kConnected, kNobody, kBusy };

// One non-blocking attempt to reach the listener. A listener whose backlog is full makes a
// blocking connect wait until it accepts, so the attempt never blocks: kBusy then, and the
// caller tries again until its own deadline.
Reached Connect(int& fd, Deadline deadline) {
  fd = -1;
  sockaddr_un address;
  if (!SocketAddress(address)) return Reached::kNobody;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return Reached::kNobody;
  int result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  while (result != 0 && errno == EINTR) result = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (result != 0 && errno == EINPROGRESS) {
    int error = 0;
    socklen_t size = sizeof error;
    if (WaitReady(s, POLLOUT, deadline) && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
      result = 0;
    } else {
      errno = error != 0 ? error : ETIMEDOUT;
    }
  }
  if (result != 0) {
    const bool busy = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == ETIMEDOUT;
    ::close(s);
    return busy ? Reached::kBusy : Reached::kNobody;
  }
  fd = s;
  return Reached::kConnected;
}

}  // namespace

std::string InstanceListener::SocketPath() { return PrivateRuntimeFolder() + "/quillamander-instance.sock"; }
std::string InstanceListener::ClaimPath() { return PrivateRuntimeFolder() + "/quillamander-instance.lock"; }

std::unique_ptr<InstanceListener> InstanceListener::Listen() {
  if (!EnsurePrivateRuntimeFolder()) return nullptr;
  sockaddr_un address;
  if (!SocketAddress(address)) return nullptr;
  // The claim is a lock held for the life of the instance; the system lets it go when the
  // process ends, so a crashed instance leaves only a stale socket file behind.
  const int claim = ::open(ClaimPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (claim < 0) return nullptr;
  if (::flock(claim, LOCK_EX | LOCK_NB) != 0) {
    ::close(claim);
    return nullptr;
  }
  ::unlink(address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, kBacklog) != 0) {
    if (fd >= 0) ::close(fd);
    ::close(claim);
    return nullptr;
  }
  return std::unique_ptr<InstanceListener>(new InstanceListener(claim, fd));
}

InstanceListener::~InstanceListener() {
  for (const Peer& peer : peers_) ::close(peer.fd);
  ::close(socket_);
  ::unlink(SocketPath().c_str());
  ::flock(claim_, LOCK_UN);
  ::close(claim_);
}

void InstanceListener::Accept(const std::function<void()>& raise) {
  for (;;) {
    const int fd = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!PeerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    raise();
    peers_.push_back({fd, {}, Clock::now() + std::chrono::milliseconds(kHandOverTimeoutMs)});
  }
}

bool InstanceListener::Serve(Peer& peer) {
  std::uint8_t chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(peer.fd, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Nothing more for now: wait for the rest until the sender's time is up.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Clock::now() >= peer.deadline;
      return true;
    }
    if (n == 0) return true;  // the sender is gone: a visit, or a message cut short
    peer.received.insert(peer.received.end(), chunk, chunk + n);
    const HandOverDecoded message = DecodeHandOverMessage(peer.received);
    if (message.status == HandOverStatus::kRefused) return true;
    if (message.status == HandOverStatus::kComplete) {
      // A sender that gave up waiting goes on with its documents itself: they are opened
      // here only when the sender learns that they were taken.
      if (!SendAll(peer.fd, {kTaken}, Clock::now())) return true;
      taken_.push_back(message.text);
      return true;
    }
  }
}

int InstanceListener::Poll(const std::function<void(const std::string&)>& deliver,
                           const std::function<void()>& raise) {
  Accept(raise);
  const std::size_t before = taken_.size();
  // Nothing in this walk calls out, so the peers cannot change under it.
  std::erase_if(peers_, [this](Peer& peer) {
    if (!Serve(peer)) return false;
    ::close(peer.fd);
    return true;
  });
  const int taken = int(taken_.size() - before);
  if (!delivering_) DeliverQueued(deliver);
  return taken;
}

void InstanceListener::DeliverQueued(const std::function<void(const std::string&)>& deliver) {
  delivering_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{delivering_};
  while (!taken_.empty()) {
    const std::string text = std::move(taken_.front());
    taken_.pop_front();
    deliver(text);
  }
}

ForwardResult ForwardToRunningInstance(std::string_view commandLine, int timeoutMs) {
  const Deadline deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::vector<std::uint8_t> message = EncodeHandOverMessage(commandLine);
  // A command line the format cannot carry stays with this start.
  if (!commandLine.empty() && message.empty()) return ForwardResult::kRefused;
  if (!RuntimeFolderIsPrivate()) return ForwardResult::kUntrusted;
  int fd = -1;
  bool busy = false;
  for (;;) {
    const Reached reached = Connect(fd, deadline);
    if (reached == Reached::kConnected) break;
    busy = busy || reached == Reached::kBusy;
    if (Clock::now() >= deadline) return busy ? ForwardResult::kRefused : ForwardResult::kNoInstance;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The names go only to a listener running as this user.
  if (!PeerIsThisUser(fd)) {
    ::close(fd);
    return ForwardResult::kUntrusted;
  }
  if (commandLine.empty()) {
    ::close(fd);
    return ForwardResult::kForwarded;
  }
  std::uint8_t answer = 0;
  bool taken = false;
  if (SendAll(fd, message, deadline) && WaitReady(fd, POLLIN, deadline) && ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1)
    taken = answer == kTaken;
  ::close(fd);
  return taken ? ForwardResult::kForwarded : ForwardResult::kRefused;
}

bool ClaimInstanceOrHandOver(std::string_view commandLine, std::unique_ptr<InstanceListener>& listener) {
  listener = InstanceListener::Listen();
  if (listener) return true;
  // Only a command line the running instance took ends this start; otherwise it goes on with
  // its own documents rather than lose them.
  return ForwardToRunningInstance(commandLine) != ForwardResult::kForwarded;
}

}  // namespace ui::framework
