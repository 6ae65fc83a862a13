// Services that another part of the program provides and that is not built yet. Calling one
// writes which service is missing and who will provide it to standard error and raises
// failure kErrPendingService, so that nothing runs on with made-up data.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int16_t kErrPendingService = -4;

void PendingService(std::string_view service, std::string_view provider);
