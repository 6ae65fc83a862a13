// The eexec filter; every Type 1 font of the URW base 35 decrypted
// and run, compared with t1disasm.
#include "postscript/eexec_filter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "postscript/executive_state.h"
#include "postscript_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/type1_text.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"

namespace {

std::shared_ptr<HeapStream> MemoryOf(std::string_view bytes) {
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(bytes.size());
  memory->Write(n, bytes.data());
  memory->SetPosition(0);
  return memory;
}

std::string ReadAll(MStream& stream) {
  std::string out;
  char buffer[700];
  for (;;) {
    int32_t n = sizeof buffer;
    stream.Read(n, buffer);
    if (n <= 0) break;
    out.append(buffer, size_t(n));
  }
  return out;
}

// `plain` after four lead bytes, as an eexec section.
std::string Encrypted(std::string_view plain) { return quill::testing::Type1Encrypted("\x01\x01\x01\x01" + std::string(plain)); }

TEST(EexecFilter, ReadsBinaryAndHexadecimalSections) {
  const std::string cipher = Encrypted("dup /Private");
  EexecFilter binary(MemoryOf(cipher));
  EXPECT_EQ(ReadAll(binary), "dup /Private");

  // In lines of 20 digits.
  std::string hex = quill::testing::HexDigits(cipher);
  for (size_t at = 20; at < hex.size(); at += 22) hex.insert(at, "\r\n");
  ASSERT_EQ(hex.substr(0, 4).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EexecFilter text(MemoryOf(hex));
  EXPECT_EQ(ReadAll(text), "dup /Private") << "all four lead bytes are hex digits";

  // White space before the section (a line end, CR LF) is skipped before the lead bytes
  // are looked at: the first byte of a section is never white space.
  struct Sniff {
    const char* bytes;
    bool hex;
  };
  const Sniff sniffs[] = {
      {"9F2A0000", true},        {"\n9F2A00", true},  {"\r\n9F2A00", true},
      {" \t\r\n\f9F2A00", true}, {"\n9F2Z00", false}, {"\xD9\xD6\x6F\x63", false},
  };
  for (const Sniff& s : sniffs) {
    EexecFilter filter(MemoryOf(s.bytes));
    ReadAll(filter);
    EXPECT_EQ(dynamic_cast<HexFilter*>(filter.Next().get()) != nullptr, s.hex) << s.bytes;
  }
  EexecFilter crlf(MemoryOf("\r\n" + hex));
  EXPECT_EQ(ReadAll(crlf), "dup /Private");
}

TEST(EexecFilter, WritingEmitsLeadBytesAndKeepsTheCallersBuffer) {
  auto sink = std::make_shared<HeapStream>();
  EexecFilter filter(sink);
  int32_t zero = 0;
  filter.Write(zero, "");
  EXPECT_EQ(sink->GetEnd(), 4) << "the first write emits the lead bytes even when empty";
  std::string data = "abc";
  int32_t n = 3;
  filter.Write(n, data.data());
  EXPECT_EQ(data, "abc");
  const std::string written(reinterpret_cast<const char*>(sink->Bytes().data()), 7);
  EXPECT_EQ(written, Encrypted("abc"));
}

TEST(EexecFilter, SavedKeyRewindsARewrite) {
  auto sink = std::make_shared<HeapStream>();
  EexecFilter filter(sink);
  int32_t n = 2;
  filter.Write(n, "ab");
  filter.SaveR();
  const int32_t mark = sink->GetPosition();
  n = 3;
  filter.Write(n, "xyz");
  sink->SetPosition(mark);
  filter.RestoreR();
  n = 3;
  filter.Write(n, "cde");
  const std::string written(reinterpret_cast<const char*>(sink->Bytes().data()), 9);
  EXPECT_EQ(written, Encrypted("abcde"));
}

// ---- Real fonts

const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35";

std::vector<std::filesystem::path> UrwFonts() {
  std::vector<std::filesystem::path> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(kUrwFolder)) {
    if (entry.path().extension() == ".t1") fonts.push_back(entry.path());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Words separated by single blanks; braces are words of their own.
class Words {
 public:
  void Add(std::string_view word) {
    if (!text_.empty()) text_ += ' ';
    text_ += word;
    ++count_;
  }
  void AddText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
      } else if (c == '{' || c == '}') {
        Add(text.substr(i, 1));
        ++i;
      } else {
        size_t j = i;
        while (j < text.size() && !std::strchr(" \t\r\n{}", text[j])) ++j;
        Add(text.substr(i, j - i));
        i = j;
      }
    }
  }
  std::string PopLast() {
    const size_t blank = text_.rfind(' ');
    const size_t from = blank == std::string::npos ? 0 : blank + 1;
    std::string last = text_.substr(from);
    text_.erase(blank == std::string::npos ? 0 : blank);
    --count_;
    return last;
  }
  const std::string& Text() const { return text_; }
  size_t Count() const { return count_; }

 private:
  std::string text_;
  size_t count_ = 0;
};

// A decrypted charstring in t1disasm's words.
void AppendCharstring(Words& words, std::string bytes) {
  sfnt::DecryptType1({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, sfnt::kCharstringKey);
  static const std::pair<int, const char*> kOps[] = {
      {1, "hstem"},     {3, "vstem"},       {4, "vmoveto"},  {5, "rlineto"},
      {6, "hlineto"},   {7, "vlineto"},     {8, "rrcurveto"}, {9, "closepath"},
      {10, "callsubr"}, {11, "return"},     {13, "hsbw"},    {14, "endchar"},
      {21, "rmoveto"},  {22, "hmoveto"},    {30, "vhcurveto"}, {31, "hvcurveto"},
      {1200, "dotsection"}, {1201, "vstem3"}, {1202, "hstem3"}, {1206, "seac"},
      {1207, "sbw"},    {1212, "div"},      {1216, "callothersubr"}, {1217, "pop"},
      {1233, "setcurrentpoint"}};
  words.Add("{");
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 4; i < bytes.size();) {
    const int v = b[i++];
    if (v >= 32) {
      int32_t number = 0;
      if (v <= 246) {
        number = v - 139;
      } else if (v <= 250) {
        number = (v - 247) * 256 + b[i++] + 108;
      } else if (v <= 254) {
        number = -(v - 251) * 256 - b[i++] - 108;
      } else {
        number = int32_t(uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 |
                         uint32_t(b[i + 2]) << 8 | b[i + 3]);
        i += 4;
      }
      words.Add(std::to_string(number));
      continue;
    }
    const int op = v == 12 ? 1200 + b[i++] : v;
    std::string name = "UNKNOWN_" + std::to_string(op);
    for (const auto& [code, text] : kOps) {
      if (code == op) name = text;
    }
    words.Add(name);
  }
  words.Add("}");
}

// The private part as t1disasm shows it: text words, charstrings disassembled, up to and
// including closefile.
Words OurPrivatePart(const std::string& font) {
  const size_t eexec = font.find("currentfile eexec");
  EexecFilter filter(MemoryOf(font.substr(eexec + 18)));
  const std::string plain = ReadAll(filter);
  Words words;
  size_t at = 0;
  // The private part ends at closefile; within it, " RD " or " -| " after a number starts a
  // binary charstring.
  const size_t stop = plain.find("closefile");
  size_t next_rd = plain.find(" RD "), next_bar = plain.find(" -| ");
  while (at < plain.size()) {
    if (next_rd < at) next_rd = plain.find(" RD ", at);
    if (next_bar < at) next_bar = plain.find(" -| ", at);
    const size_t rd = std::min(next_rd, next_bar);
    if (rd == std::string::npos || stop < rd) {
      words.AddText(std::string_view(plain).substr(at, stop + 9 - at));
      break;
    }
    words.AddText(std::string_view(plain).substr(at, rd - at));
    const int length = std::stoi(words.PopLast());
    const size_t start = rd + 4;
    AppendCharstring(words, plain.substr(start, size_t(length)));
    at = start + size_t(length);
  }
  return words;
}

Words DisassembledPrivatePart(const std::filesystem::path& path) {
  const auto disassembly = quill::testing::RunProgram({{"t1disasm", path.string()}, "", "", true});
  EXPECT_EQ(disassembly.status, 0) << "t1disasm " << path << disassembly.errors;
  const std::string& text = disassembly.output;
  const size_t start = text.find("currentfile eexec");
  const size_t stop = text.find("closefile", start);
  Words words;
  if (start == std::string::npos || stop == std::string::npos) return words;
  words.AddText(std::string_view(text).substr(start + 17, stop + 9 - start - 17));
  return words;
}

ObjRef Get(ObjRef dict, std::string_view key) {
  const ObjRef name = FindMName(kClassMName, key);
  if (dict == kNullObject || Send(dict, kMsgMDictKnown, name) == 0) return kNullObject;
  return static_cast<ObjRef>(Send(dict, kMsgMDictGet, name));
}

class UrwFontsTest : public PostScriptTest {};

// CRC-32 (the zlib polynomial): a short fingerprint both sides can compute.
uint64_t Fingerprint(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string OurDecryptedSection(const std::string& font) {
  const size_t eexec = font.find("currentfile eexec");
  EexecFilter filter(MemoryOf(font.substr(eexec + 18)));
  return ReadAll(filter);
}

TEST_F(UrwFontsTest, DecryptionEqualsT1disasm) {
  const auto fonts = UrwFonts();
  ASSERT_EQ(fonts.size(), 35u) << "fonts-urw-base35 is installed by scripts/setup";
  int compared = 0;
  for (const auto& path : fonts) {
    const Words theirs = DisassembledPrivatePart(path);
    // t1disasm cannot decrypt two of the fonts (its output stays binary); fontTools judges
    // those below.
    if (theirs.Count() == 0) continue;
    ++compared;
    const Words ours = OurPrivatePart(FileBytes(path));
    EXPECT_GT(ours.Count(), 1000u) << path;
    EXPECT_EQ(ours.Count(), theirs.Count()) << path;
    const std::string& a = ours.Text();
    const std::string& b = theirs.Text();
    size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(a, b) << path << ": first difference at byte " << first << ": "
                    << a.substr(first > 40 ? first - 40 : 0, 80) << " vs "
                    << b.substr(first > 40 ? first - 40 : 0, 80);
  }
  EXPECT_GE(compared, 33);
}

TEST_F(UrwFontsTest, DecryptionEqualsFontTools) {
  const char* script = R"(
import sys, zlib
from fontTools.misc import eexec
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    at = data.find(b'currentfile eexec') + 18
    plain, _ = eexec.decrypt(data[at:], 55665)
    print(len(plain) - 4, zlib.crc32(plain[4:]))
)";
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
  // The two fonts t1disasm cannot decrypt, and one it can as a check on this judge.
  std::vector<std::filesystem::path> fonts;
  for (const char* name : {"C059-Italic", "P052-Italic", "NimbusSans-Regular"}) {
    fonts.push_back(std::filesystem::path(kUrwFolder) / (std::string(name) + ".t1"));
  }
  for (const auto& path : fonts) argv.push_back(path.string());
  const auto judge = quill::testing::RunProgram({argv, "", "", true});
  ASSERT_EQ(judge.status, 0) << "python3-fonttools is installed by scripts/setup" << judge.errors;
  const std::string& output = judge.output;
  std::istringstream lines(output);
  for (const auto& path : fonts) {
    size_t length = 0;
    uint64_t fingerprint = 0;
    lines >> length >> fingerprint;
    const std::string ours = OurDecryptedSection(FileBytes(path));
    EXPECT_EQ(ours.size(), length) << path;
    EXPECT_EQ(Fingerprint(ours), fingerprint) << path;
  }
}

// Every fifth font (the run is slow under the sanitizers); the decryption tests cover all.
TEST_F(UrwFontsTest, FontsRunInARestrictedExecutive) {
  const auto fonts = UrwFonts();
  for (size_t i = 0; i < fonts.size(); i += 5) {
    const auto& path = fonts[i];
    const std::string font = FileBytes(path);
    OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
    SetErrorBudget(executive, 1);  // the first failure ends the run
    EXPECT_EQ(FailureOf([&] { XRunText(executive, font); }), 0) << path;
    const ObjRef directory = Get(SystemDict(executive), "FontDirectory");
    const ObjRef dict = Get(directory, path.stem().string());
    ASSERT_NE(dict, kNullObject) << path << " defined its font";
    const ObjRef charstrings = Get(dict, "CharStrings");
    ASSERT_NE(charstrings, kNullObject) << path;
    // Each glyph is a "/name {" pair of the CharStrings dictionary in the decrypted words.
    const std::string words = OurPrivatePart(font).Text();
    size_t glyphs = 0;
    for (size_t w = words.find("/CharStrings"); w != std::string::npos;) {
      w = words.find(" {", w + 1);
      if (w == std::string::npos) break;
      const size_t name = words.rfind(' ', w - 1);
      if (name != std::string::npos && words[name + 1] == '/') ++glyphs;
      ++w;
    }
    EXPECT_GT(glyphs, 100u) << path;
    EXPECT_EQ(size_t(DictGetCount(charstrings)), glyphs) << path;
    EXPECT_NE(Get(charstrings, ".notdef"), kNullObject) << path;
    const ObjRef subrs = Get(Get(dict, "Private"), "Subrs");
    EXPECT_NE(subrs, kNullObject) << path;
  }
}

}  // namespace
