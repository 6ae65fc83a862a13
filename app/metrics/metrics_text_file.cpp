/*
 * Turns the bytes of a text file into UTF-8 and steps through its lines in a ring. Loading
 * replaces each line end by a NUL, so a line can be read as a C string from position_. The
 * stepping methods move position_ to a line's first byte and wrap at both ends. length_ leaves out
 * the closing NUL, and an empty text gives empty lines.
 */
#include "app/metrics/metrics_text_file.h"

#include <algorithm>
#include <vector>

#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "bytes/whole_file.h"

namespace app::metrics {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
  // The size test must come first, since std::equal would read past a shorter input.
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

std::string MetricsFileTextToUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool marked = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) || StartsWith(bytes, {0xFE, 0xFF}) ||
                      StartsWith(bytes, {0xFF, 0xFE});
  if (marked || bytes::IsValidUtf8(raw)) {
    std::string out;
    bytes::TextToUtf8(bytes, out);
    // A file marked as UTF-8 may still hold bytes that are not: they become U+FFFD.
    if (!bytes::IsValidUtf8(out)) out = bytes::Utf16ToUtf8(bytes::Utf8ToUtf16(out));
    return out;
  }
  // Old 8-bit text files come from the Mac: every byte has a Mac Roman character.
  if (std::optional<std::string> mac = bytes::MacRomanToUtf8(raw)) return std::move(*mac);
  return std::string(raw);
}

void MetricsTextFile::Load(std::span<const std::uint8_t> bytes) {
  const std::string text = MetricsFileTextToUtf8(bytes);
  std::string lines;
  lines.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines += '\0';
      ++i;  // "\r\n" ends one line
    } else {
      lines += (c == '\r' || c == '\n') ? '\0' : c;
    }
  }
  length_ = lines.size();
  lines += '\0';
  text_ = std::move(lines);
  position_ = 0;
}

bool MetricsTextFile::LoadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  // On failure the text and position loaded before stay.
  if (!bytes::ReadWholeFile(path, &bytes, kTextFileLimit)) return false;
  Load(bytes);
  return true;
}

std::string MetricsTextFile::CurrentLine() const {
  if (length_ == 0) return {};
  std::string line(text_.c_str() + position_);
  // Cuts only the copy, so stepping still passes the whole line.
  bytes::TruncateUtf8(line, kTextLineLimit);
  return line;
}

std::string MetricsTextFile::NextLine() {
  if (length_ == 0) return {};
  while (position_ < length_ && text_[position_] != '\0') ++position_;
  ++position_;  // over the line's end
  // A final line end gives no extra empty line: for "a\n" length_ is 2, the step lands on 2 and
  // wraps to 0.
  if (position_ >= length_) position_ = 0;
  return CurrentLine();
}

std::string MetricsTextFile::PreviousLine() {
  if (length_ == 0) return {};
  if (position_ == 0) position_ = length_;
  // The first step moves back over the line end. For "a\nb" at 0 the search starts from 3, goes to
  // 2 and finds the NUL at 1, so "b" is current.
  do {
    --position_;
  } while (position_ > 0 && text_[position_ - 1] != '\0');
  return CurrentLine();
}

}  // namespace app::metrics
