// The setup of a one- or two-axis Multiple Master font made from the Multiple Master dialog's
// choices: the axis kinds and ranges, the open fonts at the design space's corners and the
// matching options. The setup is echoed to the generation log in the setup file's syntax.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generate/mm_setup.h"
#include "runtime/core/object.h"

namespace generate {

// The dialog's settings, kept as a preference record.
struct MMDialogSettings {
  int16_t mode = 5;          // 5 set parameters, 6 load parameters from a file
  int16_t dimensions = 1;    // 1 to 4; the grid serves 1 and 2
  std::array<char, 260> text{};
  int16_t first_kind = 3;    // axis kind popup entries: 3 Weight, 4 Width, 5 Optical, 7 custom
  int16_t second_kind = 4;
  int16_t first_from = 0, first_to = 1000;
  int16_t second_from = 0, second_to = 1000;
  uint8_t insert_points = 1;
  uint8_t correct_direction = 1;
};

inline constexpr int16_t kAxisWeight = 3;
inline constexpr int16_t kAxisWidth = 4;
inline constexpr int16_t kAxisOptical = 5;
inline constexpr int16_t kAxisCustom = 7;
inline constexpr int16_t kMMRangeLimit = 30000;

// The texts of one axis kind: type, label, short label and the labels of its minimum,
// regular and maximum values.
struct MMAxisTexts {
  std::string type, label, short_label, minimum, regular, maximum;
};
// The standard kinds' texts (catalogue texts); an unknown kind gives the Weight texts.
MMAxisTexts StandardAxisTexts(int16_t kind);

// The setup for `fonts` (the fonts of the corner popups, master i at corner i), the two rows'
// custom axis texts used for kind 7.
MMSetup BuildMMSetupFromDialog(const MMDialogSettings& settings, const std::vector<ObjRef>& fonts,
                               const std::array<MMAxisTexts, 2>& custom);

// Writes the setup's log block, detaches the fonts from any Multiple Master font they belong
// to, makes the new Multiple Master object and attaches it; answers it.
ObjRef MakeMultiMasterFromDialog(const MMSetup& setup, const MMDialogSettings& settings, const std::vector<ObjRef>& fonts);

}  // namespace generate
