/*
 * Routes progress calls to whichever service pointer the shared I/O context holds, and drops them
 * when it is null. The pointer is borrowed: replacing it deletes nothing, so the installer must
 * keep the service alive.
 */
#include "runtime/io/progress_service.h"

#include "runtime/io/io_context.h"


ProgressService* SetProgressService(ProgressService* service) {
  ProgressService* previous = Io().progress;
  Io().progress = service;
  return previous;
}

void ProgressSetMax(int bar, int32_t maximum, bool reset) {
  if (Io().progress != nullptr) Io().progress->SetMax(bar, maximum, reset);
}

void ProgressSetValue(int bar, int32_t value) {
  if (Io().progress != nullptr) Io().progress->SetValue(bar, value);
}

void ProgressAdvance(int bar, int32_t amount) {
  if (Io().progress != nullptr) Io().progress->Advance(bar, amount);
}

void ProgressSetText(std::string_view utf8) {
  if (Io().progress != nullptr) Io().progress->SetText(utf8);
}
