/*
 * Keeps one text in UTF-16, UTF-8 or both, and makes the absent form the first time it is asked
 * for. A borrowed pointer is preferred to an owned buffer, and a converted form is kept as an
 * owned buffer until it is cleared or detached. Owned buffers come from calloc and go with free,
 * which is what lets the detach methods give them away. The free functions below do the
 * conversion, comparison and bounded copying on plain zero-terminated texts.
 */
#include "epar/ustring.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "bytes/utf.h"

namespace epar {

namespace {

template <class C>
C* dupBuffer(const C* data, std::size_t n) {
  // The extra zeroed element is the terminator, so data itself need not have one.
  auto* out = static_cast<C*>(std::calloc(n + 1, sizeof(C)));
  if (out && n) std::memcpy(out, data, n * sizeof(C));
  return out;
}

}  // namespace

char16_t* utf8ToUtf16Dup(const char* text) {
  if (!text) return nullptr;
  const std::u16string out = bytes::Utf8ToUtf16(text);
  return dupBuffer(out.data(), out.size());
}

char* utf16ToUtf8Dup(const char16_t* text) {
  if (!text) return nullptr;
  const std::string out = bytes::Utf16ToUtf8(text);
  return dupBuffer(out.data(), out.size());
}

// Right minus left: "a" against "b" gives 1. Narrowing to 16 bits cannot turn a difference between
// two code units into 0, so 0 still means equal.
std::int16_t compareText(const char16_t* left, const char16_t* right) {
  if (!left) return static_cast<std::int16_t>(right ? *right : 0);
  if (!right) return static_cast<std::int16_t>(*left);
  while (*left && *right && *left == *right) ++left, ++right;
  return static_cast<std::int16_t>(*right - *left);
}

// Here n counts the terminator: with n = 4 at most 3 units are copied.
char16_t* copyText(const char16_t* source, char16_t* destination, std::size_t n) {
  if (!source || !destination || n == 0) return destination;
  std::size_t i = 0;
  for (; i + 1 < n && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

std::size_t textLength(const char16_t* text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Here n leaves out the terminator, so the destination needs room for n + 1 units. Appending
// "cdef" to "ab" with n = 4 gives "abcd" and a zero at index 4.
char16_t* appendText(char16_t* destination, const char16_t* source, std::size_t n) {
  if (!destination || !source || n == 0) return destination;
  std::size_t length = textLength(destination);
  if (length >= n) return destination;
  while (length < n && *source) destination[length++] = *source++;
  destination[length] = 0;
  return destination;
}

// Writes exactly n units and adds no terminator.
char16_t* fillText(char16_t* destination, char16_t value, std::size_t n) {
  if (!destination) return destination;
  for (std::size_t i = 0; i < n; ++i) destination[i] = value;
  return destination;
}

UString::~UString() { clear(); }

SmartPtr<UString> UString::newUString() { return SmartPtr<UString>(new UString); }

SmartPtr<UString> UString::newUString(const char* utf8, bool borrow) {
  SmartPtr<UString> s(new UString);
  s->setUtf8(utf8, borrow);
  return s;
}

SmartPtr<UString> UString::newUString(const char16_t* utf16, bool borrow) {
  SmartPtr<UString> s(new UString);
  s->setUtf16(utf16, borrow);
  return s;
}

// A borrowed text must outlive its use here. clear runs first, so text must not point into this
// string's own buffers. The length stays 0 until utf16 converts the text.
void UString::setUtf8(const char* text, bool borrow) {
  clear();
  if (!text) return;
  if (borrow)
    borrowedUtf8_ = text;
  else
    ownedUtf8_ = dupBuffer(text, std::strlen(text));
}

void UString::setUtf16(const char16_t* text, bool borrow) {
  clear();
  if (!text) return;
  length_ = static_cast<std::uint32_t>(textLength(text));
  // An empty text that is not borrowed gets no buffer, so utf16 then returns null.
  if (borrow)
    borrowedUtf16_ = text;
  else if (length_ != 0)
    ownedUtf16_ = dupBuffer(text, length_);
}

const char* UString::utf8() {
  if (borrowedUtf8_) return borrowedUtf8_;
  if (ownedUtf8_) return ownedUtf8_;
  const char16_t* wide = borrowedUtf16_ ? borrowedUtf16_ : ownedUtf16_;
  if (!wide) return nullptr;
  ownedUtf8_ = utf16ToUtf8Dup(wide);
  return ownedUtf8_;
}

const char16_t* UString::utf16() {
  if (borrowedUtf16_) return borrowedUtf16_;
  if (ownedUtf16_) return ownedUtf16_;
  const char* narrow = borrowedUtf8_ ? borrowedUtf8_ : ownedUtf8_;
  if (!narrow) return nullptr;
  ownedUtf16_ = utf8ToUtf16Dup(narrow);
  if (ownedUtf16_) length_ = static_cast<std::uint32_t>(textLength(ownedUtf16_));
  return ownedUtf16_;
}

std::uint32_t UString::length() {
  // Called for its side effect: a text held only in UTF-8 is converted and its length set.
  utf16();
  // Detaching the UTF-8 form resets the length while an owned UTF-16 form may remain, so it is
  // counted again.
  if (length_ == 0 && ownedUtf16_) length_ = static_cast<std::uint32_t>(textLength(ownedUtf16_));
  return length_;
}

std::int16_t UString::compare(const char16_t* other) { return compareText(utf16(), other); }

std::int16_t UString::compare(UString* other) {
  if (!other) return 0;
  return compareText(utf16(), other->utf16());
}

void UString::clear() {
  std::free(ownedUtf16_);
  std::free(ownedUtf8_);
  ownedUtf16_ = nullptr;
  ownedUtf8_ = nullptr;
  borrowedUtf16_ = nullptr;
  borrowedUtf8_ = nullptr;
  length_ = 0;
}

void UString::allocUtf16(std::uint32_t n) {
  std::free(ownedUtf16_);
  ownedUtf16_ = nullptr;
  if (n == 0) return;
  ownedUtf16_ = static_cast<char16_t*>(std::calloc(std::size_t{n} + 1, sizeof(char16_t)));
  length_ = ownedUtf16_ ? n : 0;
}

void UString::allocUtf8(std::uint32_t n) {
  std::free(ownedUtf8_);
  ownedUtf8_ = nullptr;
  if (n == 0) return;
  ownedUtf8_ = static_cast<char*>(std::calloc(std::size_t{n} + 1, 1));
}

// Gives away only an owned buffer: the result is null for a borrowed text, or when the UTF-8 form
// has not been made yet.
char* UString::detachUtf8() {
  char* out = ownedUtf8_;
  ownedUtf8_ = nullptr;
  length_ = 0;
  return out;
}

char16_t* UString::detachUtf16() {
  char16_t* out = ownedUtf16_;
  ownedUtf16_ = nullptr;
  length_ = 0;
  return out;
}

}  // namespace epar
