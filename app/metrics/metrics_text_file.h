// The lines of a text file shown one at a time in the metrics window's text line: the file is
// read as UTF-8 (a byte-order mark or UTF-16 in either order is recognised, and 8-bit text
// that is not UTF-8 is read as Mac Roman), its lines are split at "\r\n", "\r" and "\n", and
// the next and previous line buttons step through them, wrapping at either end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace app::metrics {

// The largest file loaded (bytes on disk); a larger one is refused before it is read.
inline constexpr std::uint64_t kTextFileLimit = std::uint64_t{16} << 20;
// A line handed to the text line is cut to this many bytes (at a character boundary).
inline constexpr std::size_t kTextLineLimit = 259;

class MetricsTextFile {
 public:
  // Replaces the loaded text with these bytes and goes to the first line.
  void Load(std::span<const std::uint8_t> bytes);
  // Reads the file at `path` through the byte layer; false (the loaded text unchanged) when it
  // cannot be read or is larger than kTextFileLimit.
  bool LoadFile(const std::string& path);

  // Whether the arrow buttons are enabled: a non-empty text is loaded.
  bool HasText() const { return length_ != 0; }
  // The loaded text's length without the removed line-break bytes (64 bits: a text of more
  // than 4 GiB would never wrap the count, though the file limit keeps it far below).
  std::uint64_t Length() const { return length_; }
  std::uint64_t Position() const { return position_; }

  // The line at the current position, cut to kTextLineLimit bytes; empty without text.
  std::string CurrentLine() const;
  // Step to the following line (after the last, the first) and answer it.
  std::string NextLine();
  // Step to the line before (before the first, the last) and answer it.
  std::string PreviousLine();

 private:
  // The text with a zero byte for every line break and one after the text.
  std::string text_ = std::string(1, '\0');
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
};

// The text of a file as UTF-8 by its first bytes (as MetricsTextFile reads it).
std::string MetricsFileTextToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace app::metrics
