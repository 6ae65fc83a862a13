#include "generate/default_kern_pairs.h"

#include <span>

#include "ui/platform/services/resource_access.h"

namespace generate {
namespace {

constexpr int kKernPairResource = 1000;

std::vector<KernPairCodes>& List() {
  static std::vector<KernPairCodes> list;
  return list;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool DecodeKernPairText(std::string_view text, std::vector<KernPairCodes>* pairs) {
  pairs->clear();
  std::vector<uint16_t> numbers;
  uint32_t value = 0;
  int digits = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
    if (++digits == 4) {
      numbers.push_back(static_cast<uint16_t>(value));
      value = 0;
      digits = 0;
    }
  }
  if (digits != 0 || numbers.empty()) return false;
  const size_t count = numbers[0];
  if (numbers.size() < 1 + 2 * count) return false;
  for (size_t i = 0; i < count; ++i) pairs->push_back({numbers[1 + 2 * i], numbers[2 + 2 * i]});
  return true;
}

void LoadKernPairList() {
  namespace platform = ui::platform;
  HRSRC resource = platform::FindResourceByType("PKPr", kKernPairResource);
  const std::span<const uint8_t> data = resource ? platform::LockResourceData(resource) : std::span<const uint8_t>();
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  DecodeKernPairText(text, &List());
  if (resource) platform::ReleaseResourceData(resource);
}

const std::vector<KernPairCodes>& DefaultKernPairs() { return List(); }

}  // namespace generate
