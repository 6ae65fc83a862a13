// The feature file of the glyph-name generator: the font's language systems, then for every
// feature of every analysed glyph one lookup and one feature block calling it. Lines end in
// carriage return and line feed.
#include <algorithm>
#include <ostream>

#include "opentype/glyph_name_features.h"

namespace OTFeatures {

void StatementWriter::Line(const std::string& text) {
  out_ << text << "\r\n";
}

void StatementWriter::WriteLanguageSystem(const std::string& script, const std::string& language) {
  Line("languagesystem " + script + " " + language + ";");
}

void StatementWriter::WriteSingleLookup(const std::string& name, const GlyphEntry& entry) {
  Line("lookup " + name + " {");
  std::string sub = "\tsub ";
  for (const std::string& base : entry.baseGlyphs) sub += base + " ";
  Line(sub + "by " + entry.name + ";");
  Line("} " + name + ";");
}

void StatementWriter::WriteAlternateLookup(const std::string& name, const GlyphEntry& entry) {
  Line("lookup " + name + " {");
  Line("\tsub " + (entry.baseGlyphs.empty() ? std::string() : entry.baseGlyphs[0]) + " from [ " + entry.name + " " +
       "];");
  Line("} " + name + ";");
}

void StatementWriter::WriteFeatureBlock(const std::string& tag, const std::string& lookup,
                                        std::vector<std::string> scripts,
                                        const std::optional<std::vector<std::string>>& languages) {
  const bool withLanguages = languages && !languages->empty();
  if (withLanguages) {
    const auto dflt = std::find(scripts.begin(), scripts.end(), "DFLT");
    if (dflt != scripts.end()) scripts.erase(dflt);
  }
  Line("feature " + tag + " {");
  for (const std::string& script : scripts) {
    Line("\tscript " + script + ";");
    if (!withLanguages) {
      Line("\tlookup " + lookup + ";");
      continue;
    }
    for (const std::string& language : *languages) {
      if (!language.empty()) Line("\tlanguage " + language + " exclude_dflt;");
      Line("\tlookup " + lookup + ";");
    }
  }
  Line("} " + tag + ";");
}

FeatureFileWriter::FeatureFileWriter(std::ostream& out, IErrorHandler* handler) : statements_(out) {
  if (handler == nullptr) {
    ownHandler_ = std::make_unique<DefaultErrorHandler>();
    handler = ownHandler_.get();
  }
  handler_ = handler;
}

int FeatureFileWriter::Write(const std::vector<std::unique_ptr<GlyphEntry>>& entries,
                             const std::set<std::pair<std::string, std::string>>& languageSystems,
                             const std::vector<std::string>& scriptNames) {
  if (statements_.Stream().bad()) {
    handler_->Report(2, "Feature stream is bad");
    return 8;
  }
  for (const auto& [script, language] : languageSystems) statements_.WriteLanguageSystem(script, language);
  defaultScripts_ = scriptNames;
  lookupsWritten_ = 0;
  for (const auto& entry : entries) {
    const FeatureSpec* spec = entry ? entry->suffix.spec.get() : nullptr;
    if (spec == nullptr || !spec->features || spec->features->empty()) continue;
    for (const auto& feature : *spec->features) {
      if (!feature.first.empty()) WriteEntryFeature(feature, *entry);
    }
  }
  return lookupsWritten_ > 0 ? 0 : 1;
}

std::string FeatureFileWriter::LookupName(const std::pair<std::string, std::string>& feature) {
  const int32_t n = ++lookupCounts_[feature.first];
  const bool digitFirst = !feature.first.empty() && feature.first[0] >= '0' && feature.first[0] <= '9';
  return (digitFirst ? "u" : "") + feature.first + std::to_string(n);
}

int FeatureFileWriter::WriteEntryFeature(const std::pair<std::string, std::string>& feature, const GlyphEntry& entry) {
  const std::string name = LookupName(feature);
  if (feature.second.empty()) {
    statements_.WriteSingleLookup(name, entry);
  } else {
    statements_.WriteAlternateLookup(name, entry);
  }
  ++lookupsWritten_;
  const FeatureSpec& spec = *entry.suffix.spec;
  const std::vector<std::string>& scripts = spec.scripts && !spec.scripts->empty() ? *spec.scripts : defaultScripts_;
  statements_.WriteFeatureBlock(feature.first, name, scripts, spec.languages);
  return 0;
}

}  // namespace OTFeatures
