#include "runtime/core/failure.h"

#include <string>

#include "runtime/core/alert.h"

namespace {

thread_local FailureFrame* t_top_frame = nullptr;
thread_local int t_frame_depth = 0;

int16_t g_last_code = 0;
int32_t g_last_extra = 0;

// The explanation the raiser gave the failure in flight, and its code.
thread_local int16_t t_explained_code = 0;
thread_local std::string t_explanation;

struct ErrorRow {
  int16_t low;
  int16_t high;
  std::string_view reason;
  std::string_view explanation;
};

constexpr ErrorRow kErrorRows[] = {
#define ERROR_ROW(low, high, reason, explanation) {low, high, reason, explanation},
#include "runtime/core/error_table.inc"
#undef ERROR_ROW
};

constexpr std::string_view kOperationTexts[] = {
    "initialize the program",
    "save the document",
    "read the file",
    "convert the file",
    "revert to the previous version",
    "split the element",
    "create a composite path",
    "create new equivalence class",
};

}  // namespace

FailureFrame::FailureFrame() : link_(t_top_frame) {
  t_top_frame = this;
  ++t_frame_depth;
}

FailureFrame::~FailureFrame() { Pop(); }

void FailureFrame::Pop() {
  if (!on_stack_) return;
  // Frames are lexically nested, so the frame being removed is always the top one.
  t_top_frame = link_;
  --t_frame_depth;
  on_stack_ = false;
}

void Failure(int16_t code, int32_t extra) {
  FailureFrame* top = t_top_frame;
  if (top == nullptr) return;
  if (code != t_explained_code) t_explanation.clear();
  g_last_code = code;
  g_last_extra = extra;
  top->Pop();
  throw FailureRaised{code, extra};
}

void FailWithExplanation(int16_t code, int32_t extra, std::string explanation) {
  t_explained_code = code;
  t_explanation = std::move(explanation);
  Failure(code, extra);
}

void FailOSError(int16_t code) {
  if (code == 8203) code = kErrNotEnoughMemory;
  Failure(code, 0);
}

int FailureFrameDepth() { return t_frame_depth; }

int16_t LastFailureCode() { return g_last_code; }
int32_t LastFailureExtra() { return g_last_extra; }
void SetLastFailure(int16_t code, int32_t extra) {
  g_last_code = code;
  g_last_extra = extra;
}

std::string_view ErrorText(int16_t code, int which) {
  for (const ErrorRow& row : kErrorRows) {
    if (code >= row.low && code <= row.high) return which == 0 ? row.reason : row.explanation;
  }
  return {};
}

std::string_view OperationText(int number) {
  if (number < 1 || number > 8) return {};
  return kOperationTexts[number - 1];
}

// The operation text the extra value names, empty when it names none.
std::string_view OperationOf(int32_t extra) {
  const int16_t operation_half = static_cast<int16_t>(static_cast<uint32_t>(extra) >> 16);
  const int operation = static_cast<int>(static_cast<uint32_t>(extra) & 0xFFFF);
  return operation_half != 0 ? OperationText(operation) : std::string_view{};
}

// The reason of a code as the report sentences take it: they end with their own full stop,
// so a reason's own (a few rows have one) is left out.
// The explanation of a failure being reported: the raiser's own when it gave one.
std::string ExplanationOf(int16_t code) {
  std::string explanation = code == t_explained_code && !t_explanation.empty() ? t_explanation : std::string(ErrorText(code, 1));
  t_explanation.clear();
  return explanation;
}

std::string_view ReasonOf(int16_t code) {
  std::string_view reason = ErrorText(code, 0);
  if (!reason.empty() && reason.back() == '.') reason.remove_suffix(1);
  return reason;
}

void ReportFailure(int16_t code, int32_t extra) {
  const std::string_view operation_text = OperationOf(extra);
  const std::string_view reason = ReasonOf(code);
  const std::string explanation = ExplanationOf(code);
  if (!operation_text.empty()) {
    ShowAlert(kAlertError, {}, "Could not %@, because %@.", explanation,
              {operation_text, reason});
  } else {
    ShowAlert(kAlertError, {}, "Could not complete your request because %@.", explanation,
              {reason});
  }
}

void ReportFileFailure(int16_t code, int32_t extra, std::string_view name) {
  constexpr int kReadTheFile = 3;
  std::string_view operation_text = OperationOf(extra);
  if (operation_text.empty()) operation_text = OperationText(kReadTheFile);
  std::string operation(operation_text);
  operation.append(" \"").append(name).append("\"");
  ShowAlert(kAlertError, {}, "Could not %@, because %@.", ExplanationOf(code), {operation, ReasonOf(code)});
}

void WarningBeep() { PlayWarningSound(); }
