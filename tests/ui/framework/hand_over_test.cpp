#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/hand_over_message.h"
#include "ui/framework/app/instance_channel.h"

namespace ui::framework::testing {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

TEST(HandOverMessage, DecodesOnlyCountedTerminatedTextWithinTheLimit) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    HandOverStatus status;
    std::string text;
  };
  const Case cases[] = {
      {"complete", Bytes({0, 0, 0, 4, 'a', ' ', 'b', 0}), HandOverStatus::kComplete, "a b"},
      {"trailing bytes stay", Bytes({0, 0, 0, 2, 'x', 0, 9, 9}), HandOverStatus::kComplete, "x"},
      {"count cut short", Bytes({0, 0, 0}), HandOverStatus::kIncomplete, ""},
      {"text cut short", Bytes({0, 0, 0, 4, 'a', 'b'}), HandOverStatus::kIncomplete, ""},
      {"zero count", Bytes({0, 0, 0, 0}), HandOverStatus::kRefused, ""},
      {"over the limit", Bytes({0, 1, 0, 1}), HandOverStatus::kRefused, ""},
      {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), HandOverStatus::kRefused, ""},
      {"unterminated", Bytes({0, 0, 0, 3, 'a', 'b', 'c'}), HandOverStatus::kRefused, ""},
      {"zero inside", Bytes({0, 0, 0, 4, 'a', 0, 'b', 0}), HandOverStatus::kRefused, ""},
  };
  for (const Case& c : cases) {
    const HandOverDecoded decoded = DecodeHandOverMessage(c.bytes);
    EXPECT_EQ(decoded.status, c.status) << c.what;
    EXPECT_EQ(decoded.text, c.text) << c.what;
  }
  const std::vector<std::uint8_t> encoded = EncodeHandOverMessage("\"b c.qlm\" d");
  const HandOverDecoded back = DecodeHandOverMessage(encoded);
  EXPECT_EQ(back.status, HandOverStatus::kComplete);
  EXPECT_EQ(back.text, "\"b c.qlm\" d");
  EXPECT_EQ(back.consumed, encoded.size());
  EXPECT_TRUE(EncodeHandOverMessage(std::string(kMaxHandOverBytes, 'a')).empty());
  EXPECT_TRUE(EncodeHandOverMessage(std::string("a\0b", 3)).empty());
}

// The first instance runs in the test; later starts are separate processes (or raw peers).
class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = scratch_.Path("run");
    ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    listener_ = InstanceListener::Listen();
    ASSERT_TRUE(listener_);
  }
  void TearDown() override {
    listener_.reset();
    if (saved_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
  }

  void Poll() {
    listener_->Poll([this](const std::string& text) { delivered.push_back(text); }, [this] { ++raised; });
  }
  // Runs a second start while the first instance keeps polling; its exit status.
  int SecondStart(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{SECOND_START_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::atomic<bool> done{false};
    quill::testing::ProgramResult result;
    std::thread start([&] {
      result = quill::testing::RunProgram(argv);
      done = true;
    });
    while (!done) {
      Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    start.join();
    Poll();
    return result.status;
  }
  // A raw peer: connects, writes the bytes, and reports what the instance answered (-1 when
  // it closed the connection without an answer).
  int RawPeer(const std::vector<std::uint8_t>& bytes, bool closeAfterWriting = false) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, InstanceListener::SocketPath().c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    if (closeAfterWriting) ::shutdown(fd, SHUT_WR);
    Poll();
    std::uint8_t answer = 0;
    const ssize_t n = ::recv(fd, &answer, 1, MSG_DONTWAIT);
    ::close(fd);
    return n == 1 ? answer : -1;
  }

  // Where the instance's socket is.
  static sockaddr_un Address() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, InstanceListener::SocketPath().c_str());
    return address;
  }

  quill::testing::ScratchDir scratch_;
  std::string runtime_;
  std::string saved_;
  std::unique_ptr<InstanceListener> listener_;
  std::vector<std::string> delivered;
  int raised = 0;
};

TEST_F(HandOverTest, SecondStartForwardsItsArgumentsOnceAndEnds) {
  struct stat info;
  ASSERT_EQ(::stat(InstanceListener::SocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  EXPECT_EQ(SecondStart({"a.qlm", "b c.qlm"}), 0);
  EXPECT_EQ(delivered, (std::vector<std::string>{"a.qlm \"b c.qlm\""}));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(listener_->PendingSenders(), 0u);
}

TEST_F(HandOverTest, EmptyCommandLineForwardsNothingButRaisesTheInstance) {
  EXPECT_EQ(SecondStart({}), 0);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(raised, 1);
}

TEST_F(HandOverTest, HostileMessagesAreRefusedAndTheInstanceKeepsServing) {
  EXPECT_EQ(RawPeer(Bytes({0x7F, 0xFF, 0xFF, 0xFF})), -1);                 // oversized
  EXPECT_EQ(RawPeer(Bytes({0, 0, 0, 3, 'a', 'b', 'c'})), -1);              // unterminated
  EXPECT_EQ(RawPeer(Bytes({0, 0, 0, 9, 'a', 'b'}), true), -1);             // cut short
  EXPECT_EQ(RawPeer(Bytes({0, 0, 0, 4, 'a', 0, 'b', 0})), -1);             // stops early
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(listener_->PendingSenders(), 0u);

  EXPECT_EQ(RawPeer(EncodeHandOverMessage("x.qlm")), 1);
  EXPECT_EQ(delivered, (std::vector<std::string>{"x.qlm"}));
  EXPECT_EQ(SecondStart({"y.qlm"}), 0);
  EXPECT_EQ(delivered.back(), "y.qlm");
}

TEST_F(HandOverTest, OnlyOneInstanceListensAndTheClaimIsFreedAtTheEnd) {
  EXPECT_FALSE(InstanceListener::Listen());
  listener_.reset();
  EXPECT_EQ(ForwardToRunningInstance("a", 50), ForwardResult::kNoInstance);
  listener_ = InstanceListener::Listen();
  EXPECT_TRUE(listener_);
}

TEST_F(HandOverTest, StartsThatCannotHandOverGoOnWithTheirOwnDocuments) {
  // Too long for one message: nothing is sent, the start opens its documents itself.
  EXPECT_EQ(SecondStart({std::string(kMaxHandOverBytes, 'a')}), 3);
  EXPECT_TRUE(delivered.empty());

  // The instance does not answer in time (it is hung): the start goes on, and the message it
  // left behind is not opened a second time when the instance comes back.
  const quill::testing::ProgramResult hung = quill::testing::RunProgram({SECOND_START_PROGRAM, "h.qlm"});
  EXPECT_EQ(hung.status, 3);
  Poll();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(listener_->PendingSenders(), 0u);

  EXPECT_EQ(SecondStart({"z.qlm"}), 0);
  EXPECT_EQ(delivered, (std::vector<std::string>{"z.qlm"}));
}

TEST_F(HandOverTest, AFullBacklogEndsTheSendersWaitAtItsTimeOut) {
  // Peers that the instance has not accepted yet fill its backlog.
  std::vector<int> waiting;
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const sockaddr_un address = Address();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      EXPECT_EQ(errno, EAGAIN);
      ::close(fd);
      break;
    }
    waiting.push_back(fd);
  }
  ASSERT_LT(waiting.size(), 64u);
  auto forward = std::async(std::launch::async, [] { return ForwardToRunningInstance("a.qlm", 300); });
  const bool ended = forward.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the sender still waits in connect";
  for (int fd : waiting) ::close(fd);
  Poll();  // lets a sender stuck in connect through, so that the test ends either way
  EXPECT_EQ(forward.get(), ForwardResult::kRefused);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(HandOverTest, ACommandLineDeliveredWhileAnotherIsBeingDeliveredWaitsItsTurn) {
  // Senders that connected and wrote their command lines before the instance polls.
  const auto connect = [](const std::string& text) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address();
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::vector<std::uint8_t> bytes = EncodeHandOverMessage(text);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    return fd;
  };
  const auto answer = [](int fd) {
    std::uint8_t byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    ::close(fd);
    return n == 1 ? int(byte) : -1;
  };
  const int first = connect("a.qlm");
  const int second = connect("b.qlm");
  int third = -1;
  // The first command line's files cannot be read: its alert's modal loop keeps polling while
  // the first sender, answered, goes away and a third start hands over its own file.
  std::vector<int> nestedTaken;
  std::function<void(const std::string&)> deliver = [&](const std::string& text) {
    delivered.push_back(text);
    if (text != "a.qlm") return;
    EXPECT_EQ(answer(first), 1);
    third = connect("c.qlm");
    for (int i = 0; i < 3; ++i) nestedTaken.push_back(listener_->Poll(deliver, [] {}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"a.qlm"})) << "delivered inside another delivery";
  };
  EXPECT_EQ(listener_->Poll(deliver, [] {}), 2);
  EXPECT_EQ(nestedTaken, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(delivered, (std::vector<std::string>{"a.qlm", "b.qlm", "c.qlm"}));
  EXPECT_EQ(answer(second), 1);
  EXPECT_EQ(answer(third), 1);
  Poll();
  EXPECT_EQ(listener_->PendingSenders(), 0u);
  EXPECT_EQ(delivered.size(), 3u);
}

TEST_F(HandOverTest, NothingIsSentThroughAFolderOthersCanUse) {
  for (mode_t mode : {0755, 0770, 0701, 0702}) {
    ASSERT_EQ(::chmod(runtime_.c_str(), mode), 0);
    EXPECT_EQ(ForwardToRunningInstance("secret.qlm", 200), ForwardResult::kUntrusted) << std::oct << mode;
    ASSERT_EQ(::chmod(runtime_.c_str(), 0700), 0);
  }
  if (::getuid() == 0) {
    // A folder of another user, though private to that user.
    ASSERT_EQ(::chown(runtime_.c_str(), 65534, 65534), 0);
    EXPECT_EQ(ForwardToRunningInstance("secret.qlm", 200), ForwardResult::kUntrusted);
    ASSERT_EQ(::chown(runtime_.c_str(), 0, 0), 0);
  }
  Poll();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(ForwardToRunningInstance("", 200), ForwardResult::kForwarded);  // the folder is private again
}

TEST_F(HandOverTest, NothingIsSentToAListenerOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
  listener_.reset();
  // A listener made by another user: the socket's credentials are taken when it listens.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address();
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::setgid(65534) != 0 ||
        ::setuid(65534) != 0 || ::listen(fd, 8) != 0)
      ::_exit(1);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(ForwardToRunningInstance("secret.qlm", 300), ForwardResult::kUntrusted);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ::unlink(InstanceListener::SocketPath().c_str());
}

}  // namespace
}  // namespace ui::framework::testing
