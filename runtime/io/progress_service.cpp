#include "runtime/io/progress_service.h"

namespace {
ProgressService* g_service = nullptr;
}

ProgressService* SetProgressService(ProgressService* service) {
  ProgressService* previous = g_service;
  g_service = service;
  return previous;
}

void ProgressSetMax(int bar, int32_t maximum, bool reset) {
  if (g_service != nullptr) g_service->SetMax(bar, maximum, reset);
}

void ProgressSetValue(int bar, int32_t value) {
  if (g_service != nullptr) g_service->SetValue(bar, value);
}

void ProgressAdvance(int bar, int32_t amount) {
  if (g_service != nullptr) g_service->Advance(bar, amount);
}
