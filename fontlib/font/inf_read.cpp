#include "fontlib/font/inf_file.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

constexpr int kPanoseFamily = 0, kPanoseSerif = 1, kPanoseWeight = 2, kPanoseProportion = 3;
// Bold styles take the heaviest PANOSE weight (11); PANOSE has no weight above it.
constexpr uint8_t kLatinText = 2, kCoveSerif = 3, kMonospaced = 9, kBookWeight = 5, kBlackWeight = 11;
constexpr uint16_t kStyleItalic = 0x01, kStyleBold = 0x20, kStyleRegular = 0x40;

bool KeyIs(std::string_view key, const char* name) {
  return key.size() == std::char_traits<char>::length(name) && strncasecmp(key.data(), name, key.size()) == 0;
}

bool StartsWithTrue(std::string_view value) { return value.size() >= 4 && strncasecmp(value.data(), "TRUE", 4) == 0; }

// The text of a "(text)" value, up to its last ")" or the end of the line; nothing without "(".
// A backslash before "\", "(" or ")" stands for that character, as the writer escapes them.
void SetParenthesised(char** slot, std::string_view value) {
  if (value.empty() || value.front() != '(') return;
  value.remove_prefix(1);
  const size_t close = value.rfind(')');
  if (close != std::string_view::npos) value = value.substr(0, close);
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    const bool escape = value[i] == '\\' && i + 1 < value.size() &&
                        (value[i + 1] == '\\' || value[i + 1] == '(' || value[i + 1] == ')');
    text.push_back(value[escape ? ++i : i]);
  }
  SetString(slot, text.c_str());
}

// A decimal number at the start of the value, when there is one.
bool Decimal(std::string_view value, long* out) {
  const std::string text(value);
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str();
}

// "VPStyle": the first letter that names a style sets it.
void ReadStyle(FONTMETRICS& m, std::string_view value) {
  m.info.styleFlags = 0;
  for (char c : value) {
    switch (c) {
      case 'B': m.info.styleFlags = kStyleBold, m.info.panose[kPanoseWeight] = kBlackWeight; return;
      case 'I': m.info.styleFlags = kStyleItalic, m.info.panose[kPanoseWeight] = kBookWeight; return;
      case 'N': m.info.styleFlags = kStyleRegular, m.info.panose[kPanoseWeight] = kBookWeight; return;
      case 'T': m.info.styleFlags = kStyleBold | kStyleItalic, m.info.panose[kPanoseWeight] = kBlackWeight; return;
      default: break;
    }
  }
}

void ReadLine(FONTMETRICS& m, std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return;
  const std::string_view key = line.substr(0, blank);
  std::string_view value = line.substr(blank + 1);
  while (!value.empty() && static_cast<unsigned char>(value.front()) < '!') value.remove_prefix(1);
  long number = 0;
  if (KeyIs(key, "MSMenuName")) {
    SetParenthesised(&m.info.msMenuName, value);
  } else if (KeyIs(key, "AppleName")) {
    SetParenthesised(&m.info.appleName, value);
  } else if (KeyIs(key, "WindowsCharSet")) {
    if (Decimal(value, &number)) m.info.windowsCharSet = static_cast<uint16_t>(number);
  } else if (KeyIs(key, "isFixedPitch")) {
    if (StartsWithTrue(value)) {
      m.info.isFixedPitch = 1;
      m.info.panose[kPanoseProportion] = kMonospaced;
    }
  } else if (KeyIs(key, "Serif")) {
    if (StartsWithTrue(value)) m.info.panose[kPanoseSerif] = kCoveSerif;
  } else if (KeyIs(key, "VPStyle")) {
    ReadStyle(m, value);
  } else if (KeyIs(key, "AppleFONDID")) {
    if (Decimal(value, &number)) m.info.appleFONDID = static_cast<uint16_t>(number);
  }
}

}  // namespace

void ReadInfText(FONTMETRICS* metrics, std::string_view text) {
  metrics->info.panose[kPanoseFamily] = kLatinText;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\r\n", at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty()) ReadLine(*metrics, line);
    if (end == std::string_view::npos) break;
    at = text.find_first_not_of("\r\n", end);
    if (at == std::string_view::npos) break;
  }
}

int32_t ReadInfFile(FONTMETRICS* metrics, const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !bytes::ReadWholeFile(path, &bytes)) return 1;
  // The text ends at its first zero byte, as a zero-terminated buffer does.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  text = text.substr(0, text.find('\0'));
  ReadInfText(metrics, text);
  return 0;
}

}  // namespace fontlib
