#include "ui/framework/app/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

bool SendAll(int fd, const std::vector<std::uint8_t>& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += std::size_t(n);
  }
  return true;
}

int Connect() {
  sockaddr_un address;
  if (!SocketAddress(address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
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

bool InstanceListener::Serve(Peer& peer, const std::function<void(const std::string&)>& deliver,
                             int& delivered) {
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
      SendAll(peer.fd, {kTaken});
      ++delivered;
      deliver(message.text);
      return true;
    }
  }
}

int InstanceListener::Poll(const std::function<void(const std::string&)>& deliver,
                           const std::function<void()>& raise) {
  Accept(raise);
  int delivered = 0;
  for (std::size_t i = 0; i < peers_.size();) {
    if (Serve(peers_[i], deliver, delivered)) {
      ::close(peers_[i].fd);
      peers_.erase(peers_.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  return delivered;
}

ForwardResult ForwardToRunningInstance(std::string_view commandLine, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int fd = Connect();
  while (fd < 0) {
    if (Clock::now() >= deadline) return ForwardResult::kNoInstance;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fd = Connect();
  }
  if (commandLine.empty()) {
    ::close(fd);
    return ForwardResult::kForwarded;
  }
  const std::vector<std::uint8_t> message = EncodeHandOverMessage(commandLine);
  std::uint8_t answer = 0;
  bool taken = false;
  if (!message.empty() && SendAll(fd, message)) {
    pollfd wait{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(&wait, 1, int(std::max<long long>(left.count(), 0))) == 1 && ::recv(fd, &answer, 1, 0) == 1)
      taken = answer == kTaken;
  }
  ::close(fd);
  return taken ? ForwardResult::kForwarded : ForwardResult::kRefused;
}

bool ClaimInstanceOrHandOver(std::string_view commandLine, std::unique_ptr<InstanceListener>& listener) {
  listener = InstanceListener::Listen();
  if (listener) return true;
  return ForwardToRunningInstance(commandLine) == ForwardResult::kNoInstance;
}

}  // namespace ui::framework
