// The OpenType layout data a font owns, as far as the font model touches it: its feature
// blocks and the two feature texts (the languagesystem statements and a second text). The
// layout subsystem extends the record with scripts, features and lookups.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fontlib {

// One block of feature definitions as read from a font or a feature file.
struct OT_FEATURE_INFO {
  std::string tag;
  std::string text;
  virtual ~OT_FEATURE_INFO() = default;
};

class OT_DATA {
 public:
  std::vector<std::unique_ptr<OT_FEATURE_INFO>> featureBlocks;
  std::string languageSystemText;
  std::string secondFeatureText;

  virtual ~OT_DATA() = default;
  // With a source: copies of its feature blocks and both texts replace this record's.
  void Assign(const OT_DATA* source) {
    if (source == nullptr || source == this) return;
    featureBlocks.clear();
    for (const auto& block : source->featureBlocks) {
      featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(*block));
    }
    languageSystemText = source->languageSystemText;
    secondFeatureText = source->secondFeatureText;
  }
  bool HasFeatureText() const { return !featureBlocks.empty() || !languageSystemText.empty(); }
};

}  // namespace fontlib
