// Features inferred from glyph names alone, written as a feature file: a.smcp becomes a
// single substitution of a in 'smcp', a.salt2 an alternate of a in 'salt', f_f_i (or
// uni00660069) a ligature of its components in 'liga', a.cyrl or a.SRB a 'locl' variant.
// Plain strings and standard containers only; no link to the font model. Diagnostics go to
// an error handler, which by default drops them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OTFeatures {

// Four characters packed with the first in the lowest byte, and back.
uint32_t MakeTag(const char* four);
inline uint32_t PackTag(const char* four) { return MakeTag(four); }
std::string TagToString(uint32_t tag);

// ---- tag tables and script ranges ----

class TagTables {
 public:
  bool IsScript(const std::string& tag) const;
  bool IsLanguage(const std::string& tag) const;
  bool IsFeature(const std::string& tag) const;
  // The lists as registered, in order.
  static const std::vector<std::string>& Scripts();
  static const std::vector<std::string>& Languages();
  static const std::vector<std::string>& Features();

 private:
  void Fill() const;
  mutable std::set<std::string> scripts_, languages_, features_;
};

class ScriptMap {
 public:
  ScriptMap();  // the built-in Unicode ranges
  // Replaces the ranges by lines "bound=tag;" (decimal bound, the tag's first four
  // characters) from the text; each line is read up to 12 characters.
  void Read(const std::string& text);
  // The tag of the first range whose bound is at or above the code, else "unkn".
  uint32_t Lookup(uint32_t code) const;

 private:
  std::map<uint32_t, uint32_t> bounds_;
};

// ---- diagnostics ----

class IErrorHandler {
 public:
  // Severity 1 or 2; a printf format and its arguments. The result is not used.
  virtual int Report(int severity, const char* format, ...) = 0;
  virtual ~IErrorHandler() = default;
};

class DefaultErrorHandler : public IErrorHandler {
 public:
  int Report(int severity, const char* format, ...) override;
};

// ---- input ----

struct GlyphRecord {
  std::string name;
  std::vector<int32_t> codes;
};

class GlyphSet {
 public:
  explicit GlyphSet(const std::vector<const GlyphRecord*>& records);
  const std::set<std::pair<std::string, std::string>>& LanguageSystems() const { return languageSystems_; }
  const std::vector<std::string>& ScriptNames() const { return scriptNames_; }
  // The script names run together, made on first request.
  const std::string& DefaultScript() const;
  // Every record's name, made on first request.
  const std::set<std::string>& AcceptableNames() const;
  const std::vector<const GlyphRecord*>& Records() const { return records_; }

 private:
  void BuildLanguageSystems();

  std::vector<const GlyphRecord*> records_;
  std::set<uint32_t> scriptsFound_;
  std::set<std::pair<std::string, std::string>> languageSystems_;
  std::vector<std::string> scriptNames_;
  mutable std::optional<std::string> defaultScript_;
  mutable std::optional<std::set<std::string>> acceptableNames_;
  ScriptMap scriptMap_;
};

// The glyph-name mapping file: pairs of a hexadecimal code and a glyph name.
class StandardNames {
 public:
  StandardNames() = default;
  // Reads the file at the path (UTF-8); false when it cannot be read.
  bool Open(const std::string& path);
  void Read(const std::string& text);
  void Clear();
  // Appends the name's code as "%04X" to out when the name is known.
  bool Lookup(const std::string& name, std::vector<std::string>* out) const;
  size_t Size() const { return names_.size() + bangNames_.size(); }

 private:
  std::map<std::string, uint32_t> names_;
  std::map<std::string, uint32_t> bangNames_;  // names that begin with "!"
};

// ---- analysis ----

struct FeatureSpec {
  std::string text;
  std::optional<std::vector<std::string>> scripts;
  std::optional<std::vector<std::string>> languages;
  std::optional<std::vector<std::pair<std::string, std::string>>> features;  // (tag, digits)
};

struct SuffixInfo {
  std::string text;
  std::string componentText;
  std::unique_ptr<FeatureSpec> spec;
  std::optional<std::vector<std::string>> componentSuffixes;
};

struct GlyphEntry {
  std::string name;
  std::string baseName;
  SuffixInfo suffix;
  std::vector<std::string> baseGlyphs;
  std::vector<std::string> codes;
};

enum AnalysisResult : int { kUsable = 0, kNotRecognised = 2, kNoFeature = 6, kNotReachable = 7 };

class NameAnalyzer {
 public:
  explicit NameAnalyzer(IErrorHandler* handler);
  void SetDefaultScript(const std::string& script) { defaultScript_ = script; }
  void SetStandardNames(const StandardNames* names) { standardNames_ = names; }
  void SetAcceptableNames(const std::set<std::string>& names) { acceptable_ = names; }

  // Appends an entry per usable record; true when none was usable.
  bool ProcessGlyphs(const GlyphSet& glyphs, std::vector<std::unique_ptr<GlyphEntry>>* entries);
  int AnalyseGlyphName(const std::string& name, GlyphEntry* entry);
  void ParseSuffix(const std::string& suffix, SuffixInfo* info);
  std::unique_ptr<FeatureSpec> ParseFeatureSpec(const std::string& part);
  std::vector<std::pair<std::string, std::string>> ParseFeatureTags(const std::string& text);

 private:
  void ResolveBaseGlyphs(const std::vector<std::string>& components, GlyphEntry* entry);

  std::unique_ptr<IErrorHandler> ownHandler_;
  IErrorHandler* handler_;
  TagTables tags_;
  const StandardNames* standardNames_ = nullptr;
  std::string defaultScript_ = "DFLT";
  std::set<std::string> acceptable_;
};

// ---- output ----

class StatementWriter {
 public:
  explicit StatementWriter(std::ostream& out) : out_(out) {}
  void WriteLanguageSystem(const std::string& script, const std::string& language);
  void WriteSingleLookup(const std::string& name, const GlyphEntry& entry);
  void WriteAlternateLookup(const std::string& name, const GlyphEntry& entry);
  void WriteFeatureBlock(const std::string& tag, const std::string& lookup, std::vector<std::string> scripts,
                         const std::optional<std::vector<std::string>>& languages);
  std::ostream& Stream() { return out_; }

 private:
  void Line(const std::string& text);
  std::ostream& out_;
};

class FeatureFileWriter {
 public:
  FeatureFileWriter(std::ostream& out, IErrorHandler* handler);
  // 8 when the stream is bad, 0 when at least one lookup was written, 1 otherwise.
  int Write(const std::vector<std::unique_ptr<GlyphEntry>>& entries,
            const std::set<std::pair<std::string, std::string>>& languageSystems,
            const std::vector<std::string>& scriptNames);
  int WriteEntryFeature(const std::pair<std::string, std::string>& feature, const GlyphEntry& entry);
  std::string LookupName(const std::pair<std::string, std::string>& feature);

 private:
  StatementWriter statements_;
  std::unique_ptr<IErrorHandler> ownHandler_;
  IErrorHandler* handler_;
  std::map<std::string, int32_t> lookupCounts_;
  std::vector<std::string> defaultScripts_;
  int32_t lookupsWritten_ = 0;
};

class Generator {
 public:
  // The process-wide instance, made on first request; Release ends it.
  static Generator* Instance();
  static void Release();
  // 0 written with at least one feature; 1 nothing usable or nothing written; 2 the file
  // could not be written; 8 the output went bad. The file is written only on 0, in one step:
  // an existing file stays as it was otherwise.
  int GenerateFeatureFile(const std::string& path, const GlyphSet& glyphs, const std::string& mappingPath,
                          IErrorHandler* handler);
  // The same into text (the file's bytes) instead of a file.
  int GenerateFeatureText(std::string* text, const GlyphSet& glyphs, const std::string& mappingPath,
                          IErrorHandler* handler);
};

}  // namespace OTFeatures
