// Shared pieces of the window layer's tests: a headless fixture and a recording window class.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "winapi/headless.h"
#include "winapi/user.h"

namespace winapi_test {

struct Seen {
  std::string window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The name of a message number, from the layer's message table.
std::string MessageName(UINT message);

// A log of the messages the recording class received, with hooks to answer some of them.
class Recorder {
 public:
  static Recorder& Get();
  void Name(HWND hwnd, std::string name) { names_[hwnd] = std::move(name); }
  std::string NameOf(HWND hwnd) const;
  void Clear() { seen_.clear(); }
  void Relabel(const std::string& from, const std::string& to) {
    for (auto& s : seen_) {
      if (s.window == from) s.window = to;
    }
  }
  const std::vector<Seen>& All() const { return seen_; }
  // "window:WM_NAME" for each recorded message of the given set, in order.
  std::vector<std::string> Sequence(const std::vector<UINT>& only) const;
  std::vector<std::string> Sequence() const;
  int Count(const std::string& window, UINT message) const;
  // Handlers run instead of DefWindowProcW for one message of one window.
  std::map<std::pair<HWND, UINT>, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>> handlers;
  // Handlers for any window of the class, by message.
  std::map<UINT, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>> anyWindow;
  void Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Reset();

 private:
  std::map<HWND, std::string> names_;
  std::vector<Seen> seen_;
};

// The procedure of the recording classes "Rec" (with CS_DBLCLKS and two window slots) and
// "RecPlain" (no class style).
LRESULT CALLBACK_RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class WinapiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A window of the recording class, named for the log.
  HWND Make(const std::string& name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, int id = 0,
            DWORD exStyle = 0, const char16_t* cls = u"Rec");
  Recorder& rec() { return Recorder::Get(); }
};

}  // namespace winapi_test
