// Helpers of the side-file tests: records of named glyphs, the lines of a text, little-endian
// fields of a binary file, and an AFM file as fontTools' afmLib reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/font_metrics.h"
#include "tests/support/run_program.h"

namespace fontlib::testing {

inline CHARMETRICS* AddGlyph(FONTMETRICS& m, const char* name, int32_t width, BOX box = BOX(0, 0, 0, 0)) {
  auto* g = new CHARMETRICS();
  g->SetName(name);
  g->width = width;
  g->box = box;
  m.glyphs.Append(&g, 1);
  return g;
}

// The lines of a text without their line ends.
inline std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    lines.push_back(text.substr(at, next - at));
  EXPECT_EQ(at, text.size()) << "the text ends with a line end";
  return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline uint32_t LittleEndian(const std::vector<uint8_t>& file, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | file.at(at + static_cast<size_t>(i));
  return v;
}

// "W name width" for every glyph and "K left right value" for every pair, sorted, as
// fontTools' afmLib reads each file, from one Python process for them all; a file afmLib
// cannot read has an empty dump, and every dump is empty when Python cannot be run.
inline std::vector<std::string> AfmLibDumps(const std::vector<std::string>& paths) {
  constexpr const char* kDump =
      "import sys\n"
      "from fontTools.afmLib import AFM\n"
      "for path in sys.argv[1:]:\n"
      "    try:\n"
      "        a = AFM(path)\n"
      "        for n in sorted(a._chars): print('W', n, a._chars[n][1])\n"
      "        for (l, r) in sorted(a._kerning): print('K', l, r, a._kerning[(l, r)])\n"
      "    except Exception:\n"
      "        print('!')\n"
      "    print('=')\n";
  std::vector<std::string> dumps(paths.size());
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kDump};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string output;
  if (paths.empty() || !std::filesystem::exists("/usr/bin/python3") ||
      quill::testing::RunProgram(argv, &output) != 0)
    return dumps;
  // A line "=" ends each file's dump and a line "!" marks a file afmLib could not read: no
  // line of a dump is either.
  size_t file = 0;
  std::vector<bool> unread(paths.size());
  std::istringstream lines(output);
  for (std::string line; file < dumps.size() && std::getline(lines, line);) {
    if (line == "=") {
      ++file;
    } else if (line == "!") {
      unread[file] = true;
    } else {
      dumps[file] += line + "\n";
    }
  }
  EXPECT_EQ(file, dumps.size()) << "afmLib's dumps end early:\n" << output;
  for (size_t i = 0; i < dumps.size(); ++i)
    if (unread[i] || file != dumps.size()) dumps[i].clear();
  return dumps;
}

inline std::string AfmLibDump(const std::string& path) { return AfmLibDumps({path}).front(); }

}  // namespace fontlib::testing
