/*
 * Sends one time-stamp request as a blocking HTTP POST through libcurl and gathers the answer in
 * the caller's vector. During the transfer libcurl hands each piece of the body to a callback,
 * which appends it through a Sink on the stack; status and content type are looked at only
 * afterwards. Every false answer leaves the reply empty, so a partial body never reaches the
 * caller.
 */
#include "signing/http_post.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace signing {

namespace {

struct Sink {
  std::vector<uint8_t>* reply;
  size_t cap;
  bool too_big = false;
};

// Any return other than the octets offered makes libcurl fail the transfer. A piece is taken whole
// or not at all: with a cap of 1048576 and 1048000 octets held, a piece of 1000 would make 1049000
// and is refused.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->reply->size() + n > sink->cap) {
    sink->too_big = true;
    return 0;  // aborts the transfer
  }
  sink->reply->insert(sink->reply->end(), data, data + n);
  return n;
}

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool HttpPostTimeStampRequest(const std::string& url, const std::string& body,
                              const HttpPostLimits& limits, std::vector<uint8_t>& reply) {
  InitialiseCurlOnce();
  reply.clear();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;

  char header[105];
  std::snprintf(header, sizeof header, "Content-Length: %d", static_cast<int>(body.size()));
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
  headers = curl_slist_append(headers, header);
  headers = curl_slist_append(headers, "Accept: application/octet-stream");
  // A header name without a value tells libcurl to leave that header out.
  headers = curl_slist_append(headers, "Expect:");

  Sink sink{&reply, static_cast<size_t>(limits.maxReplyBytes)};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Transport");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps only the pointer, so `body` must stay unchanged until the transfer ends. The
  // explicit size lets it hold zero octets.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
  // This can refuse a reply by its announced length; Collect counts what really arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE, static_cast<long>(limits.maxReplyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  bool ok = curl_easy_perform(curl) == CURLE_OK && !sink.too_big;
  long status = 0;
  char* content_type = nullptr;
  if (ok) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &content_type);
    ok = status >= 200 && status < 300 && content_type != nullptr;
  }
  // `content_type` points into the handle's memory and is dead from here on. The header list is
  // freed after the handle that refers to it.
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  if (!ok) reply.clear();
  return ok;
}

}  // namespace signing
