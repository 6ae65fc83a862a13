#include "ui/framework/views/number_parsers.h"

#include <cstdlib>
#include <string>

#include "runtime/core/failure.h"

namespace ui::framework {
namespace {

// atoi of a token: an optional sign and the leading digits; "" is 0, "3-5" is 3.
int TokenValue(std::string_view token) {
  std::size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) ++i;
  int value = 0;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') value = value * 10 + (token[i++] - '0');
  return negative ? -value : value;
}

// Converts and inserts one token; false on failure.
bool Insert(std::string_view token, std::span<int16_t> values, bool limited, bool& dropped,
            std::vector<int16_t>* droppedValues) {
  if (token.size() > 4) return false;
  const int value = TokenValue(token);
  if (limited && (value < 1 || value > 255)) return false;
  for (int16_t v : values) {
    if (v == value) return false;
  }
  // The value goes before the first greater entry among the first n - 1 (an empty entry
  // counts as greater); the entries after it move up and the last one gives way.
  const std::size_t n = values.size();
  std::size_t at = 0;
  while (at + 1 < n && values[at] <= value) ++at;
  const auto drop = [&](int16_t v) {
    dropped = true;
    if (droppedValues) droppedValues->push_back(v);
  };
  if (at + 1 >= n) {
    drop(int16_t(value));
    return true;
  }
  const int16_t pushedOut = values[n - 1];
  for (std::size_t i = n - 1; i > at; --i) values[i] = values[i - 1];
  values[at] = int16_t(value);
  if (pushedOut != kNumberListEnd) drop(pushedOut);
  return true;
}

}  // namespace

bool ParseNumberList(std::string_view text, std::span<int16_t> values, int* count, bool limited,
                     std::vector<int16_t>* dropped) {
  if (text.empty()) return true;
  for (int16_t& v : values) v = kNumberListEnd;
  bool droppedAny = false;
  bool failed = false;
  std::string token;
  for (char c : text) {
    if (c == ' ') continue;
    if ((c >= '0' && c <= '9') || c == '-') {
      token += c;
      continue;
    }
    if (c != ',') return true;  // a bad character: the count is not set
    if (!Insert(token, values, limited, droppedAny, dropped)) {
      failed = true;
      break;
    }
    token.clear();
  }
  if (!failed && !Insert(token, values, limited, droppedAny, dropped)) failed = true;
  int n = 0;
  while (std::size_t(n) < values.size() && values[std::size_t(n)] != kNumberListEnd) ++n;
  if (count) *count = n;
  return failed || droppedAny;
}

int32_t ParseRadixNumber(std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return 0;
  uint16_t base = 0;
  for (char c : text.substr(0, hash)) {
    if (c < '0' || c > '9') Failure(kErrBadRadixNumber, 0);
    base = uint16_t(base * 10 + (c - '0'));
  }
  uint64_t result = 0;
  for (char c : text.substr(hash + 1)) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    else digit = 36;  // never a digit
    if (digit >= base) Failure(kErrBadRadixNumber, 0);
    result = result * base + uint64_t(digit);
    if (result > 0xFFFFFFFFu) Failure(kErrBadRadixNumber, 0);
  }
  return int32_t(uint32_t(result));
}

}  // namespace ui::framework
