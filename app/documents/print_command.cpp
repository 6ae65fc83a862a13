#include "app/documents/print_command.h"

#include "app/documents/document_view.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

PrintRunner& Runner() {
  static PrintRunner runner;
  return runner;
}

intptr_t PrintMethod(uint32_t, MessageArgs) { return DoPrint(), 0; }

}  // namespace

void SetPrintRunner(PrintRunner runner) { Runner() = std::move(runner); }

void DoPrint() {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  if (!Runner()) PendingService("printing (FontPrint)", "font generation and printing (generate/)");
  Runner()(font, facts::PeekAppFact(facts::FactName(facts::Fact::kCharSelection)));
}

void InstallPrintMethod() { DefineMethod(kClassQKView, kMsgDoPrint, PrintMethod); }

void ResetPrintCommand() { Runner() = {}; }

}  // namespace app::documents
