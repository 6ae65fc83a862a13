// The program's entry point. Global initialisation runs inside a failure frame; a failure
// there is reported and ends the program. The editor's windows are not built yet, so the
// program initialises what exists and says so.
#include <cstdio>

#include "runtime/collections/collections.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/object.h"

int main(int argc, char** argv) {
  int initialisers_run = 0;
  const bool initialised = TryWithFrame(
      [&] {
        // The class registry is fixed data; each area attaches its methods, then the class
        // initialisers run once, in ascending class order.
        RegisterCollectionClasses();
        initialisers_run = InitClasses();
      },
      [](int16_t code, int32_t extra) {
        if (IsReportableFailure(code)) ReportFailure(code, extra != 0 ? extra : 0xC80001);
      });
  if (!initialised) return 1;
  std::printf(
      "Quillamander: object runtime initialised (%d classes, %d messages, %d class "
      "initialisers run); the editor's windows are not built yet.\n",
      ClassCount(), kMessageCount, initialisers_run);
  for (int i = 1; i < argc; ++i) std::printf("  would open: %s\n", argv[i]);
  ShutdownCollections();
  return 0;
}
