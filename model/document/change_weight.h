// The Change Weight command: its options, its dialog and the step run on each selected
// character (the stroke engine itself belongs to the path operations).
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
bool ChangeWeightDialog(ObjRef view, ChangeWeightOptions* options, bool keep_previous);
void ChangeWeightOfChar(ObjRef character, const ChangeWeightStep& step);

// The path operations the step relies on, installed by the path operations.
struct WeightPathOperations {
  void (*correct_direction)(ObjRef character) = nullptr;
  int32_t (*selected_points)(ObjRef character) = nullptr;
  // (character, offset per side, second value, options) -> the paths changed
  bool (*change_weight)(ObjRef character, Fixed offset, Fixed second, int32_t options) = nullptr;
};
void SetWeightPathOperations(const WeightPathOperations& operations);
