// Failures: errors in the application layer are raised, not returned.
//
// A function that must clean up or wants to catch pushes a failure frame around its body
// (`TryWithFrame`); `Failure` leaves the innermost frame's body at once and resumes in that
// frame's handler with the 16-bit code and the 32-bit extra value. Frames are C++ exceptions
// underneath, so each thread has its own stack of them. With no frame pushed, `Failure`
// returns to its caller without effect: application code always runs inside at least one
// frame (start-up and every pass of the event loop push one).
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

// Codes shared by many raisers.
inline constexpr int16_t kErrNone = 0;              // abandon silently (Cancel, abort)
inline constexpr int16_t kErrNotEnoughMemory = -108;
inline constexpr int16_t kErrFileBusy = -49;
inline constexpr int32_t kExtraCancel = 0x10000;    // extra value of the user's Cancel

// The extra value that names operation `op` (1 to 8) of the report texts.
constexpr int32_t FailureOperation(int op) { return (1 << 16) | op; }

// What travels from `Failure` to the innermost frame. Only `TryWithFrame` catches it.
struct FailureRaised {
  int16_t code;
  int32_t extra;
};

// One frame of the per-thread stack. Lives in the scope of `TryWithFrame`.
class FailureFrame {
 public:
  FailureFrame();
  ~FailureFrame();
  FailureFrame(const FailureFrame&) = delete;
  FailureFrame& operator=(const FailureFrame&) = delete;

  // Removes the frame at the normal end of its body.
  void Pop();

 private:
  friend void Failure(int16_t code, int32_t extra);
  FailureFrame* link_;
  bool on_stack_ = true;
};

// Raises a failure. Returns only when no frame is pushed on this thread.
void Failure(int16_t code, int32_t extra);

// Raises a failure whose report gives `explanation` below its reason in place of the error
// table's own: what exactly went wrong, when the raiser knows. The explanation stays with the
// failure while it is passed on with the same code, and goes when another code is raised.
void FailWithExplanation(int16_t code, int32_t extra, std::string explanation);

// Raises `code` with extra 0; 8203 and -108 both become -108 (not enough memory).
void FailOSError(int16_t code);

// Number of frames pushed on the calling thread.
int FailureFrameDepth();

// The most recent failure that found a frame. Process-wide, main thread only; callers that
// use it to learn whether an operation failed set it back to 0 themselves.
int16_t LastFailureCode();
int32_t LastFailureExtra();
void SetLastFailure(int16_t code, int32_t extra);

// Runs `body` inside a new frame. When a failure leaves the body, the frame is already gone
// and `handler(code, extra)` runs; a handler re-raises with `Failure(code, extra)` or reports.
// Running out of memory inside the body counts as failure -108. Answers whether the body
// ended normally.
template <class Body, class Handler>
bool TryWithFrame(Body&& body, Handler&& handler) {
  int16_t code = 0;
  int32_t extra = 0;
  {
    FailureFrame frame;
    try {
      std::forward<Body>(body)();
      frame.Pop();
      return true;
    } catch (const FailureRaised& raised) {
      code = raised.code;
      extra = raised.extra;
    } catch (const std::bad_alloc&) {
      code = kErrNotEnoughMemory;
      extra = 0;
      SetLastFailure(code, extra);
    }
  }
  std::forward<Handler>(handler)(code, extra);
  return false;
}

// Runs `body` inside a frame whose handler raises the same failure again after `cleanup`
// ran: the C++ form of "free what the body made, then pass the failure outward".
template <class Body, class Cleanup>
void WithCleanupOnFailure(Body&& body, Cleanup&& cleanup) {
  TryWithFrame(std::forward<Body>(body), [&](int16_t code, int32_t extra) {
    cleanup();
    Failure(code, extra);
  });
}

// Report texts. `ErrorText(code, 0)` is the reason, `ErrorText(code, 1)` the explanation;
// both empty when the code has none. `OperationText` is empty outside 1 to 8.
std::string_view ErrorText(int16_t code, int which);
std::string_view OperationText(int number);

// Whether a caught failure deserves a report: code 0 is the user's Cancel or a plain abort,
// and 8201 is passed on silently; every other code is reported.
constexpr bool IsReportableFailure(int16_t code) { return code != 0 && code != 8201; }

// Shows the error alert for a failure. Never raises.
void ReportFailure(int16_t code, int32_t extra);
// The error alert for a failure met while opening the file `name`, which the sentence names
// after the operation: Could not read the file "Sans.otf", because the file was not found.
// A failure that carries no operation is taken as reading the file. Never raises.
void ReportFileFailure(int16_t code, int32_t extra, std::string_view name);

// Plays the system's warning sound.
void WarningBeep();
