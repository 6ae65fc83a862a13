#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/font/classes_file.h"
#include "fontlib/font/feature_names.h"
#include "fontlib/font/font.h"

namespace fontlib {
namespace {

constexpr size_t kFirstLineLimit = 254;
constexpr int32_t kAssistLeft = 0x400, kAssistRight = 0x800, kAssistWidth = 0x1000;

enum class Section { kNone, kClass, kGlyphs, kKerning, kMetrics, kEnd };

struct ClassesKeyword {
  std::string_view text;
  Section section;
};
constexpr ClassesKeyword kKeywords[] = {
    {"%%CLASS", Section::kClass},     {"%%GLYPHS", Section::kGlyphs},
    {"%%KERNING", Section::kKerning}, {"%%METRICS", Section::kMetrics},
    {"%%END", Section::kEnd},
};

std::optional<Section> KeywordOf(std::string_view token) {
  for (const ClassesKeyword& k : kKeywords)
    if (token.size() == k.text.size() && strncasecmp(token.data(), k.text.data(), token.size()) == 0) return k.section;
  return std::nullopt;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsSeparator(text[at])) ++at;
    if (at > start) tokens.push_back(text.substr(start, at - start));
  }
  return tokens;
}

// Lines split at CR and LF; empty lines vanish.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The first line: up to the first character below a blank, at most kFirstLineLimit.
std::string_view FirstLine(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && end < kFirstLineLimit && static_cast<unsigned char>(text[end]) >= ' ') ++end;
  return text.substr(0, end);
}

bool HasFlag(std::string_view token, char upper) {
  const char lower = static_cast<char>(upper - 'A' + 'a');
  return token.find(upper) != std::string_view::npos || token.find(lower) != std::string_view::npos;
}

std::optional<int32_t> Decimal(std::string_view token) {
  const std::string text(token);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return static_cast<int32_t>(value);
}

// The class name of a text: what comes before its ":".
std::string_view ClassNameOf(std::string_view text) {
  return text.substr(0, text.find(':'));
}

// A class definition line ("name: glyphs", its ":" before its first blank and not first)
// without its trailing characters below "!", when its names meet the feature-file rules.
std::optional<std::string> Definition(std::string_view line) {
  const size_t colon = line.find(':');
  const size_t blank = line.find(' ');
  if (colon == std::string_view::npos || colon == 0 || (blank != std::string_view::npos && blank < colon)) return std::nullopt;
  while (!line.empty() && static_cast<unsigned char>(line.back()) < '!') line.remove_suffix(1);
  if (!IsFeatureFileName(line.substr(0, colon))) return std::nullopt;
  for (std::string_view glyph : Tokens(line.substr(colon + 1))) {
    if (glyph.ends_with('\'')) glyph.remove_suffix(1);
    if (!IsFeatureFileName(glyph)) return std::nullopt;
  }
  return std::string(line);
}

// The font's classes with their flags while a text is read into them, stored back at the end.
class ClassTable {
 public:
  explicit ClassTable(FONT& font) : font_(font) {
    font.LoadKerningClassFlags(&kerning_);
    font.LoadMetricsClassFlags(&metrics_);
  }
  ~ClassTable() {
    kerning_.Clear();
    metrics_.Clear();
  }
  int32_t Find(std::string_view name) const {
    for (int32_t c = 0; c < font_.classes.count; ++c)
      if (font_.classes.data[c] != nullptr && ClassNameOf(font_.classes.data[c]) == name) return c;
    return -1;
  }
  // Replaces the class of the text's name, or appends it; its position.
  int32_t Put(const std::string& text, const KERN_CLASS_INFO& k, const METRICS_CLASS_INFO& m) {
    int32_t c = Find(ClassNameOf(text));
    if (c < 0) {
      c = font_.classes.count;
      char* copy = strdup(text.c_str());
      font_.classes.Append(&copy, 1);
      kerning_.Append(&k, 1);
      metrics_.Append(&m, 1);
    } else {
      std::free(font_.classes.data[c]);
      font_.classes.data[c] = strdup(text.c_str());
      kerning_.data[c] = k;
      metrics_.data[c] = m;
    }
    return c;
  }
  KERN_CLASS_INFO& Kerning(int32_t c) { return kerning_.data[c]; }
  METRICS_CLASS_INFO& Metrics(int32_t c) { return metrics_.data[c]; }
  // Keeps the classes at the positions given, in that order, with their flags.
  void Keep(const std::vector<std::pair<int32_t, std::string>>& kept) {
    ITEMARRAY<KERN_CLASS_INFO> kerning;
    ITEMARRAY<METRICS_CLASS_INFO> metrics;
    for (const auto& [c, text] : kept) {
      kerning.Append(&kerning_.data[c], 1);
      metrics.Append(&metrics_.data[c], 1);
    }
    for (int32_t c = 0; c < font_.classes.count; ++c) std::free(font_.classes.data[c]);
    font_.classes.Clear();
    for (const auto& [c, text] : kept) {
      char* copy = strdup(text.c_str());
      font_.classes.Append(&copy, 1);
    }
    kerning_.Clear();
    metrics_.Clear();
    kerning_.Append(kerning.data, kerning.count);
    metrics_.Append(metrics.data, metrics.count);
    kerning.Clear();
    metrics.Clear();
  }
  void Store() {
    font_.StoreKerningClassFlags(kerning_);
    font_.StoreMetricsClassFlags(metrics_);
    font_.RebuildClassKeys();
  }

 private:
  FONT& font_;
  ITEMARRAY<KERN_CLASS_INFO> kerning_;
  ITEMARRAY<METRICS_CLASS_INFO> metrics_;
};

// One class block of a classes file as it is read.
struct ClassBlock {
  std::string name;
  std::string glyphs;
  std::string known;
  KERN_CLASS_INFO kerning;
  METRICS_CLASS_INFO metrics;
};

// The text of a block: the name, ": " and the glyphs without the last blank.
std::string BlockText(const std::string& name, const std::string& glyphs) {
  return name + ": " + glyphs.substr(0, glyphs.empty() ? 0 : glyphs.size() - 1);
}

// Assistance files: definitions, then value lines of `values` integers after a class name.
template <class SetFlags>
int32_t ReadAssistance(FONT& font, std::string_view text, std::string_view header, int values, SetFlags setFlags) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || !lines[0].starts_with(header)) return -1;
  ClassTable table(font);
  size_t at = 1;
  if (at < lines.size() && lines[at] == "%%CLASSES") {
    for (++at; at < lines.size() && lines[at] != "%%CLASSES_END"; ++at) {
      const std::optional<std::string> definition = Definition(lines[at]);
      if (definition && table.Find(ClassNameOf(*definition)) < 0)
        table.Put(*definition, KERN_CLASS_INFO{}, METRICS_CLASS_INFO{});
    }
    ++at;
  }
  for (; at < lines.size(); ++at) {
    std::istringstream words{std::string(lines[at])};
    std::string name;
    int32_t numbers[3] = {};
    if (!(words >> name)) continue;
    bool complete = true;
    for (int i = 0; i < values && complete; ++i) complete = static_cast<bool>(words >> numbers[i]);
    const int32_t c = table.Find(name);
    if (complete && c >= 0) setFlags(table, c, numbers);
  }
  table.Store();
  return 0;
}

}  // namespace

int32_t FONT::ReadKerningClasses(int32_t /*size*/, const char* text) {
  if (text == nullptr) return -1;
  return ReadAssistance(*this, text, kKerningAssistanceHeader, 2, [](ClassTable& table, int32_t c, const int32_t* v) {
    KERN_CLASS_INFO& k = table.Kerning(c);
    k.left = (v[0] & kAssistLeft) ? 1 : 0;
    k.right = (v[0] & kAssistRight) ? 1 : 0;
    k.tag = static_cast<uint16_t>(v[1]);
  });
}

int32_t FONT::ReadMetricsClasses(int32_t /*size*/, const char* text) {
  if (text == nullptr) return -1;
  return ReadAssistance(*this, text, kMetricsAssistanceHeader, 3, [](ClassTable& table, int32_t c, const int32_t* v) {
    METRICS_CLASS_INFO& m = table.Metrics(c);
    m.value = v[0];
    m.left = (v[1] & kAssistLeft) ? 1 : 0;
    m.right = (v[1] & kAssistRight) ? 1 : 0;
    m.width = (v[1] & kAssistWidth) ? 1 : 0;
    m.mode = static_cast<uint16_t>(std::max(0, (v[1] & 3) - 1));
    m.tag = static_cast<uint16_t>(v[2]);
    m.stored = 1;
  });
}

int32_t FONT::ReadClassList(const char* text) {
  if (text == nullptr) return 0;
  for (std::string_view line : Lines(text)) {
    if (line.find(':') == std::string_view::npos) break;
    if (line.front() == '%') continue;
    if (const std::optional<std::string> definition = Definition(line)) {
      char* copy = strdup(definition->c_str());
      classes.Append(&copy, 1);
    }
  }
  RebuildClassKeys();
  return 0;
}

int32_t FONT::ReadClassesFile(int32_t size, char* text, MissingGlyphsCallback ask, void* context) {
  if (text == nullptr) return -1;
  const std::string_view all(text);
  const std::string_view first = FirstLine(all);
  if (first.starts_with(kMetricsAssistanceHeader)) return ReadMetricsClasses(size, text);
  if (first.starts_with(kKerningAssistanceHeader)) return ReadKerningClasses(size, text);
  if (!first.starts_with(kClassesHeader)) return first.find(':') != std::string_view::npos ? ReadClassList(text) : -1;

  ClassTable table(*this);
  // The known-glyph version of every class, beside the class list.
  std::vector<std::optional<std::string>> known;
  for (int32_t c = 0; c < classes.count; ++c) known.emplace_back(classes.data[c] != nullptr ? classes.data[c] : "");
  std::vector<std::string> unknown;
  Section section = Section::kNone;
  int32_t tokenInSection = 0;
  ClassBlock block;
  const auto close = [&] {
    if (block.name.empty()) return;
    const int32_t c = table.Put(BlockText(block.name, block.glyphs), block.kerning, block.metrics);
    std::optional<std::string> knownText;
    if (!block.known.empty()) knownText = BlockText(block.name, block.known);
    if (c < static_cast<int32_t>(known.size())) {
      known[static_cast<size_t>(c)] = knownText;
    } else {
      known.push_back(knownText);
    }
  };
  for (std::string_view token : Tokens(all.substr(first.size()))) {
    const std::optional<Section> keyword = KeywordOf(token);
    if (section == Section::kEnd) {
      close();
      block = ClassBlock{};
      section = keyword.value_or(Section::kNone);
      tokenInSection = 0;
      continue;
    }
    if (keyword) {
      section = *keyword;
      tokenInSection = 0;
      continue;
    }
    const int32_t position = tokenInSection++;
    switch (section) {
      case Section::kNone:
      case Section::kEnd:
        break;
      case Section::kClass:
        block = ClassBlock{};
        if (IsFeatureFileName(token)) block.name = std::string(token);
        break;
      case Section::kGlyphs: {
        std::string_view name = token;
        if (name.ends_with('\'')) name.remove_suffix(1);
        if (!IsFeatureFileName(name)) break;
        int32_t index = -1;
        if (FindGlyph(std::string(name).c_str(), &index, 1)) {
          block.known.append(token).push_back(' ');
        } else if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
          unknown.emplace_back(name);
        }
        block.glyphs.append(token).push_back(' ');
        break;
      }
      case Section::kKerning:
        if (position == 0) {
          block.kerning.left = HasFlag(token, 'L');
          block.kerning.right = HasFlag(token, 'R');
        } else if (const std::optional<int32_t> key = Decimal(token)) {
          block.kerning.tag = static_cast<uint16_t>(*key);
        }
        break;
      case Section::kMetrics:
        if (position == 0) {
          block.metrics.left = HasFlag(token, 'L');
          block.metrics.right = HasFlag(token, 'R');
          block.metrics.width = HasFlag(token, 'W');
          block.metrics.mode = token.find('%') != std::string_view::npos ? 1 : 0;
          block.metrics.stored = 1;
        } else if (const std::optional<int32_t> number = Decimal(token)) {
          if (position == 1) {
            block.metrics.value = *number;
          } else {
            block.metrics.tag = static_cast<uint16_t>(*number);
          }
        }
        break;
    }
  }
  if (section == Section::kEnd) close();

  const int answer = !unknown.empty() && ask != nullptr ? ask(unknown, context) : 0;
  if (answer == kClassesKeepKnownGlyphs) {
    std::vector<std::pair<int32_t, std::string>> kept;
    for (size_t c = 0; c < known.size(); ++c)
      if (known[c]) kept.emplace_back(static_cast<int32_t>(c), *known[c]);
    table.Keep(kept);
  } else if (answer == kClassesBuildMissingGlyphs) {
    BuildGlyphsFromNames(unknown, kClassesBuiltGlyphMark);
  }
  table.Store();
  return 0;
}

}  // namespace fontlib
