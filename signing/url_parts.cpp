#include "signing/url_parts.h"

#include <cstring>

namespace signing {

namespace {

// Longest component collected; longer ones make the URL unusable.
constexpr size_t kMaxComponent = 1023;

}  // namespace

bool UrlParts::Parse(const char* url) {
  path.clear();
  host.clear();
  scheme.clear();
  if (url == nullptr) return false;
  const size_t length = std::strlen(url);
  std::string collected;
  bool scheme_taken = false, in_brackets = false;
  size_t i = 0, path_start = length;
  while (i < length) {
    const char c = url[i];
    // Only the first colon ends a scheme; a later one, before a port, is collected into the host.
    if (c == ':' && !in_brackets && !scheme_taken) {
      scheme = collected;
      collected.clear();
      scheme_taken = true;
      if (url[i + 1] == '/' && url[i + 2] == '/') {
        i += 3;
        continue;
      }
      // A single slash means no host: "file:/x" gives the path "/x".
      if (url[i + 1] == '/') {
        path_start = i + 1;
        break;
      }
      ++i;
      continue;
    }
    if (c == '/' || c == '?') {
      host = collected;
      path_start = i;
      break;
    }
    if (i + 1 == length) {
      collected += c;
      host = collected;
      path_start = length;
      break;
    }
    if (c == '[' && scheme_taken) in_brackets = true;
    if (c == ']') in_brackets = false;
    collected += c;
    if (collected.size() > kMaxComponent) return false;
    ++i;
  }
  if (i >= length && path_start == length) host = collected;
  size_t path_end = path_start;
  while (path_end < length && url[path_end] != '#' && url[path_end] != '?') ++path_end;
  if (path_end == path_start || path_end - path_start > kMaxComponent) return false;
  path.assign(url + path_start, path_end - path_start);
  return true;
}

}  // namespace signing
