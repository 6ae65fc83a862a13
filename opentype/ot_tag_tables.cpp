// Registered script, language and feature tags, and the Unicode ranges that give a code
// point's script, for the glyph-name feature generator.
#include <cstring>

#include "opentype/glyph_name_features.h"

namespace OTFeatures {

namespace {

const uint32_t kUnknown = MakeTag("unkn");

struct Range {
  uint32_t last;
  const char* tag;
};

constexpr Range kRanges[] = {
#define OT_SCRIPT_RANGE(last, tag) {last, tag},
#include "opentype/ot_script_ranges.def"
#undef OT_SCRIPT_RANGE
};

bool StartsWithDigit(const std::string& tag) { return !tag.empty() && tag[0] >= '0' && tag[0] <= '9'; }

}  // namespace

uint32_t MakeTag(const char* four) {
  uint32_t tag = 0;
  for (int i = 0; i < 4 && four != nullptr && four[i] != 0; ++i) {
    tag |= static_cast<uint32_t>(static_cast<uint8_t>(four[i])) << (8 * i);
  }
  return tag;
}

std::string TagToString(uint32_t tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>((tag >> (8 * i)) & 0xFF);
  return text;
}

const std::vector<std::string>& TagTables::Scripts() {
  static const std::vector<std::string> list = {
#define OT_SCRIPT_TAG(tag) tag,
#include "opentype/ot_script_tags.def"
#undef OT_SCRIPT_TAG
  };
  return list;
}

const std::vector<std::string>& TagTables::Languages() {
  static const std::vector<std::string> list = {
#define OT_LANGUAGE_TAG(tag) tag,
#include "opentype/ot_language_tags.def"
#undef OT_LANGUAGE_TAG
  };
  return list;
}

const std::vector<std::string>& TagTables::Features() {
  static const std::vector<std::string> list = {
#define OT_FEATURE_TAG(tag) tag,
#include "opentype/ot_feature_tags.def"
#undef OT_FEATURE_TAG
  };
  return list;
}

void TagTables::Fill() const {
  if (!scripts_.empty()) return;
  scripts_.insert(Scripts().begin(), Scripts().end());
  languages_.insert(Languages().begin(), Languages().end());
  features_.insert(Features().begin(), Features().end());
}

bool TagTables::IsScript(const std::string& tag) const {
  Fill();
  return tag.size() == 4 && !StartsWithDigit(tag) && scripts_.count(tag) != 0;
}

bool TagTables::IsLanguage(const std::string& tag) const {
  Fill();
  return ((tag.size() == 3 && !StartsWithDigit(tag)) || tag == "dflt") && languages_.count(tag) != 0;
}

bool TagTables::IsFeature(const std::string& tag) const {
  Fill();
  return tag.size() == 4 && !StartsWithDigit(tag) && features_.count(tag) != 0;
}

ScriptMap::ScriptMap() {
  for (const Range& r : kRanges) bounds_[r.last] = MakeTag(r.tag);
}

void ScriptMap::Read(const std::string& text) {
  bounds_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min<size_t>(end - start, 12));
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    uint32_t bound = 0;
    bool digits = true;
    for (size_t i = 0; i < equals; ++i) {
      if (line[i] < '0' || line[i] > '9' || bound > 0x10FFFF) {
        digits = false;
        break;
      }
      bound = bound * 10 + static_cast<uint32_t>(line[i] - '0');
    }
    if (!digits) continue;
    std::string tag = line.substr(equals + 1);
    tag = tag.substr(0, tag.find(';'));
    bounds_[bound] = MakeTag(tag.substr(0, 4).c_str());
  }
}

uint32_t ScriptMap::Lookup(uint32_t code) const {
  const auto at = bounds_.lower_bound(code);
  return at == bounds_.end() ? kUnknown : at->second;
}

}  // namespace OTFeatures
