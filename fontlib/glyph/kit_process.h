// The development kit's autohinter runs in a Python program of ours (kit_autohint.py),
// started once per job with an argument vector and spoken to over a socket pair in records
// of a 4-byte big-endian length and the bytes. Every wait has a time limit; a program that
// does not answer in time is ended.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fontlib {

// Where the Python interpreter and our program are; the application sets the program's
// installed place at start-up (the build's copy by default).
void SetKitProgram(std::string python, std::string program);
const std::string& KitPython();
const std::string& KitProgramPath();

enum class KitStatus { kOk, kFailed, kMissing };

class KitProcess {
 public:
  KitProcess() = default;
  KitProcess(const KitProcess&) = delete;
  KitProcess& operator=(const KitProcess&) = delete;
  ~KitProcess();

  // Starts the program; false (with the reason) when it cannot be started.
  bool Start(const std::vector<std::string>& arguments, std::string* error);
  bool Running() const { return pid_ > 0; }
  bool Send(std::span<const uint8_t> record);
  // Sends the records in one write. The program reads while it answers only between records:
  // a caller keeps a batch small enough to fit the socket's buffer.
  bool SendAll(std::span<const std::string_view> records);
  // The next answer: its status byte and the bytes after it. kMissing when the program
  // reports a missing module (named in `payload`); kFailed on a kit failure, a broken
  // record, the end of the program or the time limit (then the program is ended).
  KitStatus Receive(std::vector<uint8_t>* payload, int timeoutMs);
  void Stop();

 private:
  bool SendBytes(const std::vector<uint8_t>& bytes);
  bool ReadExactly(uint8_t* into, size_t n, int timeoutMs);
  int socket_ = -1;
  // Bytes received and not yet taken: answers arrive in one read where they can.
  std::vector<uint8_t> inbox_;
  size_t inboxAt_ = 0;
  int pid_ = -1;
};

}  // namespace fontlib
