// A time-stamp service on 127.0.0.1 for the tests: a small HTTP/1.0 server thread that
// answers each POST with a PKCS #7 reply signed by OpenSSL, or with one of several faulty
// replies.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "test_bytes.h"

namespace signing_test {

class LoopbackTimeStampServer {
 public:
  enum class Mode {
    kGood,           // a countersignature of the request's signature
    kMimeHeaders,    // the same, preceded by MIME header lines and an empty line
    kTampered,       // a good reply with one octet of its signature changed
    kWrongContent,   // signed, but over other octets than the request's signature
    kNoSigner,       // a SignedData with the certificate and no signer info
    kTwoSigners,     // two signer infos
    kServerError,    // HTTP 500 with a good body
    kNoContentType,  // a good body without a Content-Type header
    kOversized,      // a body beyond the client's cap
    kSlow,           // answers only after the client's time-out
  };

  LoopbackTimeStampServer(std::string certificate_pem, std::string key_pem);
  ~LoopbackTimeStampServer();

  std::string Url() const;
  void SetMode(Mode mode) { mode_ = mode; }
  // Signs further replies with another certificate and key (PEM paths).
  void SetSigner(std::string certificate_pem, std::string key_pem);

  // What the last request carried and what was answered.
  std::string LastHeaders();
  std::string LastBody();
  Bytes LastReplySignerInfo();  // DER of the reply's first signer info

 private:
  void Serve();
  void Handle(int client);
  Bytes MakeReply(const Bytes& content, Mode mode);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<Mode> mode_{Mode::kGood};
  std::mutex lock_;
  std::string certificate_pem_, key_pem_;
  std::string last_headers_, last_body_;
  Bytes last_signer_info_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedLoopbackPort();

}  // namespace signing_test
