/*
 * Converts text between numbered encodings through iconv, and maps Macintosh script numbers to
 * those encodings. Both lookups scan constant tables whose rows come from .def files. A conversion
 * looks up both charset names, runs iconv into a growing local buffer, and hands the result over
 * only once the whole text has converted.
 */
#include "opentype/code_pages.h"

#include <iconv.h>

#include <cerrno>

namespace otf {

namespace {

struct CodePage {
  int number;
  int windows;
  const char* charset;
};

constexpr CodePage kCodePages[] = {
#define OTF_CODE_PAGE(number, windows, charset) {number, windows, charset},
#include "opentype/code_pages.def"
#undef OTF_CODE_PAGE
};

struct MacScript {
  unsigned script;
  int encoding;
};

constexpr MacScript kMacScripts[] = {
#define OTF_MAC_SCRIPT(script, encoding) {script, encoding},
#include "opentype/mac_scripts.def"
#undef OTF_MAC_SCRIPT
};

const char* CharsetOf(int number) {
  for (const CodePage& page : kCodePages) {
    if (page.number == number) return page.charset;
  }
  return nullptr;
}

}  // namespace

bool ConvertCodePage(std::string_view text, std::string& out, int from, int to) {
  // Emptied first, so that every failure leaves it empty; text must therefore not view the
  // characters of out.
  out.clear();
  const char* fromCharset = CharsetOf(from);
  const char* toCharset = CharsetOf(to);
  if (fromCharset == nullptr || toCharset == nullptr) return false;
  if (from == to) {
    out.assign(text);
    return true;
  }
  iconv_t cd = iconv_open(toCharset, fromCharset);
  if (cd == iconv_t(-1)) return false;
  std::string result(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* dst = result.data();
  std::size_t dstLeft = result.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != std::size_t(-1)) continue;
    // iconv has already moved in and inLeft past what it converted, so the loop resumes there.
    // Resizing can move the buffer, so dst is rebuilt from the count of bytes used.
    if (errno == E2BIG) {
      std::size_t used = result.size() - dstLeft;
      result.resize(result.size() * 2);
      dst = result.data() + used;
      dstLeft = result.size() - used;
      continue;
    }
    ok = false;  // a character the target cannot hold, or malformed input
    break;
  }
  // A call without input writes the closing shift sequence that a stateful charset may need.
  if (ok && iconv(cd, nullptr, nullptr, &dst, &dstLeft) == std::size_t(-1)) ok = false;
  iconv_close(cd);
  if (!ok) return false;
  result.resize(result.size() - dstLeft);
  out = std::move(result);
  return true;
}

int EncodingOfMacScript(unsigned encodingID) {
  for (const MacScript& s : kMacScripts) {
    if (s.script == encodingID) return s.encoding;
  }
  return -1;
}

}  // namespace otf
