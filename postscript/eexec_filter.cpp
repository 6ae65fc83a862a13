// The eexec filter.
#include "postscript/eexec_filter.h"

#include <algorithm>
#include <vector>

#include "bytes/hex_text.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"

namespace {
// Skips the white space between eexec and its section (a line end, which may be CR LF):
// it is not part of the section, whose first byte is never white space. Answers the
// position of the first byte after it.
int32_t SkipWhiteSpace(MStream& stream) {
  for (;;) {
    const int32_t position = stream.GetPosition();
    uint8_t byte = 0;
    int32_t one = 1;
    stream.Read(one, &byte);
    if (one != 1 || (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f')) {
      stream.SetPosition(position);
      return position;
    }
  }
}
}  // namespace

EexecFilter::EexecFilter(StreamRef next, int lead_count, bool charstring)
    : Filter(std::move(next)) {
  Initialize(lead_count, charstring);
}

void EexecFilter::Initialize(int lead_count, bool charstring) {
  key_ = charstring ? sfnt::kCharstringKey : sfnt::kEexecKey;
  started_ = false;
  lead_count_ = std::max(lead_count, 0);
}

bool EexecFilter::Read(int32_t& count, void* buffer) {
  if (!started_) {
    started_ = true;
    // Sniff the lead bytes: when all are hexadecimal digit characters, the section is
    // hexadecimal text and a decoding filter goes between this filter and its stream.
    MStream& below = *Next();
    const int32_t position = SkipWhiteSpace(below);
    int hex_digits = 0;
    for (; hex_digits < lead_count_; ++hex_digits) {
      uint8_t byte = 0;
      int32_t one = 1;
      below.Read(one, &byte);
      if (one != 1 || bytes::HexDigitValue(byte) > 15) break;
    }
    below.SetPosition(position);
    if (lead_count_ > 0 && hex_digits == lead_count_) {
      SetNext(std::make_shared<HexFilter>(Next()));
    }
    // The lead bytes are read and dropped through this filter, which advances the key.
    std::vector<uint8_t> skip(size_t(std::min(lead_count_, 260)));
    for (int left = lead_count_; left > 0;) {
      int32_t n = std::min(left, 260);
      Read(n, skip.data());
      if (n <= 0) break;
      left -= n;
    }
  }
  const bool result = Next()->Read(count, buffer);
  key_ = sfnt::DecryptType1({static_cast<uint8_t*>(buffer), static_cast<size_t>(std::max(count, 0))}, key_);
  return result;
}

int32_t EexecFilter::Write(int32_t& count, const void* data) {
  if (!started_) {
    started_ = true;
    std::vector<uint8_t> lead(size_t(lead_count_), 1);
    int32_t n = lead_count_;
    Write(n, lead.data());
  }
  if (count <= 0) {
    count = 0;
    return 0;
  }
  // The bytes are encrypted in a copy, so the caller's buffer is never touched (the
  // caller's data may be constant).
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data),
                             static_cast<const uint8_t*>(data) + count);
  key_ = sfnt::EncryptType1(bytes, key_);
  Next()->Write(count, bytes.data());
  return count;
}

namespace {

EexecFilter& Impl(ObjRef obj) {
  auto* f = dynamic_cast<EexecFilter*>(StreamOfObject(obj).get());
  if (f == nullptr) Failure(kErrNoMethod, 0);
  return *f;
}

ObjRef NewEexecObject(ClassId cls, ObjRef stream, int lead_count, bool charstring) {
  auto next = std::make_shared<ObjectStream>(stream);
  return NewStreamObject(cls, std::make_shared<EexecFilter>(next, lead_count, charstring));
}

intptr_t NewFilterMethod(uint32_t cls, MessageArgs a) {
  return NewEexecObject(static_cast<ClassId>(cls), a.Obj(0), 4, false);
}
intptr_t NewEexecFilterMethod(uint32_t cls, MessageArgs a) {
  return NewEexecObject(static_cast<ClassId>(cls), a.Obj(0), a.Int(1), a.Bool(2));
}
intptr_t InitializeMethod(uint32_t self, MessageArgs a) {
  Impl(self).Initialize(a.Int(0), a.Bool(1));
  return 0;
}
intptr_t SaveRMethod(uint32_t self, MessageArgs) {
  Impl(self).SaveR();
  return 0;
}
intptr_t RestoreRMethod(uint32_t self, MessageArgs) {
  Impl(self).RestoreR();
  return 0;
}

}  // namespace

void InstallEexecMethods() {
  DefineMethod(kClassEexecFilter, kMsgNewFilter, NewFilterMethod);
  DefineMethod(kClassEexecFilter, kMsgNewEexecFilter, NewEexecFilterMethod);
  DefineMethod(kClassEexecFilter, kMsgEexecInitialize, InitializeMethod);
  DefineMethod(kClassEexecFilter, kMsgEexecSaveR, SaveRMethod);
  DefineMethod(kClassEexecFilter, kMsgEexecRestoreR, RestoreRMethod);
}
