// The command centre: how a worker thread has the main thread run something for it. The
// worker sets a centre's method and posts the centre: window message 0x8001 goes to the
// centre's window (the main frame), whose procedure runs the method on the main thread in
// whatever message loop it is in, then sets the centre's signal. A worker that needs the
// result waits for the signal; progress updates do not wait.
//
// Posted centres are known to the system centre's list by a serial number, which is what the
// message carries: a centre destroyed before its message arrives is no longer listed, and its
// message is ignored.
#pragma once

#include <cstdint>

#include "ui/framework/work/invocation.h"
#include "ui/framework/work/signal.h"
#include "winapi/win_types.h"

namespace ui::framework::Utils {

class SystemCommandCentre {
 public:
  SystemCommandCentre();
  // Leaves the list and sets the signal, so that a thread still waiting wakes.
  virtual ~SystemCommandCentre();
  SystemCommandCentre(const SystemCommandCentre&) = delete;
  SystemCommandCentre& operator=(const SystemCommandCentre&) = delete;

  // Lists the centre, resets its signal and posts message 0x8001 for it. When the message
  // cannot be posted (no centre window) the signal is set again at once, so that a waiting
  // worker is not left hanging, and the answer is false.
  virtual bool Post();
  // Invoke, then set the signal (main thread).
  virtual void Execute();
  // True when the signal is set within the wait (seconds; negative: no limit).
  virtual bool Wait(float seconds);
  virtual void Invoke() {}

  uint64_t Serial() const { return serial_; }

 private:
  uint64_t serial_;
  Signal done_{true};
};

// A centre whose Invoke calls a method (no arguments) of a target, when both are set.
template <class T>
class CommandCentre : public Invocation<T, SystemCommandCentre> {
 public:
  void Invoke() override { this->Call(); }
};

// The system centre: made on first use (from any thread), never posted itself; it holds the
// list of posted centres and the lock that guards it.
SystemCommandCentre& GetSystemCommandCentre();

// The window that receives message 0x8001 (the main frame sets itself when it is made).
void SetCommandCentreWindow(HWND window);
HWND CommandCentreWindow();

// Message 0x8001 on the main thread: runs the posted centre whose serial `lParam` carries,
// when it is still listed; the lock is held while its method runs.
void RunPostedCommand(LPARAM lParam);
void ExecutePostedCentre(uint64_t serial);

// Empties the list of posted centres and forgets the centre window (tests).
void ResetCommandCentres();

}  // namespace ui::framework::Utils
