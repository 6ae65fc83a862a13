// Glyph names analysed into substitution features: the glyph set and its language systems,
// the glyph-name mapping file, the name analysis, and the generator that writes the file.
#include "opentype/glyph_name_features.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"

namespace OTFeatures {

namespace {

std::string Hex4(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::vector<std::string> Split(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(delimiter, start);
    pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return pieces;
    start = at + 1;
  }
}

// Pieces of n characters; the whole text as one piece when its length is not a multiple of n.
std::vector<std::string> Chunks(const std::string& text, size_t n) {
  if (text.empty() || text.size() % n != 0) return {text};
  std::vector<std::string> chunks;
  for (size_t i = 0; i < text.size(); i += n) chunks.push_back(text.substr(i, n));
  return chunks;
}

// "uni" followed by groups of four upper-case hexadecimal digits: each group is a component.
bool IsUniName(const std::string& name, std::vector<std::string>* components) {
  if (name.size() <= 3 || name.compare(0, 3, "uni") != 0 || (name.size() - 3) % 4 != 0) return false;
  if (!std::all_of(name.begin() + 3, name.end(), IsUpperHex)) return false;
  for (size_t i = 3; i < name.size(); i += 4) components->push_back("uni" + name.substr(i, 4));
  return true;
}

// "u" followed by groups of n characters; the first group, past any characters that are not
// hexadecimal digits, gives the code.
bool IsUName(const std::string& name, size_t n, uint32_t* code) {
  if (name.size() < 1 + n || name[0] != 'u' || (name.size() - 1) % n != 0) return false;
  size_t i = 1;
  const size_t end = 1 + n;
  while (i < end && !IsUpperHex(name[i])) ++i;
  if (i == end) return false;
  uint32_t value = 0;
  for (; i < end; ++i) {
    if (!IsUpperHex(name[i])) return false;
    value = value * 16 + static_cast<uint32_t>(name[i] <= '9' ? name[i] - '0' : name[i] - 'A' + 10);
  }
  *code = value;
  return true;
}

// The feature grammar takes glyph names of at most 63 characters of A-Z a-z 0-9 '.' '_', not
// starting with a digit or a period; others would break the statements they are written in.
bool IsGrammarName(const std::string& name) {
  if (name.empty() || name.size() > 63 || (name[0] >= '0' && name[0] <= '9') || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
  });
}

Generator*& Instance_() {
  static Generator* instance = nullptr;
  return instance;
}

}  // namespace

int DefaultErrorHandler::Report(int, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  return 0;
}

// ---- glyph set ----

GlyphSet::GlyphSet(const std::vector<const GlyphRecord*>& records) : records_(records) { BuildLanguageSystems(); }

void GlyphSet::BuildLanguageSystems() {
  languageSystems_.insert({"DFLT", "dflt"});
  languageSystems_.insert({"latn", "dflt"});
  scriptNames_ = {"DFLT", "latn"};
  for (const GlyphRecord* record : records_) {
    if (record == nullptr) continue;
    for (int32_t code : record->codes) scriptsFound_.insert(scriptMap_.Lookup(static_cast<uint32_t>(code)));
  }
  scriptsFound_.erase(MakeTag("unkn"));
  scriptsFound_.erase(MakeTag("latn"));
  for (uint32_t tag : scriptsFound_) {
    scriptNames_.push_back(TagToString(tag));
    languageSystems_.insert({TagToString(tag), "dflt"});
  }
}

const std::string& GlyphSet::DefaultScript() const {
  if (!defaultScript_) {
    std::string all;
    for (const std::string& s : scriptNames_) all += s;
    defaultScript_ = all;
  }
  return *defaultScript_;
}

const std::set<std::string>& GlyphSet::AcceptableNames() const {
  if (!acceptableNames_) {
    std::set<std::string> names;
    for (const GlyphRecord* record : records_) {
      if (record != nullptr) names.insert(record->name);
    }
    acceptableNames_ = std::move(names);
  }
  return *acceptableNames_;
}

// ---- standard names ----

bool StandardNames::Open(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !bytes::ReadWholeFile(path, &bytes)) return false;
  Read(std::string(bytes.begin(), bytes.end()));
  return true;
}

void StandardNames::Clear() {
  names_.clear();
  bangNames_.clear();
}

void StandardNames::Read(const std::string& text) {
  size_t p = 0;
  const size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  auto nextWord = [&]() -> std::string {
    while (p < n && isBlank(text[p])) ++p;
    const size_t start = p;
    while (p < n && !isBlank(text[p])) ++p;
    return text.substr(start, p - start);
  };
  auto skipLine = [&] {
    while (p < n && text[p] != '\n') ++p;
  };
  while (p < n) {
    const std::string code = nextWord();
    if (code.empty()) break;
    // A code is hexadecimal digits, "0x" allowed before them; anything else ends the line.
    size_t digits = code.size() > 2 && code[0] == '0' && (code[1] == 'x' || code[1] == 'X') ? 2 : 0;
    uint32_t value = 0;
    bool ok = digits < code.size() && code.size() - digits <= 8;
    for (size_t i = digits; ok && i < code.size(); ++i) {
      const char c = code[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      ok = d >= 0;
      value = value * 16 + static_cast<uint32_t>(std::max(d, 0));
    }
    if (!ok) {
      skipLine();
      continue;
    }
    const std::string name = nextWord();
    if (name.empty()) break;
    (name[0] == '!' ? bangNames_ : names_).emplace(name, value);
  }
}

bool StandardNames::Lookup(const std::string& name, std::vector<std::string>* out) const {
  auto found = names_.find(name);
  if (found == names_.end()) {
    found = bangNames_.find(name);
    if (found == bangNames_.end()) return false;
  }
  out->push_back(Hex4(found->second));
  return true;
}

// ---- analysis ----

NameAnalyzer::NameAnalyzer(IErrorHandler* handler) {
  if (handler == nullptr) {
    ownHandler_ = std::make_unique<DefaultErrorHandler>();
    handler = ownHandler_.get();
  }
  handler_ = handler;
}

bool NameAnalyzer::ProcessGlyphs(const GlyphSet& glyphs, std::vector<std::unique_ptr<GlyphEntry>>* entries) {
  if (acceptable_.empty()) handler_->Report(1, "Acceptable names table is not set");
  for (const GlyphRecord* record : glyphs.Records()) {
    if (record == nullptr) continue;
    auto entry = std::make_unique<GlyphEntry>();
    entry->name = record->name;
    for (int32_t code : record->codes) entry->codes.push_back(Hex4(static_cast<uint32_t>(code)));
    if (AnalyseGlyphName(record->name, entry.get()) == kUsable) entries->push_back(std::move(entry));
  }
  return entries->empty();
}

int NameAnalyzer::AnalyseGlyphName(const std::string& name, GlyphEntry* entry) {
  if (name == ".notdef" || (!name.empty() && name[0] == '_')) return kNotRecognised;
  if (!IsGrammarName(name)) {
    handler_->Report(2, "Glyph %s is not recognized", name.c_str());
    return kNotRecognised;
  }
  const size_t dot = name.find('.');
  entry->baseName = name.substr(0, dot);
  std::string suffix = dot == std::string::npos ? "" : name.substr(dot + 1);

  std::vector<std::string> components;
  if (entry->baseName.compare(0, 3, "uni") == 0) {
    IsUniName(entry->baseName, &components);
  } else {
    components = Split(entry->baseName, '_');
  }

  if (suffix.empty()) {
    if (components.size() >= 2) {
      for (const std::string& c : components) {
        uint32_t code = 0;
        if (standardNames_ != nullptr && standardNames_->Lookup(c, &entry->codes)) continue;
        if (IsUName(c, 5, &code) || IsUName(c, 6, &code)) entry->codes.push_back(Hex4(code));
      }
    }
    if (entry->codes.empty()) {
      handler_->Report(2,
                       "The glyph %s may never be accessed because it is not encoded and not accessible through any "
                       "OpenType Layout feature.",
                       name.c_str());
      return kNotReachable;
    }
    if (entry->codes.size() > 1) suffix = ".liga";
  }
  if (!suffix.empty()) ParseSuffix(suffix, &entry->suffix);
  ResolveBaseGlyphs(components, entry);
  if (entry->baseGlyphs.empty()) {
    handler_->Report(2, "Glyph %s is not recognized", name.c_str());
    return kNotRecognised;
  }
  return entry->suffix.spec ? kUsable : kNoFeature;
}

void NameAnalyzer::ResolveBaseGlyphs(const std::vector<std::string>& components, GlyphEntry* entry) {
  entry->baseGlyphs.clear();
  if (entry->suffix.componentSuffixes) {
    const auto& suffixes = *entry->suffix.componentSuffixes;
    if (suffixes.size() != components.size()) {
      handler_->Report(1, "Numbers of base and compound elements are not equal.");
      return;
    }
    for (size_t i = 0; i < components.size(); ++i) {
      entry->baseGlyphs.push_back(suffixes[i].empty() ? components[i] : components[i] + "." + suffixes[i]);
    }
  } else {
    entry->baseGlyphs = components;
  }
  if (acceptable_.empty()) return;
  for (const std::string& base : entry->baseGlyphs) {
    if (acceptable_.count(base) == 0) {
      handler_->Report(2, "Glyph name %s is not found in font.", base.c_str());
      entry->baseGlyphs.clear();
      return;
    }
  }
}

void NameAnalyzer::ParseSuffix(const std::string& suffix, SuffixInfo* info) {
  info->text = suffix;
  std::string featurePart;
  const size_t twoDots = suffix.find("..");
  if (twoDots != std::string::npos) {
    info->componentText = suffix.substr(0, twoDots);
    featurePart = suffix.substr(twoDots + 1);
  } else if (suffix.find('_') != std::string::npos) {
    info->componentText = suffix;
    featurePart = ".liga";
  } else {
    featurePart = suffix;
  }
  if (!info->componentText.empty()) info->componentSuffixes = Split(info->componentText, '_');
  info->spec = ParseFeatureSpec(featurePart);
}

std::unique_ptr<FeatureSpec> NameAnalyzer::ParseFeatureSpec(const std::string& part) {
  auto spec = std::make_unique<FeatureSpec>();
  std::string language = "dflt", script = "DFLT";
  bool scriptSeen = false, languageSeen = false;
  for (const std::string& piece : Split(part, '.')) {
    if (!scriptSeen) {
      const std::vector<std::string> chunks = Chunks(piece, 4);
      if (std::all_of(chunks.begin(), chunks.end(), [&](const std::string& c) { return tags_.IsScript(c); })) {
        spec->scripts = chunks;
        script.clear();
        for (const std::string& c : chunks) script += c;
        scriptSeen = true;
        continue;
      }
    }
    if (!languageSeen) {
      const std::vector<std::string> chunks = Chunks(piece, 3);
      if (std::all_of(chunks.begin(), chunks.end(), [&](const std::string& c) { return tags_.IsLanguage(c); })) {
        spec->languages = chunks;
        language.clear();
        for (const std::string& c : chunks) language += c;
        languageSeen = true;
        continue;
      }
    }
    spec->text = piece;
  }
  if (spec->text.empty() && (language != "dflt" || script != defaultScript_)) spec->text = "locl";
  std::vector<std::pair<std::string, std::string>> features = ParseFeatureTags(spec->text);
  if (!features.empty()) spec->features = std::move(features);
  return spec;
}

std::vector<std::pair<std::string, std::string>> NameAnalyzer::ParseFeatureTags(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> kept;
  size_t p = 0;
  while (p < text.size()) {
    const std::string tag = text.substr(p, 4);
    p += tag.size();
    std::string digits;
    const size_t window = std::min(p + 4, text.size());
    size_t first = p;
    while (first < window && !(text[first] >= '0' && text[first] <= '9')) ++first;
    if (first < window) {
      size_t end = first;
      while (end < window && text[end] >= '0' && text[end] <= '9') ++end;
      digits = text.substr(first, end - first);
      p = end;
    }
    if (tags_.IsFeature(tag)) {
      kept.emplace_back(tag, digits);
    } else {
      handler_->Report(1, "Unrecognized feature tag: %s\n", tag.c_str());
    }
  }
  return kept;
}

// ---- generator ----

Generator* Generator::Instance() {
  if (Instance_() == nullptr) Instance_() = new Generator();
  return Instance_();
}

void Generator::Release() {
  delete Instance_();
  Instance_() = nullptr;
}

int Generator::GenerateFeatureText(std::string* text, const GlyphSet& glyphs, const std::string& mappingPath,
                                   IErrorHandler* handler) {
  StandardNames names;
  names.Open(mappingPath);
  if (names.Size() == 0 && handler != nullptr) {
    handler->Report(1, "Failed to load standard names table at %s", mappingPath.c_str());
  }
  NameAnalyzer analyzer(handler);
  analyzer.SetDefaultScript(glyphs.DefaultScript());
  analyzer.SetStandardNames(&names);
  analyzer.SetAcceptableNames(glyphs.AcceptableNames());
  std::vector<std::unique_ptr<GlyphEntry>> entries;
  if (analyzer.ProcessGlyphs(glyphs, &entries)) return 1;
  std::ostringstream out;
  FeatureFileWriter writer(out, handler);
  const int result = writer.Write(entries, glyphs.LanguageSystems(), glyphs.ScriptNames());
  *text = out.str();
  return result;
}

int Generator::GenerateFeatureFile(const std::string& path, const GlyphSet& glyphs, const std::string& mappingPath,
                                   IErrorHandler* handler) {
  std::string text;
  const int result = GenerateFeatureText(&text, glyphs, mappingPath, handler);
  if (result != 0) return result;
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  return bytes::ReplaceFile(path, {data, text.size()}) ? 0 : 2;
}

}  // namespace OTFeatures
