#include "app/fontio/type3_sniff.h"

#include <fstream>
#include <string_view>
#include <vector>

#include "bytes/reader.h"

namespace fontio {
namespace {

// A font's header stands near its start; what lies beyond is not looked at.
constexpr std::streamsize kSniffedBytes = 64 * 1024;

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
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<std::uint8_t> head(kSniffedBytes);
  file.read(reinterpret_cast<char*>(head.data()), kSniffedBytes);
  head.resize(static_cast<size_t>(file.gcount()));
  bytes::Reader in(head);
  std::string line;
  if (!NextLine(in, line) || std::string_view(line).substr(0, 10) != "%!PS-Adobe") return false;
  while (NextLine(in, line)) {
    const std::string_view text = TrimLeft(line);
    if (text.substr(0, 9) == "/Encoding") return false;
    if (text.substr(0, 9) == "/FontType") return TrimLeft(text.substr(9)).substr(0, 1) == "3";
  }
  return false;
}

}  // namespace fontio
