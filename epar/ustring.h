// A text held in UTF-16 and UTF-8, each form owned or borrowed, converted on demand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "epar/object.h"

namespace epar {

class UString : public Object {
 public:
  UString() = default;
  ~UString() override;
  const char* className() const override { return "UString"; }

  static SmartPtr<UString> newUString();
  static SmartPtr<UString> newUString(const char* utf8, bool borrow);
  static SmartPtr<UString> newUString(const char16_t* utf16, bool borrow);

  void setUtf8(const char* text, bool borrow);
  void setUtf16(const char16_t* text, bool borrow);

  // The text in each form; null when the string holds no text.
  const char* utf8();
  const char16_t* utf16();
  // Length in UTF-16 code units, without the terminator.
  std::uint32_t length();

  std::int16_t compare(const char16_t* other);
  std::int16_t compare(UString* other);
  bool equals(const char16_t* other) { return compare(other) == 0; }
  bool equals(UString* other) { return compare(other) == 0; }

  void clear();
  void allocUtf16(std::uint32_t n);
  void allocUtf8(std::uint32_t n);
  // Hand the owned buffer to the caller, who frees it with free().
  char* detachUtf8();
  char16_t* detachUtf16();

 private:
  char16_t* ownedUtf16_ = nullptr;
  char* ownedUtf8_ = nullptr;
  std::uint32_t length_ = 0;
  const char16_t* borrowedUtf16_ = nullptr;
  const char* borrowedUtf8_ = nullptr;
};

// UTF-8 <-> UTF-16 conversion into malloc'd, zero-terminated buffers (null on failure or
// null input). Malformed input becomes U+FFFD, as the platform's converters do.
char16_t* utf8ToUtf16Dup(const char* text);
char* utf16ToUtf8Dup(const char16_t* text);

// Compares two UTF-16 texts: the right code unit minus the left one where they first differ;
// a null text stands for an empty one.
std::int16_t compareText(const char16_t* left, const char16_t* right);

// Zero-terminated UTF-16 helpers; each does nothing and returns the destination when a
// pointer is null.
char16_t* copyText(const char16_t* source, char16_t* destination, std::size_t n);
std::size_t textLength(const char16_t* text);
char16_t* appendText(char16_t* destination, const char16_t* source, std::size_t n);
char16_t* fillText(char16_t* destination, char16_t value, std::size_t n);

}  // namespace epar
