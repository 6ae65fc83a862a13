/*
 * Converts text between numbered encodings and UTF-16. ConvertEncoding is the centre: it refuses
 * bad numbers and malformed UTF-8, copies when both encodings are equal, sends Mac Roman through
 * its own table and leaves the rest to iconv. The buffer version and the fixed-pair helpers go
 * through it, while Utf8ToWide calls iconv itself for its fallback. Every conversion opens and
 * closes its own iconv descriptor, so no state passes from one call to the next.
 */
#include "bytes/text_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "bytes/code_pages.h"
#include "bytes/reader.h"
#include "bytes/utf.h"

namespace bytes {
namespace {

struct CodePageRow {
  int encoding;
  int codePage;
  const char* iconvName;
};
// Indexed by encoding number, so the rows of encodings.def must stand in number order; the
// assertion below checks only how many there are.
constexpr CodePageRow kCodePages[] = {
#define ENCODING(number, windows, name) {number, windows, name},
#include "bytes/encodings.def"
#undef ENCODING
};
static_assert(std::size(kCodePages) == kEncodingCount);

bool IsEncoding(int encoding) { return encoding >= 0 && encoding < kEncodingCount; }

const char* IconvName(int encoding) {
  return IsEncoding(encoding) ? kCodePages[encoding].iconvName : nullptr;
}

// Converts with iconv, refusing (rather than approximating) characters the target lacks.
std::optional<std::string> Iconv(std::string_view text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  // A first guess at the room needed; both loops below double it when iconv reports E2BIG.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::size_t done = 0;
  bool good = true;
  while (inLeft > 0) {
    // Worked out afresh on each pass, because resize may move the buffer; only the offset in done
    // stays valid.
    char* dest = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t r = iconv(cd, &in, &inLeft, &dest, &outLeft);
    done = out.size() - outLeft;
    if (r != std::size_t(-1)) {
      if (r > 0) good = false;  // characters replaced by an approximation
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // An invalid sequence, a character the target lacks or one cut off at the end of the text
    // fails the whole conversion; nothing partial is returned.
    good = false;
    break;
  }
  // Stateful code pages (Hebrew combines marks) hold back the last character until flushed.
  while (good) {
    char* dest = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t r = iconv(cd, nullptr, nullptr, &dest, &outLeft);
    done = out.size() - outLeft;
    if (r != std::size_t(-1)) break;
    if (errno != E2BIG) good = false;
    else out.resize(out.size() * 2);
  }
  iconv_close(cd);
  if (!good) return std::nullopt;
  out.resize(done);
  return out;
}

}  // namespace

int CodePageOfEncoding(int encoding) {
  return encoding >= 0 && encoding < kEncodingCount ? kCodePages[encoding].codePage : 0;
}

bool Utf8ToWide(std::string_view text, std::u16string& out) {
  out.clear();
  if (bytes::IsValidUtf8(text)) {
    out = bytes::Utf8ToUtf16(text);
    return true;
  }
  const std::optional<std::string> latin = Iconv(text, IconvName(kEncodingWindowsLatin1), "UTF-8");
  // Here out is still empty from the clear above, and that is what the overload returning a string
  // gives for a failed text.
  if (!latin) return false;
  out = bytes::Utf8ToUtf16(*latin);
  return true;
}

bool WideToUtf8(std::u16string_view text, std::string& out) {
  out = bytes::Utf16ToUtf8(text);
  return bytes::IsValidUtf16(text);
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  Utf8ToWide(text, out);
  return out;
}

std::string WideToUtf8(std::u16string_view text) { return bytes::Utf16ToUtf8(text); }

// Converts the whole text just to count it; a text that cannot be converted gives 1, the
// terminator alone.
std::size_t Utf8WideLength(std::string_view text) { return Utf8ToWide(text).size() + 1; }

std::optional<std::string> ConvertEncoding(std::string_view text, int from, int to) {
  if (!IsEncoding(from) || !IsEncoding(to)) return std::nullopt;
  // Only UTF-8 is checked when the encodings are equal; bytes in another encoding come back as
  // they are.
  if (from == to) {
    if (from == kEncodingUtf8 && !bytes::IsValidUtf8(text)) return std::nullopt;
    return std::string(text);
  }
  // UTF-8 input must be UTF-8 (iconv accepts some sequences the program refuses).
  if (from == kEncodingUtf8 && !bytes::IsValidUtf8(text)) return std::nullopt;
  // Mac Roman goes through the byte layer's vendor table, by way of UTF-8.
  if (from == kEncodingMacRoman) {
    // The target cannot be Mac Roman here, since equal encodings returned above, so this recursion
    // goes one level deep.
    return ConvertEncoding(Utf16ToUtf8(MacRomanToUtf16(text)), kEncodingUtf8, to);
  }
  if (to == kEncodingMacRoman) {
    const std::optional<std::string> utf8 = ConvertEncoding(text, from, kEncodingUtf8);
    if (!utf8) return std::nullopt;
    return Utf16ToCodePage(CodePage::kMacRoman, Utf8ToUtf16(*utf8), std::nullopt);
  }
  return Iconv(text, IconvName(from), IconvName(to));
}

bool ConvertCodePage(const char* text, char* out, std::size_t outSize, int from, int to) {
  if (!text || !out || outSize == 0 || !IsEncoding(from) || !IsEncoding(to)) return false;
  // From here on a failure leaves an empty string in the buffer; the argument failures above leave
  // it untouched.
  out[0] = '\0';
  const std::string_view source(text);
  if (from == to) {
    // One byte is kept for the zero, so a 5-byte text in a 4-byte buffer copies at most 3. A cut
    // copy still counts as success, whereas a converted text that is too long is refused below.
    std::size_t n = std::min(source.size(), outSize - 1);
    if (from == kEncodingUtf8) n = bytes::Utf8PrefixLength(source, n);
    std::memcpy(out, source.data(), n);
    out[n] = '\0';
    return true;
  }
  const std::optional<std::string> converted = ConvertEncoding(source, from, to);
  if (!converted || converted->size() + 1 > outSize) return false;
  std::memcpy(out, converted->data(), converted->size());
  out[converted->size()] = '\0';
  return true;
}

std::optional<std::string> Utf8ToWindowsLatin1(std::string_view text) {
  return ConvertEncoding(text, kEncodingUtf8, kEncodingWindowsLatin1);
}
std::optional<std::string> WindowsLatin1ToUtf8(std::string_view text) {
  return ConvertEncoding(text, kEncodingWindowsLatin1, kEncodingUtf8);
}
std::optional<std::string> MacRomanToUtf8(std::string_view text) {
  return ConvertEncoding(text, kEncodingMacRoman, kEncodingUtf8);
}

bool TextToUtf8(std::span<const std::uint8_t> text, std::string& out) {
  const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
    return text.size() >= mark.size() && std::equal(mark.begin(), mark.end(), text.begin());
  };
  const auto utf16 = [&](bool bigEndian) {
    // The units after the byte-order mark; an odd last byte is not a unit.
    std::u16string units;
    // The marks tested before this call ensure at least two bytes. A 7-byte file has 5 after its
    // mark, of which 4 are read as two units.
    bytes::Reader r(text.subspan(2, (text.size() - 2) / 2 * 2));
    while (r.remaining() > 0) units.push_back(bigEndian ? r.U16() : r.U16LE());
    out = bytes::Utf16ToUtf8(units);
    return true;
  };
  const std::string_view raw(reinterpret_cast<const char*>(text.data()), text.size());
  if (starts({0xEF, 0xBB, 0xBF})) {
    out.assign(raw.substr(3));
    return true;
  }
  if (starts({0xFE, 0xFF})) return utf16(true);
  if (starts({0xFF, 0xFE})) return utf16(false);
  // UTF-8 must be tried before Latin 1, which would accept the bytes C3 A9 too but read them as
  // two characters instead of one.
  if (bytes::IsValidUtf8(raw)) {
    out.assign(raw);
    return true;
  }
  if (std::optional<std::string> latin = WindowsLatin1ToUtf8(raw)) {
    out = std::move(*latin);
    return true;
  }
  out.assign(raw);
  return false;
}

int StringPointersEqual(const char* a, const char* b) {
  // A null pointer equals only another null, not an empty text; strcmp must not be given either.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace bytes
