#include "generate/metrics_file_classes.h"

#include <algorithm>
#include <span>
#include <vector>

#include "app/fontio/afm_read.h"
#include "app/fontio/metrics_file.h"
#include "app/fontio/pfm_read.h"
#include "generate/afm_write.h"
#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "generate/pfm_write.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace generate {
namespace {

// The entry of the program's own metrics file in the save dialog's list of types.
constexpr int16_t kOwnMetricsFileType = 1;

FileRef FileArgument(ObjRef object) { return object != kNullObject ? FileOfObject(object) : nullptr; }

intptr_t FMRWWrite(uint32_t, MessageArgs a) {
  const ObjRef font = a.Obj(0);
  FileRef file = FileArgument(a.Obj(1));
  if (file != nullptr) {
    SelectLineEndMode(kPlatformLineEnds);
  } else {
    ui::framework::MetricsExportOptions options;
    options.fileType = kOwnMetricsFileType;
    file = ui::framework::PromptExportMetrics(font, options, nullptr, nullptr, true);
    if (file == nullptr) return 0;
  }
  HeapStream text;
  fontio::WriteMetricsFile(font, text, static_cast<uint32_t>(a.Int(2)));
  const auto bytes = text.Bytes();
  ReplaceOutputFile(MFileGetPathname(*file), std::span(bytes.data(), bytes.size()));
  return 0;
}

intptr_t FMRWStreamWrite(uint32_t, MessageArgs a) {
  fontio::WriteMetricsFile(a.Obj(0), *AsStream(a.Obj(1)), static_cast<uint32_t>(a.Int(2)));
  return 0;
}

intptr_t FMRWRead(uint32_t, MessageArgs a) {
  FileRef file = FileArgument(a.Obj(1));
  if (file == nullptr) file = ui::framework::PromptOpenMetricsFile();
  if (file == nullptr) return 0;
  return fontio::ReadMetricsFile(a.Obj(0), MFileGetPathname(*file), static_cast<uint32_t>(a.Int(2))) ? 1 : 0;
}

intptr_t AFMWriteFile(uint32_t, MessageArgs a) {
  AFMWrite(a.Obj(0), FileArgument(a.Obj(1)), static_cast<uint32_t>(a.Int(2)));
  return 0;
}
intptr_t AFMWriteStream(uint32_t, MessageArgs a) {
  AFMStreamWrite(a.Obj(0), *AsStream(a.Obj(1)), static_cast<uint32_t>(a.Int(2)));
  return 0;
}
intptr_t AFMWriteMetrics(uint32_t, MessageArgs a) {
  AFMStreamWriteMetrics(a.Obj(0), *AsStream(a.Obj(1)));
  return 0;
}
intptr_t AFMWriteKerning(uint32_t, MessageArgs a) {
  AFMStreamWriteKerning(a.Obj(0), *AsStream(a.Obj(1)));
  return 0;
}

intptr_t PFMWriteFile(uint32_t, MessageArgs a) {
  PFMWrite(a.Obj(0), FileArgument(a.Obj(1)));
  return 0;
}
intptr_t PFMWriteStream(uint32_t, MessageArgs a) {
  const std::vector<uint8_t> file = PFMBytes(a.Obj(0));
  int32_t n = static_cast<int32_t>(file.size());
  AsStream(a.Obj(1))->Write(n, file.data());
  if (n != static_cast<int32_t>(file.size())) Failure(kErrShortWrite, 0);
  return 0;
}

intptr_t AFMReadStream(uint32_t, MessageArgs a) {
  return fontio::AFMRead(a.Obj(0), AsStream(a.Obj(1)).get(), static_cast<uint32_t>(a.Int(2))) ? 1 : 0;
}
// The rest of the stream, read whole.
intptr_t PFMReadStream(uint32_t, MessageArgs a) {
  const StreamRef stream = AsStream(a.Obj(1));
  std::vector<uint8_t> file;
  uint8_t chunk[4096];
  for (;;) {
    int32_t n = sizeof chunk;
    const bool ended = stream->Read(n, chunk);
    file.insert(file.end(), chunk, chunk + std::max(n, 0));
    if (ended || n <= 0) break;
  }
  return fontio::PFMRead(a.Obj(0), file, static_cast<uint32_t>(a.Int(2))) ? 1 : 0;
}

}  // namespace

void InstallMetricsFileMethods() {
  DefineMethod(kClassFMRW, kMsgFMWrite, FMRWWrite);
  DefineMethod(kClassFMRW, kMsgFMStreamWrite, FMRWStreamWrite);
  DefineMethod(kClassFMRW, kMsgFMRead, FMRWRead);
  DefineMethod(kClassAFMWrite, kMsgFMWrite, AFMWriteFile);
  DefineMethod(kClassAFMWrite, kMsgFMStreamWrite, AFMWriteStream);
  DefineMethod(kClassAFMWrite, kMsgFMStreamWriteMetrics, AFMWriteMetrics);
  DefineMethod(kClassAFMWrite, kMsgFMStreamWriteKerning, AFMWriteKerning);
  DefineMethod(kClassPFMWrite, kMsgFMWrite, PFMWriteFile);
  DefineMethod(kClassPFMWrite, kMsgFMStreamWrite, PFMWriteStream);
  DefineMethod(kClassAFMRead, kMsgFMStreamRead, AFMReadStream);
  DefineMethod(kClassPFMRead, kMsgFMStreamRead, PFMReadStream);
}

}  // namespace generate
