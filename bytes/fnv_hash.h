// FNV-1a, the 32-bit hash of byte strings that the hashed name tables use: small, quick on
// short keys such as glyph names, and the same bytes always give the same number.
#pragma once

#include <cstdint>
#include <string_view>

namespace bytes {

constexpr std::uint32_t kFnv1aStart = 2166136261u;

// Takes one more byte into the hash.
constexpr std::uint32_t Fnv1aStep(std::uint32_t hash, unsigned char byte) {
  return (hash ^ byte) * 16777619u;
}

constexpr std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = kFnv1aStart;
  for (const char c : text) hash = Fnv1aStep(hash, static_cast<unsigned char>(c));
  return hash;
}

// The same hash of a zero-terminated string, taken in one pass without measuring it first.
constexpr std::uint32_t Fnv1a(const char* text) {
  std::uint32_t hash = kFnv1aStart;
  for (; *text != '\0'; ++text) hash = Fnv1aStep(hash, static_cast<unsigned char>(*text));
  return hash;
}

}  // namespace bytes
