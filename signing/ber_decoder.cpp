/*
 * Walks a BER encoding forward through an InputStream. NextHeader reads one header and holds it as
 * pending; the other operations fetch it themselves if needed and clear it once the content is
 * consumed. levels_ is the stack of open elements, with the source itself at the bottom, and
 * octets read are charged to the top entry. Leave skips what is unread and charges the whole
 * content to the parent, so Enter and Leave must be paired.
 */
#include "signing/ber_decoder.h"

#include <algorithm>
#include <limits>

#include "signing/asn1_der.h"
#include "signing/asn1_objects.h"

namespace signing {

namespace {

constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max();
constexpr int32_t kSkipChunk = 4096;
constexpr int32_t kCopyChunk = 256;

int32_t ParseTwoDigits(const uint8_t* text, int32_t at, int32_t length) {
  if (at + 2 > length) throw error(kErrUtcTime);
  uint8_t a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') throw error(kErrUtcTime);
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

BER_decoder::BER_decoder(InputStream& source) : source_(source) { Reset(); }

void BER_decoder::Reset() {
  levels_.clear();
  levels_.push_back(Level{-1, 0, source_.Remaining(), 0});
  pending_ = false;
  bit_count_ = -1;
}

// Finds the innermost level with a limit and subtracts what it and the open-ended levels inside it
// have consumed. A level of 100 octets with 10 consumed, holding an indefinite one with 30
// consumed, leaves 60. The inner count must be added here because it reaches the parent only in
// Leave.
int64_t BER_decoder::BytesAvailable() const {
  int64_t open_consumed = 0;
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (it->limit != -1) return int64_t{it->limit} - it->consumed - open_consumed;
    open_consumed += it->consumed;
  }
  // No element bounds the top level: the source may still tell what it holds.
  int32_t remaining = source_.Remaining();
  return remaining >= 0 ? remaining : kUnbounded;
}

bool BER_decoder::NextHeader(int32_t& tag, int32_t& class_form) {
  if (pending_) {
    tag = tag_;
    class_form = class_form_;
    return true;
  }
  if (levels_.empty()) return false;
  Level& top = levels_.back();
  if (top.limit != -1 && top.consumed >= top.limit) return false;

  DupStream dup(source_, header_, sizeof header_);
  int32_t t, cf, length;
  int32_t n = ReadHeader(dup, t, cf, length);
  top.consumed += n;
  header_length_ = n;
  bit_count_ = -1;

  if (top.limit == -1 && t == 0 && cf == 0 && length == 0) {
    // consumed already includes the end octets, so Leave charges them to the parent as well, and
    // further calls answer false through the limit test above.
    top.limit = top.consumed;  // end-of-contents octets close the open level
    return false;
  }
  int64_t available = BytesAvailable();
  if (available < 0) throw error(kErrElementTooLong);
  if (length >= 0) {
    if (available == kUnbounded ? length > kMaxOpenEndedLength : length > available)
      throw error(kErrElementTooLong);
  }
  pending_ = true;
  tag_ = tag = t;
  class_form_ = class_form = cf;
  length_ = length;
  return true;
}

void BER_decoder::RequirePending() {
  int32_t tag, class_form;
  if (!NextHeader(tag, class_form)) throw error(kErrUnexpectedElement);
}

void BER_decoder::RequireElement(int32_t tag, int32_t class_form) {
  RequirePending();
  if (tag_ != tag || class_form_ != class_form) throw error(kErrUnexpectedElement);
}

void BER_decoder::ReadContent(uint8_t* buffer, int32_t n) {
  if (n > BytesAvailable()) throw error(kErrElementTooLong);
  source_.Read(buffer, n);
  levels_.back().consumed += n;
}

void BER_decoder::SkipBytes(int32_t n) {
  uint8_t chunk[kSkipChunk];
  while (n > 0) {
    int32_t step = std::min(n, kSkipChunk);
    source_.Read(chunk, step);
    n -= step;
  }
}

void BER_decoder::Enter() {
  RequirePending();
  // The bottom level counts too, so at most 31 elements can be open at once. This also bounds the
  // recursion of Skip, Leave and CopyElement, which descend through Enter.
  if (Depth() >= kMaxDepth) throw error(kErrUnexpectedElement);
  levels_.push_back(Level{tag_, class_form_, length_, 0});
  pending_ = false;
}

void BER_decoder::Leave() {
  if (levels_.empty()) throw error(kErrUnexpectedElement);
  if (levels_.back().limit == -1) {
    // An open-ended level has no length to skip by: its remaining children are passed over until
    // NextHeader meets the end octets and sets limit, which the parent's count below relies on.
    int32_t tag, class_form;
    while (NextHeader(tag, class_form)) Skip();
  } else {
    Level& top = levels_.back();
    SkipBytes(top.limit - top.consumed);
    top.consumed = top.limit;
  }
  Level closed = levels_.back();
  levels_.pop_back();
  if (!levels_.empty()) levels_.back().consumed += closed.limit;
  pending_ = false;
}

void BER_decoder::Skip() {
  RequirePending();
  if (length_ == -1) {
    Enter();
    Leave();
  } else {
    if (length_ > BytesAvailable()) throw error(kErrElementTooLong);
    SkipBytes(length_);
    levels_.back().consumed += length_;
  }
  pending_ = false;
  bit_count_ = -1;
}

int32_t BER_decoder::ReadInteger() {
  RequireElement(kTagInteger, kUniversalPrimitive);
  if (length_ < 1 || length_ > 4) throw error(kErrIntegerLength);
  uint8_t content[4];
  ReadContent(content, length_);
  // Starting from all ones carries the sign into the missing octets: FF 7F becomes FFFFFF7F, or
  // -129, while 00 80 gives 128.
  uint32_t value = (content[0] & 0x80) ? UINT32_MAX : 0;
  for (int32_t i = 0; i < length_; ++i) value = (value << 8) | content[i];
  pending_ = false;
  return static_cast<int32_t>(value);
}

int32_t BER_decoder::ReadBigInteger(uint8_t* buffer, int32_t size) {
  RequirePending();
  // A null buffer asks for the length: the element stays pending, so a second call can read it.
  // The tag is not checked on this path.
  if (buffer == nullptr) return length_;
  if (tag_ != kTagInteger || class_form_ != kUniversalPrimitive) throw error(kErrUnexpectedElement);
  if (length_ < 1) throw error(kErrIntegerLength);
  if (size < length_) throw error(kErrBufferTooSmall);
  ReadContent(buffer, length_);
  // Least significant octet first, then the sign extension up to `size` octets.
  uint8_t fill = (buffer[0] & 0x80) ? 0xFF : 0x00;
  // The sign has to be taken before this, since reversing moves the sign octet to the end of the
  // content. FF 7F with size 4 becomes 7F FF FF FF, and the answer is still 2.
  std::reverse(buffer, buffer + length_);
  std::fill(buffer + length_, buffer + size, fill);
  pending_ = false;
  return length_;
}

void BER_decoder::ReadOid(ASN1_Oid& oid) {
  RequireElement(kTagOid, kUniversalPrimitive);
  if (length_ < 1) throw error(kErrUnexpectedElement);
  std::vector<uint8_t> content(static_cast<size_t>(length_));
  ReadContent(content.data(), length_);
  pending_ = false;
  oid.SetFromContent(content.data(), length_);
}

// The tag is left unchecked, which lets ReadString share this code; a caller that needs a
// particular tag can test it first with ExpectElement.
int32_t BER_decoder::ReadOctetString(uint8_t* buffer, int32_t size) {
  RequirePending();
  if (length_ < 0) throw error(kErrUnexpectedElement);  // constructed strings are not read
  if (buffer == nullptr) return length_;
  if (size < length_) throw error(kErrBufferTooSmall);
  ReadContent(buffer, length_);
  pending_ = false;
  return length_;
}

int32_t BER_decoder::ReadString(uint8_t* buffer, int32_t size) {
  return ReadOctetString(buffer, size);
}

int32_t BER_decoder::ReadBitString(uint8_t* buffer, int32_t size) {
  RequirePending();
  if (length_ < 0) throw error(kErrUnexpectedElement);
  // A bit_count_ other than -1 means an earlier call with a null buffer has read the leading
  // unused-bits octet, so it must not be read or counted again.
  int32_t unread = bit_count_ == -1 ? length_ : length_ - 1;
  if (unread == 0) throw error(kErrBitString);
  if (bit_count_ == -1) {
    uint8_t unused;
    ReadContent(&unused, 1);
    // Three content octets with 4 unused bits give 8 * 2 - 4 = 12 bits, which need 2 octets of
    // buffer. A lone leading octet that claims unused bits comes out negative and is refused.
    int64_t bits = int64_t{8} * (length_ - 1) - unused;
    if (unused > 7 || bits < 0) throw error(kErrBitString);
    bit_count_ = static_cast<int32_t>(bits);
    unread = length_ - 1;
  }
  if (buffer == nullptr) return bit_count_;
  if (unread == 0) throw error(kErrBitString);
  int32_t octets = static_cast<int32_t>((int64_t{bit_count_} + 7) / 8);
  if (size < octets || size < unread) throw error(kErrBufferTooSmall);
  ReadContent(buffer, unread);
  int32_t bits = bit_count_;
  pending_ = false;
  bit_count_ = -1;
  return bits;
}

void BER_decoder::ReadUtcTime(UtcTimeRecord& time) {
  RequireElement(kTagUtcTime, kUniversalPrimitive);
  // The shortest form, YYMMDDhhmmZ, has 11 characters and the longest, YYMMDDhhmmss+hhmm, has 17.
  // The lower bound also guarantees that text[10] exists below.
  if (length_ < 11 || length_ > 17) throw error(kErrUtcTime);
  uint8_t text[17];
  ReadContent(text, length_);
  pending_ = false;
  const int32_t n = length_;
  // Two-digit years below 50 are in the 2000s, the others in the 1900s.
  int32_t yy = ParseTwoDigits(text, 0, n);
  time.year = yy < 50 ? 2000 + yy : 1900 + yy;
  time.month = ParseTwoDigits(text, 2, n);
  time.day = ParseTwoDigits(text, 4, n);
  time.hour = ParseTwoDigits(text, 6, n);
  time.minute = ParseTwoDigits(text, 8, n);
  int32_t at = 10;
  if (text[at] >= '0' && text[at] <= '9') {
    time.second = ParseTwoDigits(text, at, n);
    time.has_seconds = 1;
    at += 2;
  } else {
    time.second = 0;
    time.has_seconds = 0;
  }
  if (at >= n) throw error(kErrUtcTime);
  uint8_t zone = text[at++];
  if (zone == 'Z') {
    time.zone_hours = 0;
    time.zone_minutes = 0;
  } else if (zone == '+' || zone == '-') {
    int32_t sign = zone == '+' ? 1 : -1;
    // Both parts carry the sign: -0330 gives -3 hours and -30 minutes.
    time.zone_hours = sign * ParseTwoDigits(text, at, n);
    time.zone_minutes = sign * ParseTwoDigits(text, at + 2, n);
  } else {
    throw error(kErrUtcTime);
  }
}

int32_t BER_decoder::CopyElement(OutputStream& out) {
  RequirePending();
  // Must come before Enter and the loop over children, because reading a child's header overwrites
  // header_ and header_length_.
  int32_t written = WriteBytes(&out, header_, header_length_);
  if (length_ >= 0) {
    if (length_ > BytesAvailable()) throw error(kErrElementTooLong);
    uint8_t chunk[kCopyChunk];
    int32_t left = length_;
    while (left > 0) {
      int32_t step = std::min(left, kCopyChunk);
      ReadContent(chunk, step);
      out.Write(chunk, step);
      left -= step;
    }
    written += length_;
  } else {
    Enter();
    int32_t tag, class_form;
    while (NextHeader(tag, class_form)) written += CopyElement(out);
    Leave();
    // NextHeader consumed this level's end octets without copying them, so they are written out
    // here to close the indefinite length.
    static const uint8_t kEndOfContents[2] = {0, 0};
    written += WriteBytes(&out, kEndOfContents, 2);
  }
  pending_ = false;
  return written;
}

// The header stays pending, so several alternatives can be tested one after another before the
// element is read.
bool NextIs(ASN1_decoder& d, int32_t tag, int32_t class_form) {
  int32_t t, cf;
  return d.NextHeader(t, cf) && t == tag && cf == class_form;
}

void ExpectElement(ASN1_decoder& d, int32_t tag, int32_t class_form) {
  if (!NextIs(d, tag, class_form)) throw error(kErrUnexpectedElement);
}

std::vector<uint8_t> CopyElementBytes(ASN1_decoder& d) {
  MemoryStream copy;
  copy.Allocate(MemoryStream::kDefaultGrowth);
  int32_t n = d.CopyElement(copy);
  std::vector<uint8_t> bytes = copy.Detach();
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

}  // namespace signing
