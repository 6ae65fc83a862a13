#include "runtime/core/pending_service.h"

#include <cstdio>

#include "runtime/core/failure.h"

namespace {

// Each thread keeps its own: a reader thread's missing service is not the main thread's.
PendingServiceNote& Last() {
  thread_local PendingServiceNote note;
  return note;
}

}  // namespace

void PendingService(std::string_view service, std::string_view provider) {
  std::fprintf(stderr, "not available yet: %.*s (provided by %.*s)\n", int(service.size()),
               service.data(), int(provider.size()), provider.data());
  Last() = {std::string(service), std::string(provider)};
  Failure(kErrPendingService, 0);
}

const PendingServiceNote& LastPendingService() { return Last(); }

void ClearLastPendingService() { Last() = {}; }
