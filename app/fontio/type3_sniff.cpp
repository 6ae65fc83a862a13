#include "app/fontio/type3_sniff.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
#include "bytes/whole_file.h"

namespace fontio {
namespace {

// A font's header stands near its start; what lies beyond is not looked at.
constexpr std::uint64_t kSniffedBytes = 64 * 1024;
// What the first line begins with.
constexpr std::string_view kFirstLine = "%!PS-Adobe";

// The next line of the text (without its end: LF, CR or CR LF); false at the end.
bool NextLine(bytes::Reader& in, std::string& line) {
  if (in.remaining() == 0) return false;
  line.clear();
  while (in.remaining() > 0) {
    const char c = static_cast<char>(in.U8());
    if (c == '\n') break;
    if (c == '\r') {
      if (in.remaining() > 0 && *in.Here() == '\n') in.U8();
      break;
    }
    line.push_back(c);
  }
  return true;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

bool IsPostScriptType3FontFile(const std::string& path) {
  std::vector<std::uint8_t> head;
  if (!bytes::ReadFileHead(path, &head, kSniffedBytes)) return false;
  // The first line begins with the file's first bytes, which hold no line end: a file that
  // does not begin so (any binary font) is refused there, before its lines are split.
  const std::string_view text = bytes::AsText(head);
  if (!text.starts_with(kFirstLine)) return false;
  bytes::Reader in(head);
  std::string line;
  NextLine(in, line);
  while (NextLine(in, line)) {
    const std::string_view text = TrimLeft(line);
    if (text.substr(0, 9) == "/Encoding") return false;
    if (text.substr(0, 9) == "/FontType") return TrimLeft(text.substr(9)).substr(0, 1) == "3";
  }
  return false;
}

}  // namespace fontio
