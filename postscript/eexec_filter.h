// The Type 1 font cipher and the eexec filter that applies it to a stream.
//
// Eexec encryption hides the private part of a Type 1 font file, charstring encryption each
// glyph program; both use the same byte cipher with 16-bit arithmetic and differ only in
// their initial key. The filter encrypts what is written through it and decrypts what is
// read through it; its first transfer produces or consumes the lead bytes. A section read
// whose lead bytes are all hexadecimal digit characters is taken as hexadecimal text.
#pragma once

#include <cstdint>

#include "runtime/io/stream.h"

inline constexpr uint16_t kEexecKey = 55665;
inline constexpr uint16_t kCharstringKey = 4330;
inline constexpr uint16_t kType1C1 = 52845;
inline constexpr uint16_t kType1C2 = 22719;

// Encrypt or decrypt `length` bytes in place, leaving the advanced key in `key`.
void Type1Encrypt(uint16_t* key, uint8_t* buffer, int32_t length);
void Type1Decrypt(uint16_t* key, uint8_t* buffer, int32_t length);

class EexecFilter : public Filter {
 public:
  // A filter on `next` with 4 lead bytes and the eexec key.
  explicit EexecFilter(StreamRef next, int lead_count = 4, bool charstring = false);
  std::shared_ptr<Filter> CloneOnto(StreamRef next) const override { return CopyOnto(*this, next); }

  void Initialize(int lead_count, bool charstring);
  void SaveR() { saved_key_ = key_; }
  void RestoreR() { key_ = saved_key_; }
  uint16_t Key() const { return key_; }
  bool Started() const { return started_; }

  bool Read(int32_t& count, void* buffer) override;
  int32_t Write(int32_t& count, const void* data) override;

 private:
  uint16_t saved_key_ = 0;
  uint16_t key_ = kEexecKey;
  bool started_ = false;
  int lead_count_ = 4;
};

// Attaches the messages of the filter's runtime class (New, NewFilter, NewEexecFilter,
// EexecInitialize, EexecSaveR, EexecRestoreR).
void InstallEexecMethods();
