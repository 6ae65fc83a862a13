// The Change Weight command's options and what its loop hands each selected character (the
// step itself runs on the edit road, the dialog in the document views).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct ChangeWeightOptions {
  Fixed weight = 0x140000;  // added to the stroke thickness in user units; negative thins
  uint8_t correct_direction = 1;
  uint8_t preserve_vertical = 0;
  uint8_t preserve_horizontal = 0;
};

struct ChangeWeightStep {
  ChangeWeightOptions options;
  uint8_t selection_only = 0;
};

ChangeWeightOptions* ChangeWeightDefaults(ChangeWeightOptions* options);
