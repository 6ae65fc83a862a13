#include "generate/pict_generator.h"

#include <algorithm>

#include "bytes/writer.h"
#include "generate/output_files.h"
#include "model/document/encodings.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr int16_t kProgressTemplate = 146;
constexpr int16_t kTemplateEncodingSlot = 1000;
constexpr int32_t kPictFileKind = 6;
constexpr int kMacNaming = 1;
constexpr uint32_t kPictResolution = 72;

struct PictState {
  GlyphPictureRenderer renderer;
  PictureInputs inputs;
};

PictState& State() {
  static PictState state;
  return state;
}

void Render(ObjRef font, MStream* stream, fw::GraphicExportRequest& request) {
  if (!State().renderer) PendingService("the glyph picture renderer (PICT)", "the window framework (ui/framework)");
  State().renderer(font, stream, request);
}

intptr_t GenerateFontMethod(uint32_t, MessageArgs a) {
  auto* request = a.Ptr<fw::GraphicExportRequest>(1);
  if (request != nullptr) PictGenerateFont(a.Obj(0), *request);
  return 0;
}

intptr_t FontWriteMethod(uint32_t, MessageArgs a) {
  auto* request = a.Ptr<fw::GraphicExportRequest>(2);
  if (request == nullptr) return 0;
  const StreamRef stream = a.Obj(1) != kNullObject ? AsStream(a.Obj(1)) : nullptr;
  PictFontWrite(a.Obj(0), stream.get(), *request);
  return 0;
}

// The picture file's path: the request's file, else "<name>.pict" in the current folder.
std::string PicturePath(ObjRef font, const fw::GraphicExportRequest& request) {
  if (request.file != nullptr) return MFileGetPathname(*request.file);
  const char* name = TagDictGetCString(font, kTagName);
  return SafeFileComponent(FontNameForMode(name != nullptr ? name : "", kMacNaming, kPictFileKind, nullptr, nullptr));
}

}  // namespace

std::array<uint8_t, kPictHeaderSize> PictFileHeader() {
  bytes::Writer w;
  w.Text("GWRD");
  w.Zeros(140 - 4);
  w.U32LE(kPictResolution);
  w.Zeros(148 - 144);
  w.U32LE(kPictResolution);
  w.Zeros(kPictHeaderSize - 152);
  std::array<uint8_t, kPictHeaderSize> header{};
  std::copy_n(w.bytes().begin(), kPictHeaderSize, header.begin());
  return header;
}

void SetGlyphPictureRenderer(GlyphPictureRenderer renderer) { State().renderer = std::move(renderer); }

const PictureInputs& CurrentPictureInputs() { return State().inputs; }

void PictFontWrite(ObjRef font, MStream* stream, fw::GraphicExportRequest& request) {
  State().inputs = PictureInputs{&request, TagObjectIfKnown(font, kTagKernPairs)};
  const auto clear = [] { State().inputs = PictureInputs{}; };
  WithCleanupOnFailure(
      [&] {
        if ((request.flags & kPictClipboard) != 0) return Render(font, nullptr, request);
        Filter filter(stream != nullptr ? stream->shared_from_this() : nullptr);
        const std::array<uint8_t, kPictHeaderSize> header = PictFileHeader();
        int32_t n = static_cast<int32_t>(header.size());
        filter.Write(n, header.data());
        if (n != static_cast<int32_t>(header.size())) Failure(kErrShortWrite, 0);
        Render(font, &filter, request);
      },
      clear);
  clear();
}

void PictGenerateFont(ObjRef font, fw::GraphicExportRequest& request) {
  if ((request.flags & kPictWriteFile) == 0) return fw::ProgressClose();
  const std::string path = PicturePath(font, request);
  SelectLineEndMode(kMacNaming);
  fw::ProgressOpen(kProgressTemplate, fw::kProgressMarqueeMode, 0, 0, 0, false, true);
  fw::ProgressSetTextKey(u"Exporting PICT...");
  const EncodingSlotScope encoding(TagObjectIfKnown(font, kTagEncoding), kTemplateEncodingSlot);
  // The picture is made in memory and replaces the file only once it is complete.
  auto memory = std::make_shared<HeapStream>();
  WithCleanupOnFailure(
      [&] {
        PictFontWrite(font, memory.get(), request);
        ReplaceOutputFile(path, std::span<const uint8_t>(memory->Bytes().data(), memory->Bytes().size()));
      },
      [] { fw::ProgressClose(); });
  fw::ProgressClose();
}

void InstallPICTGeneratorMethods() {
  DefineMethod(kClassPICTGenerator, kMsgGenerateFont, GenerateFontMethod);
  DefineMethod(kClassPICTGenerator, kMsgFontWrite, FontWriteMethod);
}

}  // namespace generate
