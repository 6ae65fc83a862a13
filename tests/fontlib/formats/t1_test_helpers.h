// Helpers of the Type 1 reader's tests: reading a font from bytes or a file, and a textual
// picture of a FONT (names, outlines, metrics, hints, components) to compare two reads.
#pragma once

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib::test {

struct ReadResult {
  std::unique_ptr<FONT> font;
  int result = 0;
  uint16_t error = 0;
};

inline ReadResult ReadType1(std::vector<uint8_t> bytes) {
  T1_PARSER parser(std::move(bytes));
  FONT* font = nullptr;
  ReadResult out;
  out.result = Type1Reader::ImportFont(&parser, &font, nullptr);
  out.error = parser.error;
  out.font.reset(font);
  return out;
}

// One path as text: "M x y", "L x y", "C x1 y1 x2 y2 x y" per node of one master, each
// point scaled by (sx, sy) about the origin (rounded) and moved by (dx, dy).
inline std::string OutlineText(const CONTOUR& c, int32_t m, int dx = 0, int dy = 0, double sx = 1.0, double sy = 1.0) {
  std::string out;
  for (int32_t i = 0; i < c.nodeCount; ++i) {
    const NODE* node = c.GetNode(i);
    // Appended piece by piece: the points are most of a real font's text.
    auto pt = [&](int p) {
      SHORTPOINT s = node->Point(c.masters, m, p);
      out += ' ';
      out += std::to_string(std::lround(s.x * sx) + dx);
      out += ' ';
      out += std::to_string(std::lround(s.y * sy) + dy);
    };
    switch (node->GetType()) {
      case kNodeMove:
        out += 'M';
        pt(0);
        break;
      case kNodeLine:
        out += 'L';
        pt(0);
        break;
      case kNodeCubic:
        out += 'C';
        pt(1);
        pt(2);
        pt(0);
        break;
      default:
        out += '?';
    }
    out += '\n';
  }
  return out;
}

inline std::string FontPicture(const FONT& font) {
  std::string out;
  auto text = [](const char* t) { return std::string(t != nullptr ? t : "(null)"); };
  out += text(font.info.fontName) + "|" + text(font.info.fullName) + "|" + text(font.info.familyName) + "|" +
         text(font.info.version) + "|" + text(font.info.copyright) + "|" + std::to_string(font.info.unitsPerEm) + "|" +
         std::to_string(font.info.italicAngle) + "|" + std::to_string(font.info.blueValuesCount) + "\n";
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    out += text(g->GetName()) + " w" + std::to_string(g->advances[0].x);
    if (g->hints != nullptr) {
      out += " h" + std::to_string(g->hints->horizontal->count) + " v" + std::to_string(g->hints->vertical->count) +
             " p" + std::to_string(g->hints->program.count);
    }
    if (g->components != nullptr) {
      for (int32_t k = 0; k < g->components->count; ++k) {
        const COMPONENT& c = g->components->data[k];
        out += " c" + std::to_string(c.glyph) + "@" + std::to_string(c.offsets[0].x) + "," + std::to_string(c.offsets[0].y);
      }
    }
    out += "\n" + OutlineText(*g, 0);
  }
  return out;
}

// The first line where two pictures differ, with its number; empty when they are equal.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t line = 1, start = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      auto lineAt = [&](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
      return "line " + std::to_string(line) + ": \"" + lineAt(a) + "\" vs \"" + lineAt(b) + "\"";
    }
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

}  // namespace fontlib::test
