// The HTTP/1.0 POST of a time-stamp request, through libcurl, with time-outs and a cap on
// the reply size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace signing {

struct HttpPostLimits {
  int32_t connectTimeoutMs = 15000;
  int32_t totalTimeoutMs = 60000;
  int32_t maxReplyBytes = 1 << 20;
};

// Posts `body` to `url` (http or https only; no redirects) with the headers a time-stamp
// service expects. True when a successful (2xx) reply with a Content-Type header and a body
// within the cap arrived; the body is then in `reply`.
bool HttpPostTimeStampRequest(const std::string& url, const std::string& body,
                              const HttpPostLimits& limits, std::vector<uint8_t>& reply);

}  // namespace signing
