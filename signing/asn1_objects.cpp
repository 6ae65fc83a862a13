#include "signing/asn1_objects.h"

#include <cstring>

#include "signing/asn1_der.h"
#include "signing/ber_decoder.h"

namespace signing {

namespace {

constexpr size_t kMaxOidPartText = 15;
// OBJECT IDENTIFIER contents longer than this are not object identifiers we could use.
constexpr int32_t kMaxOidContent = 1024;
// Largest content read straight from a stream that cannot tell how much it holds.
constexpr int32_t kMaxStreamContent = 16 * 1024 * 1024;

// Refuses a content length the stream cannot hold before anything is allocated for it.
void CheckContentFits(InputStream& in, int32_t length, int32_t cap) {
  int32_t remaining = in.Remaining();
  if (length > cap || (remaining >= 0 && length > remaining)) throw error(kErrElementTooLong);
}

}  // namespace

// ---- ASN1_Oid ----

bool ASN1_Oid::SetFromText(std::string_view text) {
  arcs_.clear();
  if (text.empty()) return false;
  std::vector<uint32_t> arcs;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    bool last = dot == std::string_view::npos;
    std::string_view part = text.substr(start, last ? std::string_view::npos : dot - start);
    if (!last && part.size() > kMaxOidPartText) return false;
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
    uint64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
      value = (value * 10 + static_cast<uint64_t>(part[i] - '0')) & 0xFFFFFFFFull;
    arcs.push_back(static_cast<uint32_t>(value));
    if (last) break;
    start = dot + 1;
  }
  arcs_ = std::move(arcs);
  return true;
}

bool ASN1_Oid::Equals(std::string_view text) const {
  ASN1_Oid other;
  if (!other.SetFromText(text)) return false;
  return EqualArcs(other);
}

void ASN1_Oid::SetFromContent(const uint8_t* content, int32_t length) {
  if (length < 1) throw error(kErrUnexpectedElement);
  int32_t count = 2;
  for (int32_t i = 1; i < length; ++i)
    if ((content[i] & 0x80) == 0) ++count;
  std::vector<uint32_t> arcs(static_cast<size_t>(count));
  arcs[0] = content[0] / 40;
  arcs[1] = content[0] % 40;
  MemoryStream rest;
  rest.AttachBorrowed(content + 1, length - 1);
  for (int32_t i = 2; i < count; ++i) ReadBase128(rest, arcs[static_cast<size_t>(i)]);
  arcs_ = std::move(arcs);
}

int32_t ASN1_Oid::Encode(OutputStream* out) {
  if (arcs_.size() < 3 || arcs_[0] > 3 || arcs_[1] > 39) throw error(kErrOidEncode);
  const uint8_t first = static_cast<uint8_t>(arcs_[0] * 40 + arcs_[1]);
  int32_t content = 1;
  for (size_t i = 2; i < arcs_.size(); ++i) content += WriteBase128(nullptr, arcs_[i]);
  int32_t total = WriteHeader(out, kTagOid, kUniversalPrimitive, content);
  total += WriteBytes(out, &first, 1);
  for (size_t i = 2; i < arcs_.size(); ++i) total += WriteBase128(out, arcs_[i]);
  return total;
}

int32_t ASN1_Oid::DecodeStream(InputStream& in) {
  int32_t tag, class_form, length;
  int32_t header = ReadHeader(in, tag, class_form, length);
  if (tag != kTagOid || class_form != kUniversalPrimitive || length < 1)
    throw error(kErrUnexpectedElement);
  CheckContentFits(in, length, kMaxOidContent);
  std::vector<uint8_t> content(static_cast<size_t>(length));
  in.Read(content.data(), length);
  SetFromContent(content.data(), length);
  return header + length;
}

// ---- ASN1_RawObject ----

ASN1_RawObject::ASN1_RawObject(const uint8_t* bytes, int32_t n, bool copy)
    : tag_(-1), class_form_(0) {
  if (copy)
    CopyData(bytes, n);
  else
    SetData(bytes, n, true);
}

void ASN1_RawObject::Release() {
  owned_ = std::vector<uint8_t>();
  data_ = nullptr;
  length_ = 0;
  borrowed_ = false;
}

void ASN1_RawObject::SetData(const uint8_t* bytes, int32_t n, bool borrowed) {
  if (!borrowed) {
    CopyData(bytes, n);
    return;
  }
  Release();
  data_ = bytes;
  length_ = n;
  borrowed_ = true;
}

void ASN1_RawObject::SetOwned(std::vector<uint8_t> bytes, int32_t n) {
  Release();
  owned_ = std::move(bytes);
  if (n > static_cast<int32_t>(owned_.size())) n = static_cast<int32_t>(owned_.size());
  data_ = owned_.data();
  length_ = n;
}

void ASN1_RawObject::CopyData(const uint8_t* bytes, int32_t n) {
  std::vector<uint8_t> copy(bytes, bytes + (n > 0 ? n : 0));
  SetOwned(std::move(copy), n);
}

int32_t ASN1_RawObject::EncodeRaw(OutputStream* out) {
  int32_t total = 0;
  if (tag_ != -1) total += WriteHeader(out, tag_, class_form_, length_);
  return total + WriteBytes(out, data_, length_);
}

bool ASN1_RawObject::Decode(ASN1_decoder& decoder) {
  Release();
  SetTag(-1, 0);
  try {
    std::vector<uint8_t> bytes = CopyElementBytes(decoder);
    const auto n = static_cast<int32_t>(bytes.size());
    SetOwned(std::move(bytes), n);
    return true;
  } catch (const error&) {
    return false;
  }
}

// ---- ASN1_Octet ----

int32_t ASN1_Octet::Encode(OutputStream* out) { return WriteOctetString(out, data_, length_); }

int32_t ASN1_Octet::DecodeStream(InputStream& in) {
  int32_t tag, class_form, length;
  int32_t header = ReadHeader(in, tag, class_form, length);
  if (length < 1) {
    Release();
    return header;
  }
  CheckContentFits(in, length, kMaxStreamContent);
  std::vector<uint8_t> content(static_cast<size_t>(length));
  in.Read(content.data(), length);
  SetOwned(std::move(content), length);
  return header + length;
}

// ---- ASN1_Sequence ----

int32_t ASN1_Sequence::Encode(OutputStream* out) {
  int32_t sum = 0;
  for (const auto& child : children_) sum += child->Encode(nullptr);
  int32_t total = 0;
  if (tag_ != -1) total += WriteHeader(out, tag_, class_form_, sum);
  if (out == nullptr) return total + sum;
  for (const auto& child : children_) total += child->Encode(out);
  return total;
}

// ---- ASN1_Null ----

int32_t ASN1_Null::Encode(OutputStream* out) { return WriteNull(out); }

int32_t ASN1_Null::DecodeStream(InputStream& in) { return ReadNull(in); }

}  // namespace signing
