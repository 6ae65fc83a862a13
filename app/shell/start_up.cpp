#include "app/shell/start_up.h"

#include "runtime/collections/collections.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/object.h"

namespace app::shell {

namespace {

// The extra value reported for a start-up failure that carried none.
constexpr int32_t kStartUpExtra = 0xC80001;

}  // namespace

StartUpResult InitialiseGlobals() {
  StartUpResult result;
  result.initialised = TryWithFrame(
      [&] {
        // The class registry is fixed data; each area attaches its methods, then the class
        // initialisers run once, in ascending class order.
        RegisterCollectionClasses();
        result.initialisers_run = InitClasses();
      },
      [](int16_t code, int32_t extra) {
        if (IsReportableFailure(code)) ReportFailure(code, extra != 0 ? extra : kStartUpExtra);
      });
  return result;
}

int RunProgram(int argc, char** argv, std::FILE* out) {
  const StartUpResult start = InitialiseGlobals();
  if (!start.initialised) return 1;
  std::fprintf(out,
               "Quillamander: object runtime initialised (%d classes, %d messages, %d class "
               "initialisers run); the editor's windows are not built yet.\n",
               ClassCount(), kMessageCount, start.initialisers_run);
  for (int i = 1; i < argc; ++i) std::fprintf(out, "  would open: %s\n", argv[i]);
  ShutdownCollections();
  return 0;
}

}  // namespace app::shell
