// The program's entry point. Global initialisation runs inside a failure frame; a failure
// there is reported and ends the program. The editor's windows are not built yet, so the
// program initialises what exists and says so.
#include <cstdio>

#include "runtime/core/failure.h"

int main(int argc, char** argv) {
  const bool initialised = TryWithFrame(
      [] {
        // Initialisation of the runtime grows here as its parts land.
      },
      [](int16_t code, int32_t extra) {
        ReportFailure(code, extra != 0 ? extra : 0xC80001);
      });
  if (!initialised) return 1;
  std::printf("Quillamander: runtime initialised; the editor's windows are not built yet.\n");
  for (int i = 1; i < argc; ++i) std::printf("  would open: %s\n", argv[i]);
  return 0;
}
