#include "bridge/library_write_reports.h"

#include "fontlib/formats/library_write.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"

namespace bridge {
namespace {

void RaiseMissing(const char* generator, const char* provider) { PendingService(generator, provider); }

// Called inside a catch-all: rethrows the exception being handled to tell its kind.
bool IsProgramFailure() {
  try {
    throw;
  } catch (const FailureRaised&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void InstallLibraryWriteReports() { fontlib::SetLibraryWriteReports({RaiseMissing, IsProgramFailure}); }

}  // namespace bridge
