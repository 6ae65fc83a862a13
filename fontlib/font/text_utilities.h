// Small text services: the lines of a text file, the line separator a text uses and the
// conversion of its line ends, big-endian UTF-16 copies, the PostScript-name filter, the
// character-range expander, and the Type 1 writer's output stream with its optional eexec
// encryption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "sfnt/type1_cipher.h"

namespace fontlib {

// Splits off the next line of a text as a line reader takes lines: up to an LF, without one CR
// just before it; a last line without an LF counts, and an LF at the very end starts no further
// line. False when nothing is left.
inline bool NextLine(std::string_view* text, std::string_view* line) {
  if (text->empty()) return false;
  const size_t end = text->find('\n');
  *line = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

// The lines of a file's bytes (as NextLine takes them), each also a C string in place: a NUL
// is written just after the line, over the CR or LF that ends it or after the file's last
// byte, so a line parses with the C library's string functions without a copy. For those
// functions a line holding a NUL ends there; its view keeps the whole line.
class CStringLines {
 public:
  explicit CStringLines(std::vector<uint8_t>* bytes) {
    bytes->push_back(0);
    base_ = reinterpret_cast<char*>(bytes->data());
    rest_ = std::string_view(base_, bytes->size() - 1);
  }
  bool Next(std::string_view* line) {
    if (!NextLine(&rest_, line)) return false;
    base_[line->data() + line->size() - base_] = 0;
    return true;
  }

 private:
  char* base_;
  std::string_view rest_;
};

// Detects the separator of a text: the shortest run of CR and LF characters (shorter than
// 15) seen, the first recorded among equally short ones; empty when there is none.
class FindLineSeparator {
 public:
  explicit FindLineSeparator(const char* text) : text_(text) {}
  // Over the whole text (limit -1) or its first limit + 1 characters.
  std::string Detect(int32_t limit = -1);

 private:
  struct SeparatorsRec {
    std::string text;
    int32_t count;
  };
  int Step(int32_t c, std::string* out);
  void Record();
  void Choose(std::string* out) const;

  const char* text_;
  std::vector<SeparatorsRec> separators_;
  int16_t state_ = 0;
  std::string run_;
};

// A copy of the text with every line end replaced by the new separator; false (and an
// empty copy) when the text has no line separator.
bool ConvertLineSeparators(const char* text, const char* newSeparator, std::string* out);

void CopyToBigEndian16(char16_t* destination, const char16_t* source, size_t n);
void CopyFromBigEndian16(char16_t* destination, const char16_t* source, size_t n);
void CopyWide16(char16_t* destination, const char16_t* source, size_t n);
size_t WideLength(const char16_t* text);
void WideCopy(char16_t* destination, const char16_t* source);

// C's atoi for text from files, without its undefined overflow: values beyond 32 bits
// saturate.
int32_t SaturatingAtoi(const std::string& text);

// Keeps bytes 33..127 (strict: 33..126 without "'[](){}_<>/%\).
void FilterPostScriptName(std::string* text, int strict);
// "(A-C x)" gives "ABCx": quote or backslash escape a byte, "-" expands a range, blanks and
// "(" are skipped and ")" ends the list.
std::string ExpandCharacterRanges(const char* text);
std::string CopyWithoutLineEnds(const char* source, size_t n);

// The output stream of the Type 1 writer as far as the font model uses it: optional
// encryption, hexadecimal output with a CR every 36 bytes, and two redirections.
class T1ESTREAM {
 public:
  T1ESTREAM(std::ostream* out, std::ostream* redirect1 = nullptr, std::ostream* redirect2 = nullptr)
      : out_(out), redirect1_(redirect1), redirect2_(redirect2) {}
  void Write(const uint8_t* bytes, size_t length);
  void WriteReturn(int flag);

  uint16_t r = sfnt::kEexecKey;
  bool encrypting = false;
  bool hexadecimal = false;
  bool suppressed = false;
  int32_t redirection = 0;  // 1 or 2: bytes go unchanged to the other streams

 private:
  std::ostream* out_;
  std::ostream* redirect1_;
  std::ostream* redirect2_;
  int32_t column_ = 0;
};

}  // namespace fontlib
