// Helpers of the Type 1 writer's tests: a FONT written to bytes, the segments of a PFB, the
// decrypted eexec part, and the text t1disasm makes of a written font.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlib/formats/t1_writer.h"
#include "sfnt/type1_cipher.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {

struct Written {
  std::vector<uint8_t> bytes;
  int result = 0;
  int16_t error = 0;
};

inline Written WriteType1(FONT* font, uint32_t options, int ascii, const T1Progress& progress = nullptr) {
  T1ESTREAM writer("/nonexistent/unused.pfb", ascii);
  Written out;
  out.result = writer.Generate(font, options, nullptr, nullptr, progress);
  out.error = writer.error;
  out.bytes = writer.Bytes();
  return out;
}

struct PfbSegment {
  int type = 0;
  std::string data;
};

// The segments of a PFB file in order; type 3 ends the list.
inline std::vector<PfbSegment> Segments(const std::vector<uint8_t>& bytes) {
  std::vector<PfbSegment> out;
  size_t at = 0;
  while (at + 2 <= bytes.size() && bytes[at] == 0x80) {
    PfbSegment s;
    s.type = bytes[at + 1];
    if (s.type == 3) {
      out.push_back(s);
      break;
    }
    if (at + 6 > bytes.size()) break;
    const size_t n = bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | size_t{bytes[at + 5]} << 24;
    if (at + 6 + n > bytes.size()) break;
    s.data.assign(bytes.begin() + static_cast<long>(at) + 6, bytes.begin() + static_cast<long>(at + 6 + n));
    out.push_back(s);
    at += 6 + n;
  }
  return out;
}

// The eexec part of a PFB, decrypted, its four lead bytes dropped.
inline std::string DecryptedPart(const std::vector<uint8_t>& pfb) {
  std::vector<PfbSegment> s = Segments(pfb);
  if (s.size() < 2) return "";
  std::string data = s[1].data;
  sfnt::DecryptType1(std::span(reinterpret_cast<uint8_t*>(data.data()), data.size()), sfnt::kEexecKey);
  return data.size() >= 4 ? data.substr(4) : "";
}

// t1disasm's text of a written font; the status goes to *status.
inline std::string Disassembled(const std::vector<uint8_t>& bytes, int* status) {
  quill::testing::ScratchDir scratch;
  quill::testing::WriteFileBytes(scratch.Path("font.pfb"), bytes);
  quill::testing::ProgramRun run;
  run.argv = {"t1disasm", scratch.Path("font.pfb")};
  run.separateErrors = true;
  quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  *status = r.status == 0 && r.errors.empty() ? 0 : (r.status != 0 ? r.status : 1);
  return r.output;
}

// The lines of one glyph's charstring as t1disasm shows it ("/name {" to "} ND"), each line
// trimmed and joined with single spaces.
inline std::string GlyphProgram(const std::string& text, const std::string& name) {
  const std::string head = "/" + name + " {";
  size_t at = text.find("\n" + head + "\n");
  if (at == std::string::npos) return "(missing)";
  at += head.size() + 2;
  const size_t end = text.find("}", at);
  std::string out;
  for (size_t i = at; i < end; ++i) {
    const char c = text[i];
    if (c == '\t') continue;
    if (c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace fontlib::test
