// Helpers of the Type 1 writer's tests: a FONT written to bytes, the segments of a PFB, the
// decrypted eexec part, and the text t1disasm makes of a written font.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

// The box Ghostscript draws glyph A of a written font in at the font's own weight vector, at
// 1000 points so that a point is a font unit: "xMin yMin xMax yMax" rounded, "" when gs is
// missing, else the error it reports. Its FreeType bridge does not rebuild Multiple Master
// programs, so its own Type 1 interpreter (which blends through the WeightVector) draws.
inline std::string GhostscriptBoxOfA(const std::string& path, const std::string& fontName) {
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dDisableFAPI", "-sDEVICE=bbox", "--permit-file-read=" + path,
              "-c", "(" + path + ") (r) file .loadfont /" + fontName + " findfont 1000 scalefont setfont 0 0 moveto (A) show showpage"};
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  if (r.status == -1) return "";
  const size_t at = r.output.find("%%HiResBoundingBox:");
  if (r.status != 0 || at == std::string::npos) return "gs failed: " + r.output;
  double box[4] = {};
  if (std::sscanf(r.output.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) != 4) {
    return "unreadable: " + r.output;
  }
  std::string out;
  for (double v : box) out += (out.empty() ? "" : " ") + std::to_string(std::lround(v));
  return out;
}

// One instance of a Multiple Master font the kit's tx dumps: its design coordinate and the
// dump of glyph A expected there.
struct KitInstance {
  const char* design;
  const char* glyph;
};

// Glyph A of each instance as tx -dump -U draws it; nothing when the kit is not installed.
inline void ExpectKitInstancesOfA(const std::string& path, const std::vector<KitInstance>& instances) {
  for (const KitInstance& i : instances) {
    const auto dumped = quill::testing::RunProgram({"/usr/libexec/afdko/tx", "-dump", "-6", "-U", i.design, path});
    if (dumped.status == -1) return;
    EXPECT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_NE(dumped.output.find(std::string("{A,0x41,\n  ") + i.glyph), std::string::npos) << i.design << "\n" << dumped.output;
  }
}

}  // namespace fontlib::test
