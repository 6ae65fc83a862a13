/*
 * Runs a helper program as a child process and exchanges length-prefixed records with it over one
 * socket, which is the child's standard input and output. Start must succeed before anything can
 * be sent or received. Sending frames the records and writes them out whole; receiving reads a
 * length, then a body, through an inbox that may already hold later answers. Stop closes the
 * socket and reaps the child, and it also runs on destruction, before a restart and when the
 * stream can no longer be followed.
 */
#include "fontlib/glyph/kit_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/writer.h"

extern char** environ;

namespace fontlib {

namespace {

// An answer longer than this is refused as broken.
constexpr uint32_t kMostAnswerBytes = 16u << 20;
// The most bytes taken from the socket in one read.
constexpr size_t kReadChunk = 64 * 1024;

#ifndef QUILL_KIT_PROGRAM
#define QUILL_KIT_PROGRAM "kit_autohint.py"
#endif

std::string& Python() {
  static std::string python = "/usr/bin/python3";
  return python;
}
std::string& Program() {
  static std::string program = QUILL_KIT_PROGRAM;
  return program;
}

}  // namespace

// A program already running is unaffected; the new paths count from the next Start.
void SetKitProgram(std::string python, std::string program) {
  Python() = std::move(python);
  Program() = std::move(program);
}
const std::string& KitPython() {
  return Python();
}
const std::string& KitProgramPath() {
  return Program();
}

KitProcess::~KitProcess() {
  Stop();
}

bool KitProcess::Start(const std::vector<std::string>& arguments, std::string* error) {
  Stop();
  if (access(Python().c_str(), X_OK) != 0) {
    *error = "Python (" + Python() + ") is not installed";
    return false;
  }
  int pair[2];
  // Close-on-exec keeps the child from inheriting the parent's end, which would hide the end of
  // input from it. The copies made by dup2 below do not carry the flag, so they survive as
  // descriptors 0 and 1.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    *error = std::string("no socket pair: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> argv = {Python(), Program()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  // These pointers refer into argv's strings, so argv must stay unchanged until the spawn.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the parent kept this end open, recv would never report that the child had gone.
  close(pair[1]);
  if (rc != 0) {
    close(pair[0]);
    *error = "Python (" + Python() + ") cannot be started: " + std::strerror(rc);
    return false;
  }
  socket_ = pair[0];
  pid_ = pid;
  return true;
}

bool KitProcess::Send(std::span<const uint8_t> record) {
  const std::string_view text(reinterpret_cast<const char*>(record.data()), record.size());
  return SendAll(std::span(&text, 1));
}

bool KitProcess::SendAll(std::span<const std::string_view> records) {
  bytes::Writer w;
  for (const std::string_view record : records) {
    // A record of 300 bytes goes out as 00 00 01 2C and then its bytes.
    w.U32(record.size());
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
  }
  return SendBytes(w.bytes());
}

bool KitProcess::SendBytes(const std::vector<uint8_t>& out) {
  if (socket_ < 0) return false;
  size_t sent = 0;
  while (sent < out.size()) {
    // The flag turns a write to an ended program into an error instead of a SIGPIPE that would
    // kill this process.
    const ssize_t n = send(socket_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool KitProcess::ReadExactly(uint8_t* into, size_t n, int timeoutMs) {
  // Fixed once, so interruptions and partial reads do not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t got = 0;
  while (got < n) {
    if (inboxAt_ < inbox_.size()) {
      const size_t take = std::min(n - got, inbox_.size() - inboxAt_);
      std::memcpy(into + got, inbox_.data() + inboxAt_, take);
      inboxAt_ += take;
      got += take;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{socket_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // What is waiting is taken at once, up to a bound: the answers that follow are often
    // there already.
    inbox_.resize(kReadChunk);
    inboxAt_ = 0;
    const ssize_t r = recv(socket_, inbox_.data(), inbox_.size(), 0);
    if (r < 0 && errno == EINTR) {
      inbox_.clear();
      continue;
    }
    if (r <= 0) {
      // The inbox was enlarged for the read; left so, its filler would pass for received bytes.
      inbox_.clear();
      return false;
    }
    inbox_.resize(static_cast<size_t>(r));
  }
  return true;
}

KitStatus KitProcess::Receive(std::vector<uint8_t>* payload, int timeoutMs) {
  payload->clear();
  if (socket_ < 0) return KitStatus::kFailed;
  uint8_t head[4];
  if (!ReadExactly(head, 4, timeoutMs)) {
    // A partly read record leaves no known place where the next one starts, so the stream is given
    // up.
    Stop();
    return KitStatus::kFailed;
  }
  bytes::Reader r(head, 4);
  const uint32_t length = r.U32();
  // The length counts the status byte, so it is at least 1: a length of 5 gives a payload of 4.
  if (length == 0 || length > kMostAnswerBytes) {
    Stop();
    return KitStatus::kFailed;
  }
  std::vector<uint8_t> body(length);
  if (!ReadExactly(body.data(), length, timeoutMs)) {
    Stop();
    return KitStatus::kFailed;
  }
  payload->assign(body.begin() + 1, body.end());
  if (body[0] == 0) return KitStatus::kOk;
  if (body[0] == 2) {
    Stop();
    return KitStatus::kMissing;
  }
  // The record was read whole, so the program keeps running and can take the next question.
  return KitStatus::kFailed;
}

void KitProcess::Stop() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  inbox_.clear();
  inboxAt_ = 0;
  if (pid_ > 0) {
    // Closing the socket ends a waiting program; one that does not end at once is killed.
    int status = 0;
    // Waits at most about 100 ms, 20 rounds of 5 ms.
    for (int i = 0; i < 20 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(5000);
    // If the loop already reaped the child, this returns -1 and nothing is killed.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
}

}  // namespace fontlib
