// Services that another part of the program provides and that is not built yet. Calling one
// writes which service is missing and who will provide it to standard error and raises
// failure kErrPendingService, so that nothing runs on with made-up data. The last service
// named is kept, so that the report of the failure can name it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int16_t kErrPendingService = -4;

void PendingService(std::string_view service, std::string_view provider);

// The service the last PendingService of this thread named and its provider (both empty when
// none was named since the last clear).
struct PendingServiceNote {
  std::string service;
  std::string provider;
};
const PendingServiceNote& LastPendingService();
void ClearLastPendingService();
