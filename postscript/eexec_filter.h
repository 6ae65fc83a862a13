// The eexec filter: the Type 1 font cipher (sfnt/type1_cipher.h) applied to a stream.
//
// The filter encrypts what is written through it and decrypts what is read through it, from
// the eexec key or the charstring key; its first transfer produces or consumes the lead bytes. A section read
// whose lead bytes are all hexadecimal digit characters is taken as hexadecimal text.
#pragma once

#include <cstdint>

#include "runtime/io/stream.h"
#include "sfnt/type1_cipher.h"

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
  uint16_t key_ = sfnt::kEexecKey;
  bool started_ = false;
  int lead_count_ = 4;
};

// Attaches the messages of the filter's runtime class (New, NewFilter, NewEexecFilter,
// EexecInitialize, EexecSaveR, EexecRestoreR).
void InstallEexecMethods();
