// The name rules of feature files, which class texts read from outside files must meet before
// they can reach one: 1 to 63 characters of letters, digits, ".", "_" and "-", not starting
// with a digit or "-" (".notdef" is a name like any other).
#pragma once

#include <string_view>

namespace fontlib {

constexpr size_t kLongestFeatureFileName = 63;

inline bool IsFeatureFileName(std::string_view name) {
  if (name.empty() || name.size() > kLongestFeatureFileName) return false;
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  };
  for (char c : name)
    if (!allowed(c)) return false;
  return !(name.front() >= '0' && name.front() <= '9') && name.front() != '-';
}

}  // namespace fontlib
