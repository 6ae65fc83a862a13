/*
 * Runs a small HTTP time-stamp server on the loopback address, whose replies can be spoiled in a
 * chosen way through a Mode. A background thread in Serve takes one client at a time and passes it
 * to Handle, which reads the request, records it, extracts the signature in it, lets MakeReply
 * sign that and sends the result back as Base64. The signer's paths and the recorded request and
 * signer info are shared with the test's thread and guarded by lock_.
 */
#include "loopback_tsa.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "signing/ber_decoder.h"
#include "signing/pkcs7_containers.h"

namespace signing_test {

namespace {

// Binds a socket without calling listen: the server constructor does that itself, and
// ClosedLoopbackPort relies on its absence. The caller owns the returned descriptor.
int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that has hung up
    // into an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

Bytes DecodeBase64Body(const std::string& body) {
  std::string compact;
  for (char c : body)
    if (c != '\r' && c != '\n') compact += c;
  Bytes out(compact.size());
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                          static_cast<int>(compact.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock counts the octets that padding stands for. "TQ==" gives n = 3, and taking off
  // two '=' leaves the single octet 'M'.
  size_t padding = 0;
  for (size_t i = compact.size(); i > 0 && compact[i - 1] == '='; --i) ++padding;
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string EncodeBase64Lines(const Bytes& der) {
  // The extra octet is for the terminating zero that EVP_EncodeBlock writes. Four input octets
  // need 4 * 2 + 1 = 9, and the resize to n = 8 drops the zero again.
  std::string flat(4 * ((der.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()), der.data(),
                          static_cast<int>(der.size()));
  flat.resize(static_cast<size_t>(n));
  std::string lines;
  for (size_t i = 0; i < flat.size(); i += 64) {
    // Breaks go between lines and not after the last: 100 characters become 64, a break and 36.
    if (i) lines += "\r\n";
    lines += flat.substr(i, 64);
  }
  return lines;
}

// The signature octets inside a time-stamp request.
Bytes SignatureOfRequest(const Bytes& der) {
  signing::MemoryStream in;
  in.AttachBorrowed(der.data(), static_cast<int32_t>(der.size()));
  signing::BER_decoder d(in);
  d.Enter();
  signing::ASN1_Oid type;
  d.ReadOid(type);
  // Another request type gives an empty signature, not an error.
  if (type.NotEquals("1.3.6.1.4.1.311.3.2.1")) return {};
  d.Enter();
  d.ReadOid(type);
  d.Enter();
  // The call without a buffer gives the length, which sizes the vector for the second call.
  int32_t n = d.ReadOctetString(nullptr, 0);
  Bytes signature(static_cast<size_t>(n));
  d.ReadOctetString(signature.data(), n);
  return signature;
}

// Frees the OpenSSL object on every way out of MakeReply, early returns included. Do not copy one,
// since both copies would free the same pointer.
template <typename T, void (*Free)(T*)>
struct Owned {
  T* p;
  ~Owned() {
    if (p) Free(p);
  }
};

}  // namespace

LoopbackTimeStampServer::LoopbackTimeStampServer(std::string certificate_pem, std::string key_pem)
    : certificate_pem_(std::move(certificate_pem)), key_pem_(std::move(key_pem)) {
  // The thread starts last, once the port is known and the socket listens, so Serve has a valid
  // descriptor and clients can connect as soon as the constructor returns.
  listener_ = ListenOnLoopback(port_);
  listen(listener_, 8);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackTimeStampServer::~LoopbackTimeStampServer() {
  // The thread is joined before the socket is closed, so Serve cannot poll a descriptor that is
  // closed or already reused.
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::string LoopbackTimeStampServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/timestamp";
}

// Both paths change under one lock, so MakeReply cannot pair a new certificate with an old key.
// The next reply uses them, as the files are read anew each time.
void LoopbackTimeStampServer::SetSigner(std::string certificate_pem, std::string key_pem) {
  std::lock_guard<std::mutex> hold(lock_);
  certificate_pem_ = std::move(certificate_pem);
  key_pem_ = std::move(key_pem);
}

std::string LoopbackTimeStampServer::LastHeaders() {
  std::lock_guard<std::mutex> hold(lock_);
  return last_headers_;
}

std::string LoopbackTimeStampServer::LastBody() {
  std::lock_guard<std::mutex> hold(lock_);
  return last_body_;
}

// Holds the signer info of the last signed reply; kNoSigner returns before it is updated.
Bytes LoopbackTimeStampServer::LastReplySignerInfo() {
  std::lock_guard<std::mutex> hold(lock_);
  return last_signer_info_;
}

void LoopbackTimeStampServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // Waits at most 50 ms, so that stop_ is looked at again even when no client comes.
    if (poll(&p, 1, 50) <= 0) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A silent client makes recv give up after five seconds, so it cannot hold up the join in the
    // destructor for good.
    timeval timeout{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Handle(client);
    close(client);
  }
}

void LoopbackTimeStampServer::Handle(int client) {
  std::string received;
  char chunk[4096];
  size_t header_end;
  while ((header_end = received.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    received.append(chunk, static_cast<size_t>(n));
  }
  // The extra two characters keep the line end of the last header line.
  std::string headers = received.substr(0, header_end + 2);
  size_t length = 0;
  size_t at = headers.find("Content-Length: ");
  // 16 is the length of "Content-Length: ". Without that header length stays 0 and the body is
  // whatever arrived along with the headers.
  if (at != std::string::npos) length = std::stoul(headers.substr(at + 16));
  std::string body = received.substr(header_end + 4);
  while (body.size() < length) {
    ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    body.append(chunk, static_cast<size_t>(n));
  }
  {
    // Recorded before the reply is sent, so a client that has its reply can already read both.
    std::lock_guard<std::mutex> hold(lock_);
    last_headers_ = headers;
    last_body_ = body;
  }
  // Read once, so that the whole reply follows one mode even if it is changed meanwhile.
  const Mode mode = mode_;
  Bytes signature = SignatureOfRequest(DecodeBase64Body(body));
  std::string reply_body;
  if (mode == Mode::kOversized) {
    // 3 << 20 is 3145728 characters, all of them valid Base64.
    reply_body.assign(3 << 20, 'A');
  } else {
    reply_body = EncodeBase64Lines(MakeReply(signature, mode));
    if (mode == Mode::kMimeHeaders)
      reply_body = "Content-Type: application/pkcs7-signature;\r\n name=\"stamp.p7s\"\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n" + reply_body;
  }
  if (mode == Mode::kSlow) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::string response = mode == Mode::kServerError ? "HTTP/1.0 500 Internal Server Error\r\n"
                                                    : "HTTP/1.0 200 OK\r\n";
  if (mode != Mode::kNoContentType) response += "Content-Type: application/octet-stream\r\n";
  response += "Content-Length: " + std::to_string(reply_body.size()) + "\r\n\r\n" + reply_body;
  SendAll(client, response);
}

Bytes LoopbackTimeStampServer::MakeReply(const Bytes& content_in, Mode mode) {
  std::string certificate_pem, key_pem;
  {
    // Released before the signing, because the same non-recursive mutex is locked again further
    // down.
    std::lock_guard<std::mutex> hold(lock_);
    certificate_pem = certificate_pem_;
    key_pem = key_pem_;
  }
  FILE* f = std::fopen(certificate_pem.c_str(), "r");
  Owned<X509, X509_free> certificate{f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr};
  if (f) std::fclose(f);
  f = std::fopen(key_pem.c_str(), "r");
  Owned<EVP_PKEY, EVP_PKEY_free> key{f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr};
  if (f) std::fclose(f);
  if (!certificate.p || !key.p) return {};

  Bytes content = content_in;
  // Flipping one bit before signing gives a valid signature over content that differs from what
  // the client sent.
  if (mode == Mode::kWrongContent && !content.empty()) content[0] ^= 1;

  if (mode == Mode::kNoSigner) {
    unsigned char* der = nullptr;
    int n = i2d_X509(certificate.p, &der);
    signing::PKCS7_SignedData sd;
    sd.contentInfo = std::make_shared<signing::PKCS7_ContentInfo>();
    sd.contentInfo->contentType.SetFromText("1.2.840.113549.1.7.1");
    sd.contentInfo->SetContent(content.data(), static_cast<int32_t>(content.size()), true);
    sd.certificates.push_back(std::make_shared<signing::ASN1_RawObject>(der, n, true));
    OPENSSL_free(der);
    signing::MemoryStream out;
    out.Allocate(16384);
    int32_t total = sd.Encode(&out);
    return Bytes(out.Data(), out.Data() + total);
  }

  const int flags = PKCS7_BINARY | PKCS7_NOSMIMECAP;
  // PKCS7_PARTIAL leaves the structure open, so that signers with a chosen digest can be added;
  // PKCS7_final then does the signing. PKCS7_BINARY keeps the content from being rewritten as
  // text.
  Owned<PKCS7, PKCS7_free> p7{PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags | PKCS7_PARTIAL)};
  PKCS7_sign_add_signer(p7.p, certificate.p, key.p, EVP_sha1(), flags);
  if (mode == Mode::kTwoSigners) PKCS7_sign_add_signer(p7.p, certificate.p, key.p, EVP_sha1(), flags);
  Owned<BIO, BIO_free_all> in{BIO_new_mem_buf(content.data(), static_cast<int>(content.size()))};
  if (PKCS7_final(p7.p, in.p, flags) != 1) return {};

  unsigned char* der = nullptr;
  int n = i2d_PKCS7(p7.p, &der);
  Bytes reply(der, der + n);
  OPENSSL_free(der);
  {
    // With two signers the first is recorded. This comes before the kTampered change, so the
    // record keeps the intact value.
    PKCS7_SIGNER_INFO* si = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7.p), 0);
    unsigned char* si_der = nullptr;
    int si_n = i2d_PKCS7_SIGNER_INFO(si, &si_der);
    std::lock_guard<std::mutex> hold(lock_);
    last_signer_info_.assign(si_der, si_der + si_n);
    OPENSSL_free(si_der);
  }
  if (mode == Mode::kTampered) reply.back() ^= 0x01;  // inside the encrypted digest
  return reply;
}

// Gives a port at which a connection is refused. Nothing reserves the number after the return, so
// use it soon.
int ClosedLoopbackPort() {
  int port = 0;
  int fd = ListenOnLoopback(port);
  close(fd);  // bound but never listening, then released
  return port;
}

}  // namespace signing_test
