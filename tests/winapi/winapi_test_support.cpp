/*
 * Implements the message log and the fixture that the window tests share. The recording procedure
 * writes each message to the one Recorder, then lets a handler or DefWindowProcW answer it. SetUp
 * switches to the headless layer, empties the recorder and registers the recording classes;
 * TearDown clears both again. Make ties a window handle to a readable name, so tests can compare
 * sequences such as "main:WM_CREATE".
 */
#include "winapi_test_support.h"

#include <algorithm>

namespace winapi_test {

std::string MessageName(UINT message) {
  switch (message) {
// Expands the message table into one case per entry, with the message's name as the returned
// string.
#define WIN_MESSAGE(name, number) \
  case number: return #name;
#include "winapi/win_messages.def"
#undef WIN_MESSAGE
    default: return "0x" + std::to_string(message);
  }
}

Recorder& Recorder::Get() {
  static Recorder r;
  return r;
}

std::string Recorder::NameOf(HWND hwnd) const {
  // A null handle gives "null" and an unnamed one "?", the label that Make later replaces.
  auto it = names_.find(hwnd);
  return it == names_.end() ? (hwnd == nullptr ? "null" : "?") : it->second;
}

std::vector<std::string> Recorder::Sequence(const std::vector<UINT>& only) const {
  std::vector<std::string> out;
  for (const auto& s : seen_) {
    if (std::find(only.begin(), only.end(), s.message) != only.end()) out.push_back(s.window + ":" + MessageName(s.message));
  }
  return out;
}

std::vector<std::string> Recorder::Sequence() const {
  std::vector<std::string> out;
  for (const auto& s : seen_) out.push_back(s.window + ":" + MessageName(s.message));
  return out;
}

int Recorder::Count(const std::string& window, UINT message) const {
  return static_cast<int>(std::count_if(seen_.begin(), seen_.end(),
                                        [&](const Seen& s) { return s.window == window && s.message == message; }));
}

void Recorder::Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The name is looked up at the time of recording, so naming a window later does not change
  // entries already logged.
  seen_.push_back(Seen{NameOf(hwnd), message, wParam, lParam});
}

// Handlers often capture a test's locals by reference, so they must not outlive the test.
void Recorder::Reset() {
  names_.clear();
  seen_.clear();
  handlers.clear();
  anyWindow.clear();
}

LRESULT CALLBACK_RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& r = Recorder::Get();
  r.Record(hwnd, message, wParam, lParam);
  // A handler for this window wins over one for any window, and DefWindowProcW answers when
  // neither exists. The message is logged before any of them runs, so messages sent from inside a
  // handler come later in the log.
  auto it = r.handlers.find({hwnd, message});
  if (it != r.handlers.end()) return it->second(hwnd, message, wParam, lParam);
  auto any = r.anyWindow.find(message);
  if (any != r.anyWindow.end()) return any->second(hwnd, message, wParam, lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void WinapiTest::SetUp() {
  winapi::headless::UseHeadless();
  Recorder::Get().Reset();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = CALLBACK_RecordingProc;
  // Gives each window slots at byte offsets 0 and 4, and the class one slot at offset 0.
  wc.cbWndExtra = 8;
  wc.cbClsExtra = 4;
  // A system colour used as a class brush is passed as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = u"Rec";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  wc.style = 0;
  wc.lpszClassName = u"RecPlain";
  ASSERT_NE(RegisterClassExW(&wc), 0);
}

void WinapiTest::TearDown() {
  winapi::headless::Reset();
  Recorder::Get().Reset();
}

HWND WinapiTest::Make(const std::string& name, DWORD style, int x, int y, int w, int h, HWND parent, int id,
                      DWORD exStyle, const char16_t* cls) {
  auto& r = Recorder::Get();
  HWND made = CreateWindowExW(exStyle, cls, u"", style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  r.Name(made, name);
  // Relabel renames every "?" entry in the log, including those of other windows that were created
  // without Make and not cleared since.
  r.Relabel("?", name);  // creation messages arrived before the name was known
  return made;
}

}  // namespace winapi_test
