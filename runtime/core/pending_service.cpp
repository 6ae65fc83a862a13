#include "runtime/core/pending_service.h"

#include <cstdio>

#include "runtime/core/failure.h"

void PendingService(std::string_view service, std::string_view provider) {
  std::fprintf(stderr, "not available yet: %.*s (provided by %.*s)\n", int(service.size()),
               service.data(), int(provider.size()), provider.data());
  Failure(kErrPendingService, 0);
}
