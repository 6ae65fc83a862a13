#include "fontlib/font/text_utilities.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "bytes/hex_text.h"

namespace fontlib {

namespace {

constexpr size_t kLongestRun = 15;

bool IsSeparator(int32_t c) { return c == '\r' || c == '\n'; }

char16_t Swapped(char16_t u) { return static_cast<char16_t>((u >> 8) | ((u & 0xFF) << 8)); }

void CopySwapped(char16_t* destination, const char16_t* source, size_t n, bool swap) {
  bool ended = false;
  for (size_t i = 0; i < n; ++i) {
    char16_t u = ended ? 0 : source[i];
    if (u == 0) ended = true;
    destination[i] = swap ? Swapped(u) : u;
  }
}

}  // namespace

std::string FindLineSeparator::Detect(int32_t limit) {
  std::string result;
  if (text_ != nullptr) {
    size_t n = std::strlen(text_);
    if (limit >= 0 && static_cast<size_t>(limit) + 1 < n) n = static_cast<size_t>(limit) + 1;
    for (size_t i = 0; i < n; ++i) Step(static_cast<unsigned char>(text_[i]), &result);
  }
  Step(-1, &result);
  return result;
}

int FindLineSeparator::Step(int32_t c, std::string* out) {
  if (c == -1) {
    if (state_ == 1) Record();
    run_.clear();
    Choose(out);
    return -1;
  }
  if (IsSeparator(c)) {
    if (state_ != 2) {
      run_ += static_cast<char>(c);
      state_ = run_.size() >= kLongestRun ? 2 : 1;
    }
    return 0;
  }
  if (state_ == 1) Record();
  run_.clear();
  state_ = 0;
  return 0;
}

void FindLineSeparator::Record() {
  for (SeparatorsRec& r : separators_) {
    if (r.text == run_) {
      ++r.count;
      return;
    }
  }
  separators_.push_back(SeparatorsRec{run_, 1});
}

void FindLineSeparator::Choose(std::string* out) const {
  out->clear();
  const SeparatorsRec* best = nullptr;
  for (const SeparatorsRec& r : separators_) {
    if (best == nullptr || r.text.size() < best->text.size()) best = &r;
  }
  if (best != nullptr) *out = best->text;
}

bool ConvertLineSeparators(const char* text, const char* newSeparator, std::string* out) {
  out->clear();
  if (text == nullptr) return false;
  std::string s = FindLineSeparator(text).Detect();
  if (s.empty()) return false;
  std::string replacement = newSeparator != nullptr ? newSeparator : "";
  size_t n = std::strlen(text);
  if (s.size() == 1) {
    bool flag = false;
    for (size_t i = 0; i < n; ++i) {
      char c = text[i];
      if (!IsSeparator(c)) {
        *out += c;
        flag = false;
      } else if (c == s[0]) {
        *out += replacement;
        flag = true;
      } else {
        bool nextSeparator = i + 1 < n && IsSeparator(text[i + 1]);
        if (!flag && !nextSeparator) *out += replacement;
        flag = false;
      }
    }
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (!IsSeparator(c)) {
      *out += c;
      continue;
    }
    bool nextSeparator = i + 1 < n && IsSeparator(text[i + 1]);
    if (!nextSeparator) {
      *out += replacement;
    } else if (c == s[0] && text[i + 1] == s[1]) {
      *out += replacement;
      ++i;
    }
  }
  return true;
}

void CopyToBigEndian16(char16_t* destination, const char16_t* source, size_t n) {
  CopySwapped(destination, source, n, true);
}

void CopyFromBigEndian16(char16_t* destination, const char16_t* source, size_t n) {
  // The source units are big-endian: a zero unit reads the same either way.
  CopySwapped(destination, source, n, true);
}

void CopyWide16(char16_t* destination, const char16_t* source, size_t n) { CopySwapped(destination, source, n, false); }

size_t WideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void WideCopy(char16_t* destination, const char16_t* source) {
  size_t i = 0;
  for (; source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
}

int32_t SaturatingAtoi(const std::string& text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

void FilterPostScriptName(std::string* text, int strict) {
  static const char kForbidden[] = "\"'[](){}_<>/%\\";
  std::string kept;
  for (char ch : *text) {
    auto c = static_cast<unsigned char>(ch);
    if (strict) {
      if (c >= 33 && c <= 126 && std::strchr(kForbidden, ch) == nullptr) kept += ch;
    } else if (c >= 33 && c <= 127) {
      kept += ch;
    }
  }
  *text = kept;
}

std::string ExpandCharacterRanges(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  unsigned char last = 0;
  for (const char* p = text; *p != 0; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\'' || c == '\\') {
      if (p[1] == 0) break;
      last = static_cast<unsigned char>(*++p);
      out += static_cast<char>(last);
    } else if (c == ')') {
      break;
    } else if (c == '-') {
      ++p;
      while (*p != 0 && static_cast<unsigned char>(*p) <= 32) ++p;
      if (*p == '\'' || *p == '\\') ++p;
      if (*p == 0) break;
      auto end = static_cast<unsigned char>(*p);
      for (int v = last + 1; v <= end; ++v) out += static_cast<char>(v);
      last = end;
    } else if (c == ' ' || c == '(') {
      continue;
    } else {
      out += static_cast<char>(c);
      last = c;
    }
  }
  return out;
}

std::string CopyWithoutLineEnds(const char* source, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && source[i] != 0; ++i) {
    if (!IsSeparator(source[i])) out += source[i];
  }
  return out;
}

void T1ESTREAM::Write(const uint8_t* bytes, size_t length) {
  if (suppressed || out_ == nullptr || !*out_) return;
  if (redirection == 1 || redirection == 2) {
    std::ostream* target = redirection == 1 ? redirect1_ : redirect2_;
    if (target != nullptr) target->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    if (encrypting) b = sfnt::EncryptType1Byte(b, r);
    if (!hexadecimal) {
      out_->put(static_cast<char>(b));
      continue;
    }
    out_->put(bytes::HexDigit(b >> 4, bytes::HexCase::kLower));
    out_->put(bytes::HexDigit(b, bytes::HexCase::kLower));
    if (++column_ == 36) {
      out_->put('\r');
      column_ = 0;
    }
  }
}

void T1ESTREAM::WriteReturn(int flag) {
  if (!flag) return;
  const uint8_t cr = 13;
  Write(&cr, 1);
}

}  // namespace fontlib
