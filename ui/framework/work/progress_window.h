// The progress window of long jobs on the main thread: one process-wide modeless dialog with
// a status text, a bar and a Stop button (Ctrl+C). A job opens it, advances its main counter
// (0) and sub counter (1) or sets a fraction of the current step, and closes it. Every
// counter call also handles the window's own messages, so Stop works while the job holds the
// thread: the call then closes the window and raises the user's Cancel (0, 0x10000) inside
// the job. The window appears only once a job has run 90 ticks (1.5 s; a tick is 1/60 s) and
// the bar is set at most every 30 ticks beyond the calls that set it. A job inside another
// saves the outer job's state (PushProgressState) and restores it when done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int16_t kProgressMarqueeMode = 3;
inline constexpr int kProgressDoneSound = 3;
inline constexpr std::size_t kProgressTextUnits = 260;

// Opens the window (dialog `templateId`, hidden until the job lasts) or takes over the open
// one. Raises -108 when the dialog cannot be made.
void ProgressOpen(int16_t templateId, int16_t mode, int32_t mainMaximum, int32_t userValue, int32_t subMaximum,
                  bool showNow, bool reserved);
void ProgressClose();
void ProgressAdvance(int16_t counter, int32_t amount);
void ProgressPump();
void ProgressSetValue(int16_t counter, int32_t value);
// Returns the bar's answer, 0 while no window is open.
LRESULT ProgressSetMax(int16_t counter, int32_t maximum, bool reset);
void ProgressSetFraction(int16_t counter, int32_t numerator, int32_t denominator);
void ProgressSetText(std::string_view utf8);
// The "Localizable" catalogue text of the key.
void ProgressSetTextKey(std::u16string_view key);
// The status text as UTF-8 in at most `size` - 1 bytes.
void ProgressGetText(std::string& out, std::size_t size);
bool ProgressIsOpen();
bool ProgressBarComplete(int16_t counter);
// Saves the whole state when fewer than 4 are saved; answers the depth before.
int16_t PushProgressState();
void PopProgressState();
void ProgressHide();
void ProgressShowAgain();

// The window handle (null while closed) and the user value given to ProgressOpen.
HWND ProgressWindowHandle();
int32_t ProgressUserValue();

// Lets the runtime's progress calls (runtime/io/progress_service.h) drive this window.
void InstallProgressService();

void ResetProgressWindow();

}  // namespace ui::framework
