#include "epar/epar_context.h"

#include "epar/font.h"

namespace epar {

EparContext& Epar() {
  static EparContext context;
  return context;
}

void ResetEparContext() {
  EparContext& context = Epar();
  if (context.tableFactory != nullptr) context.tableFactory->release();
  context.tableFactory = nullptr;
}

}  // namespace epar
