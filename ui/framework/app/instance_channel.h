// One running instance per user. The first start listens on a socket in the user's private
// runtime folder (mode 0700); a later start checks that folder and the listener's user,
// connects there, hands its command line over as one message (hand_over_message.h) and
// exits once the instance says it took it. The listener is polled from the main thread
// and never blocks: it takes only senders running as the same user, refuses a message that
// breaks the format or its size limit, and drops a sender that has not finished in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::framework {

// How long a sender may take to deliver its message.
inline constexpr int kHandOverTimeoutMs = 2000;

class InstanceListener {
 public:
  // Starts listening; null when another instance holds the claim (or the folder is not
  // private, or the socket cannot be made).
  static std::unique_ptr<InstanceListener> Listen();
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Accepts the senders waiting and reads what they sent. A sender's visit raises the
  // program (`raise`); a complete command line goes to `deliver`, and the sender is told it
  // was taken. Returns the number of command lines taken in this call.
  //
  // Delivering may run a modal loop (an alert about the files) that polls again. Command
  // lines are therefore queued while the senders are walked and delivered after the walk, in
  // the order they arrived; a poll made while an earlier one is still delivering only adds to
  // the queue, which that earlier poll works through once its delivery returns.
  int Poll(const std::function<void(const std::string&)>& deliver, const std::function<void()>& raise);
  // Senders accepted and not yet finished.
  std::size_t PendingSenders() const { return peers_.size(); }

  static std::string SocketPath();
  static std::string ClaimPath();

 private:
  struct Peer {
    int fd;
    std::vector<std::uint8_t> received;
    std::chrono::steady_clock::time_point deadline;
  };
  InstanceListener(int claim, int socket) : claim_(claim), socket_(socket) {}
  void Accept(const std::function<void()>& raise);
  // Reads what arrived; true when the sender is finished with (delivered or dropped).
  bool Serve(Peer& peer);
  void DeliverQueued(const std::function<void(const std::string&)>& deliver);

  int claim_;
  int socket_;
  std::vector<Peer> peers_;
  std::deque<std::string> taken_;  // command lines taken and not yet delivered
  bool delivering_ = false;
};

enum class ForwardResult {
  kNoInstance,  // nobody listened within the time-out
  kForwarded,   // the running instance took the command line (or was only raised)
  kRefused,     // it was busy, or reached but did not take the command line, or the command
                // line is too long to send
  kUntrusted,   // the runtime folder is not private or the listener is another user's:
                // nothing was sent
};

// What a second start does: reaches the running instance (retrying while it starts up) and
// hands over the command line; an empty command line only raises the running instance.
ForwardResult ForwardToRunningInstance(std::string_view commandLine, int timeoutMs = kHandOverTimeoutMs);

// The start-up step: the first start keeps the listener and goes on (true); a later start
// hands its command line over and should end (false). A start whose command line was not
// taken (none can be reached, the running one is busy or hung, the line is too long, the
// folder or the listener cannot be trusted) goes on alone with its own documents.
bool ClaimInstanceOrHandOver(std::string_view commandLine, std::unique_ptr<InstanceListener>& listener);

}  // namespace ui::framework
