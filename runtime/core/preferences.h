// The application's preferences as the runtime and the model read them. The application
// shell owns the preference store and installs it with `SetPreferenceStore`; until then
// every read raises failure kErrPendingService.
#pragma once

#include <cstdint>
#include <functional>

inline constexpr int kPrefUndoDepth = 24;       // commands a command stack keeps
inline constexpr int kPrefRememberValues = 12;  // dialogs open with the values last used
inline constexpr int kPrefUserName = 46;        // text: default designer of new fonts
inline constexpr int kPrefLineSpacing = 47;     // record whose 16-bit field is read below

struct PreferenceStore {
  // A number or flag preference.
  std::function<intptr_t(int number)> get;
  // The address of a preference text or record.
  std::function<void*(int number)> get_ptr;
  // The 16-bit line-spacing method of preference 47.
  std::function<int16_t()> get_short47;
};

// Installs the store (an empty store removes it).
void SetPreferenceStore(PreferenceStore store);
// Removes the installed store (test isolation).
void ResetPreferenceStore();

intptr_t GetPref(int number);
void* GetPrefPtr(int number);
int16_t GetPrefShort47();
