#include "model/document/change_weight.h"

ChangeWeightOptions* ChangeWeightDefaults(ChangeWeightOptions* options) {
  *options = ChangeWeightOptions{};
  return options;
}
