// A pull decoder over a BER or DER encoding: the caller looks at the next element with
// `NextHeader`, then enters it, skips it, reads it or copies it. Input is treated as hostile:
// every element length is checked against the bytes its enclosing elements (and, at the
// root, the source) still hold, and nesting is bounded.
#pragma once

#include <cstdint>
#include <vector>

#include "signing/streams.h"

namespace signing {

class ASN1_Oid;

struct UtcTimeRecord {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t zone_hours = 0;
  int32_t zone_minutes = 0;
  int32_t has_seconds = 0;
};

class ASN1_decoder {
 public:
  virtual bool NextHeader(int32_t& tag, int32_t& class_form) = 0;
  virtual void Skip() = 0;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
  virtual int32_t ReadInteger() = 0;
  virtual int32_t ReadBigInteger(uint8_t* buffer, int32_t size) = 0;
  virtual void ReadOid(ASN1_Oid& oid) = 0;
  virtual int32_t ReadOctetString(uint8_t* buffer, int32_t size) = 0;
  virtual int32_t ReadBitString(uint8_t* buffer, int32_t size) = 0;
  virtual int32_t ReadString(uint8_t* buffer, int32_t size) = 0;
  virtual int32_t ReadReserved(uint8_t* buffer, int32_t size) = 0;
  virtual void ReadUtcTime(UtcTimeRecord& time) = 0;
  virtual int32_t CopyElement(OutputStream& out) = 0;

 protected:
  ~ASN1_decoder() = default;
};

class BER_decoder final : public ASN1_decoder {
 public:
  // Levels deeper than this are refused (-5804): no structure we read comes close.
  static constexpr int32_t kMaxDepth = 32;
  // A definite length above this is refused (-5815) where no enclosing element nor the
  // source tells how many bytes are left.
  static constexpr int32_t kMaxOpenEndedLength = 16 * 1024 * 1024;

  explicit BER_decoder(InputStream& source);

  void Reset();

  bool NextHeader(int32_t& tag, int32_t& class_form) override;
  void Skip() override;
  void Enter() override;
  void Leave() override;
  int32_t ReadInteger() override;
  int32_t ReadBigInteger(uint8_t* buffer, int32_t size) override;
  void ReadOid(ASN1_Oid& oid) override;
  int32_t ReadOctetString(uint8_t* buffer, int32_t size) override;
  int32_t ReadBitString(uint8_t* buffer, int32_t size) override;
  int32_t ReadString(uint8_t* buffer, int32_t size) override;
  int32_t ReadReserved(uint8_t* buffer, int32_t size) override { return -1; }
  void ReadUtcTime(UtcTimeRecord& time) override;
  int32_t CopyElement(OutputStream& out) override;

  int32_t Depth() const { return static_cast<int32_t>(levels_.size()); }

 private:
  struct Level {
    int32_t tag;
    int32_t class_form;
    int32_t limit;     // content length; -1 while an indefinite-length element is open
    int32_t consumed;  // content octets read so far
  };

  // The pending element, which must exist (NextHeader answered true).
  void RequirePending();
  void RequireElement(int32_t tag, int32_t class_form);
  // Bytes the top level may still hold, or -1 when nothing bounds it.
  int64_t BytesAvailable() const;
  void ReadContent(uint8_t* buffer, int32_t n);
  void SkipBytes(int32_t n);

  bool pending_ = false;
  int32_t tag_ = 0;
  int32_t class_form_ = 0;
  int32_t length_ = 0;
  int32_t bit_count_ = -1;
  int32_t header_length_ = 0;
  uint8_t header_[32] = {};
  InputStream& source_;
  std::vector<Level> levels_;
};

// Whether the next element has the given tag and class and form; false at the end of the
// element the decoder is in.
bool NextIs(ASN1_decoder& d, int32_t tag, int32_t class_form);
// Throws kErrUnexpectedElement unless the next element has the given tag and class and form.
void ExpectElement(ASN1_decoder& d, int32_t tag, int32_t class_form);
// The whole encoding of the next element, its header included; the decoder moves past it.
std::vector<uint8_t> CopyElementBytes(ASN1_decoder& d);

}  // namespace signing
