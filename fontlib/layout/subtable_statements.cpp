// Each lookup subtable's rules as feature-file statements, written after its lookup's
// "lookup" line and lookupflag statement. Every statement starts with four blanks (a
// commented-out pair statement with "#" before them) and ends with ";" and a line feed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bytes/decimal_text.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/feature_text.h"

namespace fontlib::layout {

namespace {

constexpr const char* kIndent = "    ";

void EndStatement(std::string& out) { out += ";\n"; }

void AppendNumber(std::string& out, int32_t n) {
  bytes::AppendDecimal(out, n);
}

// The name of the font's glyph g, for glyph pairs kept as ids.
const char* GlyphIdName(const OT_DATA& data, uint16_t g, char* scratch, size_t size) {
  const GLYPH* glyph = data.textFont != nullptr ? data.textFont->GetGlyph(g) : nullptr;
  if (glyph != nullptr && glyph->GetName() != nullptr && glyph->GetName()[0] != 0) return glyph->GetName();
  std::snprintf(scratch, size, "_%u", static_cast<unsigned>(g));
  return scratch;
}

}  // namespace

void WriteValueText(std::string& out, const OT_VALUE& v) {
  out += '<';
  for (int32_t f = OT_VALUE::XPlacement; f <= OT_VALUE::YAdvance; ++f) {
    if (f > 0) out += ' ';
    AppendNumber(out, v.values[f]);
  }
  out += '>';
}

void WritePairValueText(std::string& out, const OT_VALUE& v) {
  if (v.values[OT_VALUE::XPlacement] == 0 && v.values[OT_VALUE::YPlacement] == 0 && v.values[OT_VALUE::YAdvance] == 0) {
    AppendNumber(out, v.values[OT_VALUE::XAdvance]);
  } else {
    WriteValueText(out, v);
  }
}

void WriteAnchorText(std::string& out, const OT_LIST_RECORD& anchor) {
  if (anchor.x.pointIndex == kAnchorAbsent) {
    out += "<anchor NULL>";
    return;
  }
  out += "<anchor ";
  AppendNumber(out, anchor.x.value);
  out += ' ';
  AppendNumber(out, anchor.y.value);
  if (anchor.x.pointIndex >= 0) {
    out += " contourpoint ";
    AppendNumber(out, anchor.x.pointIndex);
  }
  out += '>';
}

// ---- substitutions ----

void OT_LSS_SINGLE::WriteFeatureText(std::string& out, OT_DATA* data) {
  if (coverage.classIndex < 0 && substitutes.classIndex < 0) {
    const int32_t n = coverage.Count();
    for (int32_t k = 0; k < (n + 3) / 4; ++k) {
      out += kIndent;
      out += "sub ";
      WriteCoverageText(out, coverage, *data, 4 * k, 4, kBracketsForMany);
      out += " by ";
      WriteCoverageText(out, substitutes, *data, 4 * k, 4, kBracketsForMany);
      EndStatement(out);
    }
    return;
  }
  out += kIndent;
  out += "sub ";
  WriteCoverageText(out, coverage, *data, 0, -1, kBracketsForMany);
  out += " by ";
  WriteCoverageText(out, substitutes, *data, 0, -1, kBracketsForMany);
  EndStatement(out);
}

void OT_LSS_MULTIPLE::WriteFeatureText(std::string& out, OT_DATA* data) {
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(sequences.size()); ++i) {
    out += kIndent;
    out += "sub ";
    WriteFeatureName(out, coverage.At(i).name);
    out += " by ";
    WriteCoverageText(out, *sequences[static_cast<size_t>(i)], *data, 0, -1, kNoBrackets);
    EndStatement(out);
  }
}

void OT_LSS_ALTERNATE::WriteFeatureText(std::string& out, OT_DATA* data) {
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(sequences.size()); ++i) {
    const OT_COVERAGE& set = *sequences[static_cast<size_t>(i)];
    out += kIndent;
    out += "sub ";
    WriteFeatureName(out, coverage.At(i).name);
    out += set.Count() == 1 ? " by " : " from ";
    WriteCoverageText(out, set, *data, 0, -1, kBracketsForMany);
    EndStatement(out);
  }
}

void OT_LSS_LIGATURE::WriteFeatureText(std::string& out, OT_DATA* data) {
  for (int32_t i = 0; i < ligatures.Count() && i < static_cast<int32_t>(components.size()); ++i) {
    out += kIndent;
    out += "sub ";
    WriteCoverageText(out, *components[static_cast<size_t>(i)], *data, 0, -1, kNoBrackets);
    out += " by ";
    WriteFeatureName(out, ligatures.At(i).name);
    EndStatement(out);
  }
}

void OT_LSS_CHAINED_CONTEXT::WriteFeatureText(std::string& out, OT_DATA* data) {
  for (auto& rule : rules) {
    if (!rule) continue;
    const auto inputs = static_cast<int32_t>(rule->input.size());
    std::vector<int32_t> nestedAt(static_cast<size_t>(inputs), -1);
    int32_t nestedCount = 0;
    bool lastIsLigature = false;
    for (int32_t p = 0; p < inputs; ++p) {
      nestedAt[static_cast<size_t>(p)] = rule->FindLookupForInput(p, data);
      OT_LOOKUP* nested = data->LookupAt(nestedAt[static_cast<size_t>(p)]);
      if (nested == nullptr) continue;
      ++nestedCount;
      lastIsLigature = nested->lookupType == 4;
      OT_COVERAGE& at = *rule->input[static_cast<size_t>(p)];
      if (at.Count() == 0) {
        for (auto& s : nested->subtables) s->CollectInput(&at);
      }
    }
    const bool substitutes = !rule->records.empty();
    // A rule whose lookup records find no lookup changes nothing, and "by" would have
    // nothing to follow it.
    if (substitutes && nestedCount == 0) continue;
    out += substitutes ? "    sub" : "    ignore sub";
    for (auto b = rule->backtrack.rbegin(); b != rule->backtrack.rend(); ++b) {
      out += ' ';
      WriteCoverageText(out, **b, *data, 0, -1, kBracketsForMany);
    }
    for (int32_t p = 0; p < inputs; ++p) {
      out += ' ';
      WriteCoverageText(out, *rule->input[static_cast<size_t>(p)], *data, 0, -1, kBracketsForMany);
      if (substitutes ? nestedAt[static_cast<size_t>(p)] >= 0 && data->LookupAt(nestedAt[static_cast<size_t>(p)]) != nullptr
                      : p == 0) {
        out += '\'';
      }
    }
    for (auto& a : rule->lookahead) {
      out += ' ';
      WriteCoverageText(out, *a, *data, 0, -1, kBracketsForMany);
    }
    if (substitutes) {
      out += " by";
      for (int32_t p = 0; p < inputs; ++p) {
        OT_LOOKUP* nested = data->LookupAt(nestedAt[static_cast<size_t>(p)]);
        if (nested == nullptr) continue;
        int32_t r = 1;
        for (int32_t q = p + 1; q < inputs; ++q) {
          if (nestedAt[static_cast<size_t>(q)] == nestedAt[static_cast<size_t>(p)]) ++r;
        }
        r = std::min(r, inputs - p);
        OT_COVERAGE result;
        const OT_COVERAGE& first = *rule->input[static_cast<size_t>(p)];
        for (int32_t m = 0; m < first.Count(); ++m) {
          OT_COVERAGE run, output;
          for (int32_t t = 0; t < r; ++t) {
            const OT_COVERAGE& c = *rule->input[static_cast<size_t>(p + t)];
            if (c.Count() > 0) run.Add(c.At(std::min(m, c.Count() - 1)));
          }
          if (data->nestingDepth < OT_DATA::kMaxNesting) {
            ++data->nestingDepth;
            nested->ApplySubstitution(run, &output, data, 0);
            --data->nestingDepth;
          }
          for (const OT_GLYPHREF& g : output.glyphs) result.Add(g);
        }
        out += ' ';
        if (nestedCount > 1 && lastIsLigature) {
          if (result.Count() > 0) WriteFeatureName(out, result.At(0).name);
          break;
        }
        // A multiple substitution's output is a sequence, not a set of alternatives.
        WriteCoverageText(out, result, *data, 0, -1, nested->lookupType == 2 ? kNoBrackets : kBracketsForMany);
        p += r - 1;
      }
    }
    EndStatement(out);
  }
}

// ---- positioning ----

void OT_LSP_SINGLE::WriteFeatureText(std::string& out, OT_DATA* data) {
  if (values.size() == 1) {
    const int32_t statements = coverage.classIndex < 0 ? (coverage.Count() + 3) / 4 : 1;
    for (int32_t k = 0; k < statements; ++k) {
      out += kIndent;
      out += "pos ";
      WriteCoverageText(out, coverage, *data, 4 * k, 4, kBracketsForMany);
      out += ' ';
      WriteValueText(out, values[0]);
      EndStatement(out);
    }
    return;
  }
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(values.size()); ++i) {
    out += kIndent;
    out += "pos ";
    WriteFeatureName(out, coverage.At(i).name);
    out += ' ';
    WriteValueText(out, values[static_cast<size_t>(i)]);
    EndStatement(out);
  }
}

void OT_LSP_PAIR::WriteFeatureText(std::string& out, OT_DATA* data) {
  char scratch[2][16];
  auto writeValues = [&](auto&& writeFirst, auto&& writeSecond, const OT_VALUE& v1, const OT_VALUE& v2) {
    out += writerMark != 0 ? "#    pos " : "    pos ";
    writeFirst();
    if (valueFormat2 == 0) {
      out += ' ';
      writeSecond();
      if (valueFormat1 != 0) {
        out += ' ';
        WritePairValueText(out, v1);
      }
    } else {
      // A value for the second glyph needs a value record after each glyph.
      out += ' ';
      if (valueFormat1 != 0) {
        WriteValueText(out, v1);
      } else {
        out += "<NULL>";
      }
      out += ' ';
      writeSecond();
      out += ' ';
      WriteValueText(out, v2);
    }
    EndStatement(out);
  };
  // Each glyph's name as a statement writes it, worked out when first asked for: a kerning
  // subtable names the same few hundred glyphs in thousands of pairs.
  std::vector<std::string> glyphNames;  // by glyph id, empty until asked for
  // A statement of two names and a value takes some 30 bytes.
  MakeRoom(out, 32 * (glyphPairs.size() + records.size()));
  ForEachPair(
      [&](uint16_t a, uint16_t b, const OT_VALUE& v1, const OT_VALUE& v2) {
        const bool brackets = format == 2;
        auto name = [&](uint16_t g, int k) {
          if (g >= glyphNames.size()) glyphNames.resize(size_t{g} + 1);
          std::string& written = glyphNames[g];
          if (written.empty())
            WriteFeatureName(written, GlyphIdName(*data, g, scratch[k], sizeof scratch[k]));
          if (brackets) out += '[';
          out += written;
          if (brackets) out += ']';
        };
        writeValues([&] { name(a, 0); }, [&] { name(b, 1); }, v1, v2);
      },
      [&](const OT_PAIRRECORD& r) {
        if (r.first.classIndex >= 0 && r.first.classIndex < static_cast<int32_t>(data->classTable.size()) &&
            std::string(data->classTable[static_cast<size_t>(r.first.classIndex)].name) == "_space" &&
            r.first.Count() > 100 && r.second.Count() < 4) {
          return;
        }
        const int32_t mode = format == 2 || r.first.Count() > 1 || r.second.Count() > 1 ? kAlwaysBrackets : kNoBrackets;
        writeValues([&] { WriteCoverageText(out, r.first, *data, 0, -1, mode); },
                    [&] { WriteCoverageText(out, r.second, *data, 0, -1, mode); }, r.value1, r.value2);
      });
}

void OT_LSP_CURSIVE::WriteFeatureText(std::string& out, OT_DATA*) {
  for (int32_t i = 0; i < coverage.Count() && i < static_cast<int32_t>(records.size()); ++i) {
    out += kIndent;
    out += "pos cursive ";
    WriteFeatureName(out, coverage.At(i).name);
    out += ' ';
    WriteAnchorText(out, records[static_cast<size_t>(i)].entry);
    out += ' ';
    WriteAnchorText(out, records[static_cast<size_t>(i)].exit);
    EndStatement(out);
  }
}

void OT_LSP_MARKTOBASE::WriteFeatureText(std::string& out, OT_DATA* data) {
  // Mark classes are named afresh each time a subtable is written, so a lookup written in
  // full twice never defines a glyph twice in one class.
  const int32_t set = ++data->markClassCount;
  auto className = [&](uint16_t c) { return "@mark" + std::to_string(set) + "_" + std::to_string(c); };
  std::vector<bool> used(classCount, false);
  for (uint16_t c = 0; c < classCount; ++c) {
    for (int32_t j = 0; j < markCoverage.Count() && j < static_cast<int32_t>(markRecords.size()); ++j) {
      const OT_MARKRECORD& record = markRecords[static_cast<size_t>(j)];
      if (record.markClass != c) continue;
      used[c] = true;
      out += kIndent;
      out += "markClass ";
      WriteFeatureName(out, markCoverage.At(j).name);
      out += ' ';
      WriteAnchorText(out, record.anchor);
      out += ' ' + className(c);
      EndStatement(out);
    }
  }
  // One statement per base glyph with the anchor of every class it has: a base's anchors are
  // given together.
  for (int32_t j = 0; j < baseCoverage.Count(); ++j) {
    std::string marks;
    for (uint16_t c = 0; c < classCount; ++c) {
      const size_t at = static_cast<size_t>(j) * classCount + c;
      if (!used[c] || at >= baseAnchors.size() || baseAnchors[at].x.pointIndex == kAnchorAbsent) continue;
      marks += ' ';
      WriteAnchorText(marks, baseAnchors[at]);
      marks += " mark " + className(c);
    }
    if (marks.empty()) continue;
    out += kIndent;
    out += "pos base ";
    WriteFeatureName(out, baseCoverage.At(j).name);
    out += marks;
    EndStatement(out);
  }
}

}  // namespace fontlib::layout
