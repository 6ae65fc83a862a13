/*
 * Carries a method call from any thread to the thread of the registered window. Post lists the
 * centre under its serial and posts a message with that serial; on arrival RunPostedCommand finds
 * the centre and executes it. One recursive lock covers listing, posting and running, and
 * SetCommandCentreWindow must come before Post for posting to succeed.
 */
#include "ui/framework/work/command_centre.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "ui/framework/windows/main_frame.h"
#include "winapi/user.h"

namespace ui::framework::Utils {

namespace {

// What the system centre keeps: the posted centres by serial, and the re-entrant lock (the
// main thread may post from inside a method it runs).
struct CentreList {
  std::recursive_mutex lock;
  std::map<uint64_t, SystemCommandCentre*> posted;
  std::atomic<uint64_t> nextSerial{1};
  std::atomic<HWND> window{nullptr};
};

CentreList& List() {
  static CentreList list;  // made once, thread-safely, on first use
  return list;
}

}  // namespace

SystemCommandCentre::SystemCommandCentre() : serial_(List().nextSerial.fetch_add(1)) {}

SystemCommandCentre::~SystemCommandCentre() {
  {
    std::lock_guard guard(List().lock);
    List().posted.erase(serial_);
  }
  done_.Set();
}

bool SystemCommandCentre::Post() {
  CentreList& list = List();
  std::lock_guard guard(list.lock);
  // Does nothing for a centre already listed: running does not unlist it, so it may be posted
  // again.
  list.posted.emplace(serial_, this);
  done_.Reset();
  const HWND window = list.window.load();
  if (window != nullptr && PostMessageW(window, kPostedCommandMessage, 0, static_cast<LPARAM>(serial_))) return true;
  done_.Set();
  return false;
}

void SystemCommandCentre::Execute() {
  Invoke();
  done_.Set();
}

bool SystemCommandCentre::Wait(float seconds) { return done_.Wait(WaitMilliseconds(seconds)); }

SystemCommandCentre& GetSystemCommandCentre() {
  static SystemCommandCentre system;
  return system;
}

void SetCommandCentreWindow(HWND window) { List().window.store(window); }
HWND CommandCentreWindow() { return List().window.load(); }

void ExecutePostedCentre(uint64_t serial) {
  CentreList& list = List();
  // Because this is held while the method runs, a Post from another thread blocks until the method
  // ends.
  std::lock_guard guard(list.lock);
  const auto found = list.posted.find(serial);
  if (found != list.posted.end()) found->second->Execute();
}

void RunPostedCommand(LPARAM lParam) { ExecutePostedCentre(static_cast<uint64_t>(lParam)); }

void ResetCommandCentres() {
  CentreList& list = List();
  std::lock_guard guard(list.lock);
  list.posted.clear();
  list.window.store(nullptr);
}

}  // namespace ui::framework::Utils
