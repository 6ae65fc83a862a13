/*
 * Keeps the print settings that page producers ask for without seeing the job itself. Orientation
 * and page range are set when a job opens and reset when it ends; the recode switch is separate
 * and survives both.
 */
#include "generate/print_job_state.h"

#include "model/document/encodings.h"

namespace generate {
namespace {

// Main thread only, as the print job runs there.
struct PrintJobState {
  bool landscape = false;
  PrintPageRange range;
  bool recode = false;
};
PrintJobState g_state;

constexpr int16_t kPrintEncodingSlot = 1000;

}  // namespace

void SetPrintJobPage(bool landscape, PrintPageRange range) {
  g_state.landscape = landscape;
  g_state.range = range;
}

void ClearPrintJobPage() {
  g_state.landscape = false;
  g_state.range = {};
}

bool PrintIsLandscape() { return g_state.landscape; }
PrintPageRange PrintPageRangeOfJob() { return g_state.range; }

void SetRecodePrintCodes(bool on) { g_state.recode = on; }
bool RecodePrintCodes() { return g_state.recode; }

std::string KeyTextOfPrintCode(int32_t code) {
  // Recoding comes first, so the range test covers its result too: a negative code or one above
  // 255 gives an empty string.
  if (g_state.recode) code = RecodeCharByName(kPrintEncodingSlot, Encodings().roles.windows, code);
  if (code < 0 || code >= 256) return {};
  return std::string(1, static_cast<char>(code));
}

}  // namespace generate
