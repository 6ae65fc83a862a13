#include "fontlib/font/afm_file.h"
#include "fontlib/font/afm_keywords.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "bytes/whole_file.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {
namespace {

constexpr std::string_view kKeywords[] = {
#define AFM_KEYWORD(position, text) text,
#include "fontlib/font/afm_keywords.def"
#undef AFM_KEYWORD
};

using namespace afm;

constexpr size_t kLineLimit = 65534;   // characters kept of one line
constexpr int kPanoseProportionByte = 3;  // PANOSE byte of the proportion
constexpr uint8_t kMonospacedProportion = 9;
constexpr uint16_t kAfmSymbolCharSet = 200;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int16_t Clamp16(long v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The file's text read word by word and line by line.
class AfmWords {
 public:
  explicit AfmWords(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }

  // The next word, across line ends; empty at the end.
  std::string_view Word() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    const size_t start = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  // The rest of the current line, without characters below '!' before its first kept one;
  // the line end is consumed. At most kLineLimit characters; the rest waits for the next read.
  std::string RestOfLine() {
    while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) < '!' && text_[at_] != '\r' && text_[at_] != '\n')
      ++at_;
    std::string line;
    while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') {
      if (line.size() == kLineLimit) return line;
      line.push_back(text_[at_++]);
    }
    if (at_ < text_.size()) ++at_;
    return line;
  }
  void SkipLine() { RestOfLine(); }
  // A whole line (empty lines too); false at the end.
  bool Line(std::string* line) {
    if (AtEnd()) return false;
    line->clear();
    while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') {
      if (line->size() == kLineLimit) return true;
      line->push_back(text_[at_++]);
    }
    if (at_ < text_.size() && text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    if (at_ < text_.size()) ++at_;
    return true;
  }
  double Number() { return std::strtod(std::string(Word()).c_str(), nullptr); }
  long Integer() { return std::strtol(std::string(Word()).c_str(), nullptr, 10); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// The tokens of a character or kerning line: separated by blanks, line ends and ';'.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  return tokens;
}

long BasedInteger(const std::string& token) { return std::strtol(token.c_str(), nullptr, 0); }

void ReadCharacters(FONTMETRICS& m, AfmWords& in) {
  in.SkipLine();
  std::string line;
  while (in.Line(&line)) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (AfmKeyword(tokens[0]) == kEndCharMetrics) return;
    auto* glyph = new CHARMETRICS();
    int32_t code = -1;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const bool more = i + 1 < tokens.size();
      switch (AfmKeyword(tokens[i])) {
        case kC:
          if (more) code = static_cast<int32_t>(BasedInteger(tokens[++i]));
          break;
        case kWX:
          if (more) glyph->width = static_cast<int32_t>(BasedInteger(tokens[++i]));
          break;
        case kN:
          if (more) glyph->SetName(tokens[++i].c_str());
          break;
        case kB:
          if (i + 4 < tokens.size()) {
            const int16_t left = Clamp16(std::strtol(tokens[i + 1].c_str(), nullptr, 10));
            const int16_t bottom = Clamp16(std::strtol(tokens[i + 2].c_str(), nullptr, 10));
            const int16_t right = Clamp16(std::strtol(tokens[i + 3].c_str(), nullptr, 10));
            const int16_t top = Clamp16(std::strtol(tokens[i + 4].c_str(), nullptr, 10));
            glyph->box = BOX(left, bottom, right, top);
            i += 4;
          }
          break;
        default:
          break;
      }
    }
    m.glyphs.Append(&glyph, 1);
    if (code >= 0 && code <= 255 && code < m.encoding.names.count && glyph->name != nullptr) {
      char** slot = &m.encoding.names.data[code];
      SetString(slot, glyph->name);
    }
  }
}

// The first glyph of each name, for the kerning pairs. The record only grows while it is
// read and a glyph's name is set before the glyph joins it, so the glyphs appended since the
// last look-up are taken in as they come.
class GlyphsByName {
 public:
  // The position of the first glyph of the name, or -1.
  int32_t Find(const FONTMETRICS& m, const std::string& name) {
    for (; taken_ < m.glyphs.count; ++taken_) {
      const char* glyphName = m.glyphs.data[taken_]->name;
      if (glyphName != nullptr) first_.emplace(glyphName, taken_);
    }
    const auto found = first_.find(name);
    return found != first_.end() ? found->second : -1;
  }

 private:
  std::unordered_map<std::string, int32_t> first_;
  int32_t taken_ = 0;
};

void ReadKerning(FONTMETRICS& m, AfmWords& in, GlyphsByName& names) {
  in.SkipLine();
  std::string line;
  while (in.Line(&line)) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (AfmKeyword(tokens[0]) != kKPX) return;
    if (tokens.size() < 4) continue;
    const int32_t first = names.Find(m, tokens[1]);
    const int32_t second = names.Find(m, tokens[2]);
    if (first < 0 || second < 0) continue;
    m.glyphs.data[first]->SetPairValue(second, static_cast<int32_t>(std::strtol(tokens[3].c_str(), nullptr, 10)));
  }
}

void ReadComment(FONTMETRICS& m, AfmWords& in) {
  const std::string_view word = in.Word();
  switch (AfmKeyword(word)) {
    case kCopyright:
      SetString(&m.info.description, in.RestOfLine().c_str());
      break;
    case kUniqueID:
      m.info.uniqueID = static_cast<int32_t>(in.Integer());
      break;
    default:
      in.SkipLine();
      break;
  }
}

}  // namespace

std::string_view afm::Text(Keyword keyword) { return kKeywords[keyword]; }

int32_t AfmKeyword(std::string_view word) {
  for (size_t i = 0; i < std::size(kKeywords); ++i)
    if (word.size() == kKeywords[i].size() && strncasecmp(word.data(), kKeywords[i].data(), word.size()) == 0)
      return static_cast<int32_t>(i);
  return -1;
}

void ReadAfmText(FONTMETRICS* metrics, std::string_view text) {
  FONTMETRICS& m = *metrics;
  AfmWords in(text);
  GlyphsByName names;
  while (!in.AtEnd()) {
    const std::string_view word = in.Word();
    if (word.empty()) break;
    switch (AfmKeyword(word)) {
      case kComment: ReadComment(m, in); break;
      case kVersion: SetString(&m.info.version, in.RestOfLine().c_str()); break;
      // The notice is the copyright text, which the writer writes under this keyword.
      case kNotice: SetString(&m.info.copyright, in.RestOfLine().c_str()); break;
      case kFontBBox: {
        int32_t v[4];
        for (int32_t& value : v) value = RoundToInt(in.Number());
        m.master.fontBBox = BOX(v[0], v[1], v[2], v[3]);
        break;
      }
      case kFontName: SetString(&m.info.fontName, in.RestOfLine().c_str()); break;
      case kFullName: {
        const std::string name = in.RestOfLine();
        SetString(&m.info.fullName, name.c_str());
        SetString(&m.info.compatibleFullName, name.c_str());
        break;
      }
      case kFamilyName: {
        const std::string name = in.RestOfLine();
        SetString(&m.info.familyName, name.c_str());
        SetString(&m.info.msMenuName, name.c_str());
        SetString(&m.info.appleName, name.c_str());
        break;
      }
      case kWeight: SetString(&m.info.weightWord, std::string(in.Word()).c_str()); break;
      case kItalicAngle: m.info.italicAngle = in.Number(); break;
      case kIsFixedPitch:
        if (strcasecmp(std::string(in.Word()).c_str(), "true") == 0) {
          m.info.isFixedPitch = 1;
          m.info.panose[kPanoseProportionByte] = kMonospacedProportion;
        } else {
          m.info.isFixedPitch = 0;
        }
        break;
      case kUnderlinePosition: m.info.underlinePosition = Clamp16(in.Integer()); break;
      case kUnderlineThickness: m.info.underlineThickness = Clamp16(in.Integer()); break;
      case kCapHeight: m.master.capHeight = static_cast<int32_t>(in.Integer()); break;
      case kXHeight: m.master.xHeight = static_cast<int32_t>(in.Integer()); break;
      case kDescender: m.master.descender = static_cast<int32_t>(in.Integer()); break;
      case kAscender: m.master.ascender = static_cast<int32_t>(in.Integer()); break;
      case kStartCharMetrics: ReadCharacters(m, in); break;
      case kStartKernPairs:
        ReadKerning(m, in, names);
        break;
      case kEncodingScheme:
        switch (AfmKeyword(in.Word())) {
          case kStandardEncoding:
          case kAdobeStandardEncoding:
            m.encodingKind = 1;
            m.info.windowsCharSet = 0;
            break;
          case kFontSpecific:
            m.encodingKind = 0;
            m.info.windowsCharSet = kAfmSymbolCharSet;
            break;
          default:
            break;
        }
        break;
      default: in.SkipLine(); break;
    }
  }
}

int32_t ReadAfmFile(FONTMETRICS* metrics, const char* path) {
  std::vector<uint8_t> bytes;
  if (path == nullptr || !bytes::ReadWholeFile(path, &bytes)) return 1;
  ReadAfmText(metrics, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return 0;
}

}  // namespace fontlib
