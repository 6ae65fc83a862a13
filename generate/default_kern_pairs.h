// The common kerning pairs automatic kerning measures first, loaded at start-up from resource
// "PKPr" 1000: hexadecimal text of four digits a number (line breaks skipped), the count of
// pairs and then each pair's left and right character code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace generate {

struct KernPairCodes {
  uint16_t left = 0, right = 0;
  bool operator==(const KernPairCodes&) const = default;
};

// The pairs of the text; false (and none) for a text that is not four-digit hexadecimal
// numbers or holds fewer numbers than its count asks for.
bool DecodeKernPairText(std::string_view text, std::vector<KernPairCodes>* pairs);
// Loads the resource into the program-wide list (empty when it is missing or refused).
void LoadKernPairList();
const std::vector<KernPairCodes>& DefaultKernPairs();

}  // namespace generate
