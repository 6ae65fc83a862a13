/*
 * Forwards each preference read to a callback in one process-wide store; an empty callback is
 * reported through PendingService, with zero or null returned if that call comes back.
 */
#include "runtime/core/preferences.h"

#include "runtime/core/pending_service.h"

namespace {

// Built on first use, so static initialisers elsewhere can already reach it.
PreferenceStore& Store() {
  static PreferenceStore store;
  return store;
}

constexpr const char* kProvider = "the application shell's preferences";

}  // namespace

void SetPreferenceStore(PreferenceStore store) { Store() = std::move(store); }
void ResetPreferenceStore() { Store() = PreferenceStore{}; }

intptr_t GetPref(int number) {
  if (!Store().get) {
    PendingService("GetPref", kProvider);
    return 0;
  }
  return Store().get(number);
}

void* GetPrefPtr(int number) {
  if (!Store().get_ptr) {
    PendingService("GetPrefPtr", kProvider);
    return nullptr;
  }
  return Store().get_ptr(number);
}

int16_t GetPrefShort47() {
  if (!Store().get_short47) {
    PendingService("GetPrefShort47", kProvider);
    return 0;
  }
  return Store().get_short47();
}
