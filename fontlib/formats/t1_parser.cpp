#include "fontlib/formats/t1_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bytes/whole_file.h"

namespace fontlib {

namespace {

constexpr uint8_t kPfbMark = 0x80;
constexpr uint8_t kPfbBinary = 2;
constexpr uint8_t kPfbEnd = 3;

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // any other character counts as the digit 0
}

bool IsDelimiter(char c) { return std::strchr("{}[]()<>/", c) != nullptr && c != 0; }
bool IsSelfDelimiting(char c) { return std::strchr("{}[]()<>", c) != nullptr && c != 0; }
bool EndsToken(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// strtol without its overflow: saturated to 32 bits.
int32_t ToInt32(const char* text, int base) {
  errno = 0;
  long long v = std::strtoll(text, nullptr, base);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// "base#digits": the digits in base 8 or 16 for those bases, else base 10.
bool RadixNumber(const std::string& token, int32_t* out) {
  size_t hash = token.find('#');
  if (hash == std::string::npos || hash == 0) return false;
  int32_t base = ToInt32(token.substr(0, hash).c_str(), 10);
  int radix = base == 8 || base == 16 ? base : 10;
  *out = ToInt32(token.c_str() + hash + 1, radix);
  return true;
}

}  // namespace

T1_PARSER::T1_PARSER(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  in_ = bytes::Reader(bytes_.data(), bytes_.size());
  // PFB input starts with a segment header 0x80 0x01.
  plain = !(bytes_.size() >= 2 && bytes_[0] == kPfbMark && bytes_[1] == 1);
  if (!plain) ReadSegmentHeaders();
}

T1_PARSER T1_PARSER::FromPath(const std::string& filePath) {
  std::vector<uint8_t> bytes;
  bytes::ReadWholeFile(filePath, &bytes);
  T1_PARSER parser(std::move(bytes));
  parser.path = filePath.substr(0, 2047);
  return parser;
}

// Headers at the current position (the first before any data byte; then each one where the
// previous segment ends). Header bytes are never data. A binary segment switches
// decryption on: its first byte is the first encrypted byte.
void T1_PARSER::ReadSegmentHeaders() {
  while (!noMoreData_ && in_.pos() == nextSegment) {
    if (in_.remaining() < 6 || in_.Here()[0] != kPfbMark || in_.Here()[1] == kPfbEnd) {
      noMoreData_ = true;
      return;
    }
    in_.U8();
    uint8_t type = in_.U8();
    uint32_t length = in_.U32LE();
    binarySegment = type == kPfbBinary;
    nextSegment = in_.pos() + uint64_t{length};
    if (binarySegment) decrypting = 1;
  }
}

uint8_t T1_PARSER::RawByte() {
  if (ended_ || noMoreData_ || in_.remaining() == 0) {
    ended_ = true;
    return 0;
  }
  uint8_t b = in_.U8();
  if (!plain) ReadSegmentHeaders();
  return b;
}

uint8_t T1_PARSER::ReadByte() {
  if (ended_ || noMoreData_ || in_.remaining() == 0) {
    ended_ = true;
    return 0;
  }
  // Once per 1,024 bytes of input (hexadecimal text moves on by two or more a byte, so the
  // block is compared rather than the position).
  if (progress && (in_.pos() / 1024 != progressBlock_ || in_.pos() == 0)) {
    progressBlock_ = in_.pos() / 1024;
    if (progress(1, static_cast<intptr_t>(in_.pos())) != 0 && error == 0) error = kT1Cancelled;
  }
  // Whether this byte is encrypted is decided before it is read: the header of a binary
  // segment read after it switches decryption on for the next byte only.
  const bool encrypted = decrypting != 0;
  uint8_t b;
  if (encrypted && hexMode) {
    int digits = 0, value = 0;
    while (digits < 2) {
      uint8_t c = RawByte();
      if (ended_) return 0;
      if (c <= 0x20) continue;
      if (c & 0x80) {
        if (error == 0) error = kT1HexHighBit;
        return 0;
      }
      value = value * 16 + HexDigit(c);
      ++digits;
    }
    b = static_cast<uint8_t>(value);
  } else {
    b = RawByte();
  }
  if (encrypted) b = sfnt::DecryptType1Byte(b, eexecR);
  return b;
}

size_t T1_PARSER::PlainRun(size_t wanted) const {
  if (ended_ || noMoreData_ || error != 0 || (decrypting != 0 && hexMode != 0)) return 0;
  const uint64_t pos = in_.pos();
  if (progress && (pos / 1024 != progressBlock_ || pos == 0)) return 0;
  uint64_t run = in_.remaining();
  // The byte that ends a segment reads the next one's header.
  if (!plain && nextSegment > pos) run = std::min<uint64_t>(run, nextSegment - pos - 1);
  // The first byte of the next 1,024 reports progress.
  if (progress) run = std::min<uint64_t>(run, 1024 - pos % 1024);
  return static_cast<size_t>(std::min<uint64_t>(run, wanted));
}

bool T1_PARSER::ReadBlock(uint8_t* out, size_t n) {
  // Charstrings and subroutines are read here: runs of bytes that need nothing but copying (and
  // decrypting) are taken at once, the others byte by byte.
  for (size_t i = 0; i < n;) {
    if (const size_t run = PlainRun(n - i); run > 0) {
      in_.Bytes(out + i, run);
      if (decrypting != 0) eexecR = sfnt::DecryptType1({out + i, run}, eexecR);
      i += run;
      continue;
    }
    out[i++] = ReadByte();
    if (ended_ || error != 0) return false;
  }
  return true;
}

void T1_PARSER::PushBack(char delimiter) {
  hasPushback_ = 1;
  pushback_ = delimiter;
}

bool T1_PARSER::GetToken(std::string* out) {
  out->clear();
  if (error != 0) return false;
  char c = 0;
  if (hasPushback_) {
    hasPushback_ = 0;
    c = pushback_;
    if (c != '/') {
      out->assign(1, c);
      return true;
    }
  } else {
    // Blanks: everything below '!' and every byte with bit 7 set.
    for (;;) {
      uint8_t b = ReadByte();
      if (ended_ || error != 0) return false;
      if (b >= '!' && b < 0x80) {
        c = static_cast<char>(b);
        break;
      }
    }
    if (IsSelfDelimiting(c)) {
      out->assign(1, c);
      return true;
    }
  }
  out->push_back(c);
  bool comment = c == '%';
  for (;;) {
    uint8_t b = ReadByte();
    if (ended_ || error != 0) break;
    char d = static_cast<char>(b);
    if (comment) {
      if (d == '\r' || d == '\n') break;
    } else {
      if (EndsToken(d)) break;
      if (IsDelimiter(d)) {
        PushBack(d);
        break;
      }
    }
    if (out->size() < kTokenRoom - 1) out->push_back(d);
  }
  return true;
}

bool T1_PARSER::SkipTo(std::string_view word) {
  std::string token;
  int32_t level = 0;
  while (GetToken(&token)) {
    if (token[0] == '{') ++level;
    if (token[0] == '}') --level;
    if (level == 0 && token == word) break;
  }
  return Good();
}

void T1_PARSER::SkipToDef() {
  std::string token;
  int32_t level = 0;
  while (GetToken(&token)) {
    if (token[0] == '{') ++level;
    if (token[0] == '}') --level;
    if (level == 0 && EqualNoCase(token, "def")) return;
    if (EqualNoCase(token, ndName)) return;
  }
}

bool T1_PARSER::SkipArray() {
  std::string token;
  if (!GetToken(&token) || token != "[") return false;
  int32_t brackets = 1, braces = 0;
  while (brackets > 0 || braces > 0) {
    if (!GetToken(&token)) return false;
    if (token[0] == '[') ++brackets;
    if (token[0] == ']') --brackets;
    if (token[0] == '{') ++braces;
    if (token[0] == '}') --braces;
  }
  GetToken(&token);  // the defining operator
  return Good();
}

int32_t T1_PARSER::ReadInt() {
  std::string token;
  if (!GetToken(&token)) return 0;
  int32_t value = 0;
  if (RadixNumber(token, &value)) return value;
  return ToInt32(token.c_str(), 10);
}

double T1_PARSER::ReadReal() {
  std::string token;
  if (!GetToken(&token)) return 0.0;
  return std::strtod(token.c_str(), nullptr);
}

int32_t T1_PARSER::ReadBool() {
  std::string token;
  GetToken(&token);
  if (EqualNoCase(token, "true")) return 1;
  if (!EqualNoCase(token, "false") && error == 0) error = kT1BadBoolean;
  return 0;
}

bool T1_PARSER::ReadString(std::string* out, size_t room) {
  out->clear();
  std::string token;
  do {
    if (!GetToken(&token)) return false;
  } while (token[0] != '(');
  int32_t depth = 1;
  for (;;) {
    uint8_t c = ReadByte();
    if (ended_ || error != 0) break;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
    if (c == '\\') {
      c = ReadByte();
      if (ended_) break;
      switch (c) {
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        default:
          if (c >= '0' && c <= '7') {
            int value = c - '0';
            int digits = 1;
            while (digits < 3) {
              uint8_t d = ReadByte();
              if (ended_) break;
              if (d < '0' || d > '7') {
                c = d;  // an escape cut short yields the character that cut it
                value = -1;
                break;
              }
              value = value * 8 + (d - '0');
              ++digits;
            }
            if (value >= 0) c = static_cast<uint8_t>(value);
          }
      }
    }
    if (out->size() + 1 < room && out->size() < kTextRoom - 1) out->push_back(static_cast<char>(c));
  }
  return true;
}

template <typename T, typename Convert>
bool T1_PARSER::ReadArray(std::vector<T>* out, ArrayShape* shape, size_t room, Convert convert) {
  out->clear();
  *shape = ArrayShape();
  std::string token;
  if (!GetToken(&token) || (token[0] != '[' && token[0] != '{')) return false;
  // Numbers read directly in each open level; deeper levels than the shape holds share
  // its last entry.
  std::vector<uint16_t> direct(1, 0);
  auto slot = [](size_t level) { return level < 16 ? level : 15; };
  while (!direct.empty()) {
    if (!GetToken(&token)) break;
    char c = token[0];
    if (c == '[' || c == '{') {
      uint16_t& enclosing = shape->counts[slot(direct.size() - 1)];
      enclosing = static_cast<uint16_t>(std::min<int>(enclosing + 1, UINT16_MAX));
      direct.push_back(0);
    } else if (c == ']' || c == '}') {
      uint16_t& closing = shape->counts[slot(direct.size() - 1)];
      closing = std::max(closing, direct.back());
      direct.pop_back();
    } else {
      if (direct.back() < UINT16_MAX) ++direct.back();
      if (out->size() < room) out->push_back(convert(token));
    }
  }
  return Good();
}

bool T1_PARSER::ReadIntArray(std::vector<int32_t>* out, ArrayShape* shape, size_t room) {
  return ReadArray(out, shape, room, [](const std::string& t) { return ToInt32(t.c_str(), 0); });
}

bool T1_PARSER::ReadRealArray(std::vector<double>* out, ArrayShape* shape, size_t room) {
  return ReadArray(out, shape, room, [](const std::string& t) { return std::strtod(t.c_str(), nullptr); });
}

}  // namespace fontlib
