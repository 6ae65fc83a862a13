/*
 * Runs timers that have no window: the system's callback brings only an identifier, so a static
 * map leads from it back to the object, which counts the period and fires.
 */
#include "ui/framework/work/system_timer.h"

#include <map>

#include "winapi/user.h"

namespace ui::framework::Utils {

namespace {

// The running timers by their window-layer identifier.
std::map<UINT_PTR, SystemTimer*>& Registry() {
  static std::map<UINT_PTR, SystemTimer*> registry;
  return registry;
}

}  // namespace

SystemTimer::~SystemTimer() { Stop(); }

void SystemTimer::SetInterval(float seconds) {
  if (seconds > 0) interval_ = seconds;
}

void SystemTimer::Start(int32_t count) {
  if (id_ != 0) Stop();
  const double ms = static_cast<double>(interval_) * 1000.0;
  const UINT elapse = ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<UINT>(ms);
  const UINT_PTR id = SetTimer(nullptr, 0, elapse, &SystemTimerProc);
  if (id == 0) return;
  id_ = id;
  remaining_ = count;
  Registry()[id] = this;
}

void SystemTimer::Stop() {
  if (id_ == 0 || !KillTimer(nullptr, id_)) return;
  remaining_ = 0;
  Registry().erase(id_);
  id_ = 0;
}

void SystemTimer::Tick() {
  if (remaining_ > 0) --remaining_;
  // Stopping comes before Fire, so a Fire that calls Start again keeps its new timer. A count of 2
  // drops to 1 and fires, then drops to 0, stops and fires.
  if (remaining_ == 0) Stop();
  Fire();
}

void CALLBACK SystemTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // A tick already queued when KillTimer ran can still arrive; the lookup drops it when its timer
  // is no longer registered.
  const auto found = Registry().find(id);
  if (found != Registry().end()) found->second->Tick();
}

bool SystemTimerRegistered(UINT_PTR id) { return Registry().count(id) != 0; }

}  // namespace ui::framework::Utils
