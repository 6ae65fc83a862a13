/*
 * Builds one shared context on first use; a reset releases the cache before overwriting its
 * reference.
 */
#include "runtime/numeric/numeric_context.h"

#include "runtime/numeric/value_objects.h"

NumericContext& Numeric() {
  static NumericContext context;
  return context;
}

void ResetNumericContext() {
  DisposeRealCache();
  Numeric() = NumericContext{};
}
