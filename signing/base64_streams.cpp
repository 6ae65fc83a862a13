#include "signing/base64_streams.h"

#include "bytes/reader.h"

namespace signing {

uint8_t Base64Value(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return 64;
  return 255;
}

namespace {

bool IsBase64Space(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr int32_t UnitSize(uint8_t) { return 1; }
constexpr int32_t UnitSize(char16_t) { return 2; }

void LoadUnits(uint8_t* out, const uint8_t* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = bytes[i];
}

void LoadUnits(char16_t* out, const uint8_t* data, int32_t count) {
  bytes::Reader in(data, 2 * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(in.U16LE());
}

}  // namespace

template <typename Unit>
void BasicBase64InStream<Unit>::SetSource(InputStream* source) {
  source_ = source;
  group_index_ = 0;
  group_count_ = 0;
  input_index_ = 0;
  input_count_ = 0;
}

template <typename Unit>
void BasicBase64InStream<Unit>::RefillInput() {
  constexpr int32_t unit = UnitSize(Unit{});
  int32_t n = source_ != nullptr ? source_->Remaining() : -1;
  if (n > 0) n /= unit;
  if (n > kInputCapacity) n = kInputCapacity;
  input_count_ = n;
  if (n >= 1) {
    uint8_t bytes[kInputCapacity * unit];
    source_->Read(bytes, n * unit);
    LoadUnits(input_, bytes, n);
  }
  input_index_ = 0;
}

template <typename Unit>
bool BasicBase64InStream<Unit>::ReadQuad(uint8_t symbols[4]) {
  int held = 0;
  while (held < 4) {
    if (input_index_ >= input_count_) {
      RefillInput();
      if (input_count_ < 1) return false;
    }
    uint32_t c = input_[input_index_++];
    if (IsBase64Space(c)) continue;
    uint8_t value = Base64Value(c);
    if (value > 64) return false;
    symbols[held++] = value;
  }
  return true;
}

template <typename Unit>
void BasicBase64InStream<Unit>::DecodeGroup() {
  if (group_count_ == -1) return;
  uint8_t s[4];
  if (group_count_ == 1 || group_count_ == 2 || !ReadQuad(s)) {
    group_count_ = -1;
    return;
  }
  group_index_ = 0;
  group_count_ = 0;
  if (s[0] >= 64 || s[1] >= 64) {
    group_count_ = -1;
    return;
  }
  group_[0] = static_cast<uint8_t>(s[0] * 4 + s[1] / 16);
  group_count_ = 1;
  if (s[2] >= 64) return;
  group_[1] = static_cast<uint8_t>(s[1] * 16 + s[2] / 4);
  group_count_ = 2;
  if (s[3] < 64) {
    group_[2] = static_cast<uint8_t>(s[2] * 64 + s[3]);
    group_count_ = 3;
  }
}

template <typename Unit>
void BasicBase64InStream<Unit>::Read(void* buffer, int32_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t delivered = 0;
  while (delivered < n) {
    if (group_count_ == -1) throw error(kErrReadPastEnd);
    if (group_index_ < group_count_) out[delivered++] = group_[group_index_++];
    if (group_index_ >= group_count_) DecodeGroup();
  }
}

template <typename Unit>
bool BasicBase64InStream<Unit>::AtEnd() {
  if (group_count_ == -1) return true;
  if (group_index_ < group_count_) return false;
  DecodeGroup();
  return group_count_ < 1;
}

template class BasicBase64InStream<uint8_t>;
template class BasicBase64InStream<char16_t>;

}  // namespace signing
