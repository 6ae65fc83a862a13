/*
 * Handles the view's generate message by passing the current font to an installed runner, which
 * does the actual generating.
 */
#include "app/documents/generate_command.h"

#include "app/documents/document_view.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

GenerateFontsRunner& GenerateRunner() {
  static GenerateFontsRunner runner;
  return runner;
}

intptr_t GenerateFontsMethod(uint32_t, MessageArgs) { return DoGenerateFonts(), 0; }

}  // namespace

void SetGenerateFontsRunner(GenerateFontsRunner runner) {
  GenerateRunner() = std::move(runner);
}

void DoGenerateFonts() {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  // Checked after the font, so without a font nothing happens even if no runner is set. Calling an
  // empty std::function would throw, so the failure naming the service comes first.
  if (!GenerateRunner())
    PendingService("font generation (GenerateFontFiles)",
                   "font generation and printing (generate/)");
  GenerateRunner()(font);
}

void InstallGenerateFontsMethod() { DefineMethod(kClassQKView, kMsgDoGenerateFonts, GenerateFontsMethod); }

void ResetGenerateFontsCommand() {
  GenerateRunner() = {};
}

}  // namespace app::documents
