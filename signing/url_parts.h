// A URL split into scheme, host and path the way the time-stamp exchange needs them.
#pragma once

#include <string>

namespace signing {

struct UrlParts {
  // Answers true when a non-empty path was found; host and scheme are set as far as they
  // were read. A port after the host stays part of the host ("127.0.0.1:8080").
  bool Parse(const char* url);

  std::string path;
  std::string host;
  std::string scheme;
};

}  // namespace signing
