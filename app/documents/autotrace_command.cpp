#include "app/documents/autotrace_command.h"

#include <algorithm>
#include <span>
#include <vector>

#include "app/documents/autotrace_dialog.h"
#include "app/documents/document_view.h"
#include "model/edit/autotrace_character.h"
#include "model/paths/fit_params_record.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/resources.h"

namespace app::documents {

namespace {

namespace fw = ui::framework;

constexpr int32_t kFitRecordId = 1001;

// The built-in fitting record, read afresh from the program's resources.
std::optional<CurveFitParams> BuiltInFitRecord() {
  std::size_t size = 0;
  const BYTE* data = winapi::resources::FindResourceData(MAKEINTRESOURCEW(kFitRecordId), u"CFit", &size);
  if (data == nullptr) return std::nullopt;
  return ReadCurveFitParams(std::span<const uint8_t>(data, size));
}

void TraceGlyph(ObjRef command, void* data, int32_t) {
  AutotraceCharacter(command, *static_cast<const AutotraceRequest*>(data));
}

std::span<uint8_t> OptionsRecord() {
  auto* b = static_cast<uint8_t*>(GetPrefPtr(kPrefAutotraceOptions));
  return b ? std::span<uint8_t>(b, kAutotraceOptionsBytes) : std::span<uint8_t>();
}

intptr_t AutotraceMethod(uint32_t self, MessageArgs) {
  const std::span<uint8_t> record = OptionsRecord();
  AutotraceOptions options = ReadAutotraceOptions(record).value_or(AutotraceOptions{});
  AutotraceRun(self, &options, GetPref(kPrefRememberValues) != 0);
  if (!record.empty()) {
    const std::vector<uint8_t> stored = WriteAutotraceOptions(options);
    std::copy(stored.begin(), stored.end(), record.begin());
  }
  return 0;
}

}  // namespace

void AutotraceRun(ObjRef view, AutotraceOptions* options, bool keep) {
  AutotraceCustom().options = *options;
  const bool replace = (ViewUserFlags(view) & 1) != 0;
  if (!AutotraceDialog(options, keep)) return;
  AutotraceRequest request;
  request.options = *options;
  request.replace = replace;
  request.builtInRecord = BuiltInFitRecord;
  request.cancel = [] { fw::ProgressPump(); };
  BusyCursorScope busy;
  ViewDoCharCommand(view, TraceGlyph, 0, &request, kAutotraceCommandNumber);
}

void AutotraceOptionsDefaults(std::span<uint8_t> block) {
  const std::vector<uint8_t> stored = WriteAutotraceOptions(AutotraceOptions{});
  std::copy_n(stored.begin(), std::min(stored.size(), block.size()), block.begin());
}

void InstallAutotraceMethods() { DefineMethod(kClassQKView, kMsgDoAutotrace, AutotraceMethod); }

}  // namespace app::documents
