#include "generate/mac_font_file.h"

#include "bytes/reader.h"
#include "mac/mac_error.h"
#include "mac/resource_fork.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/dialogs/choose_font.h"

namespace generate {
namespace {

namespace fw = ui::framework;

constexpr uint32_t kSfntType = mac::FourCC("sfnt");
constexpr size_t kSmallestFont = 50;
constexpr int32_t kExtraCancel = 0x10000;

// Reads the data with the TrueType class, the busy cursor shown.
ObjRef ReadTrueTypeData(std::vector<uint8_t> data) {
  if (!ClassRespondsTo(kClassTrueType, kMsgFontRead)) {
    PendingService("TrueType font reading (FontRead of class TrueType)", "the TrueType class");
  }
  auto memory = HeapStream::Holding(std::move(data));
  const ObjRef stream = Retain(ObjectOfStream(memory));
  ObjRef font = kNullObject;
  fw::SetBusyCursor(true);
  WithCleanupOnFailure([&] { font = static_cast<ObjRef>(SendToClass(kClassTrueType, kMsgFontRead, stream)); },
                       [&] {
                         fw::SetBusyCursor(false);
                         Release(stream);
                       });
  fw::SetBusyCursor(false);
  Release(stream);
  return font;
}

// The entry to read: the first ticked one when the list has check boxes, else the chosen one.
int32_t ChosenEntry(const fw::ChooseFontState& state, int32_t chosen) {
  for (size_t i = 0; i < state.flags.size(); ++i) {
    if (state.flags[i] != 0) return static_cast<int32_t>(i);
  }
  return chosen;
}

intptr_t FontOpenMethod(uint32_t cls, MessageArgs a) {
  return SendToClass(static_cast<ClassId>(cls), kMsg_FontOpen, a.Obj(0), a.Obj(1), 0);
}
intptr_t PrivateFontOpenMethod(uint32_t, MessageArgs a) { return OpenMacFontFile(a.Obj(1)); }
intptr_t TrueMethod(uint32_t, MessageArgs) { return 1; }

}  // namespace

std::vector<SfntResource> ListSfntResources(mac::MacStream& stream) {
  std::vector<SfntResource> list;
  if (stream.Size() <= 0 || stream.Size() > INT32_MAX) return list;
  try {
    mac::CResourceFork fork;
    fork.Read(stream, 0, static_cast<int32_t>(stream.Size()));
    for (int32_t i = 0; i < fork.CountOfType(kSfntType); ++i) {
      const mac::CResource* resource = fork.ResourceOfType(kSfntType, i);
      if (resource == nullptr) continue;
      list.push_back({resource->GetName(), static_cast<uint32_t>(fork.DataOffset()) + resource->GetReference().dataOffset});
    }
  } catch (const mac::MacFileError&) {
    list.clear();
  }
  return list;
}

std::vector<uint8_t> SfntResourceData(const mac::MacStream& stream, uint32_t offset) {
  bytes::Reader r(stream.View(offset, 4));
  const uint32_t length = r.U32();
  if (!r.ok() || int64_t{offset} + 4 + length > stream.Size()) return {};
  const std::span<const uint8_t> data = stream.View(int64_t{offset} + 4, length);
  return {data.begin(), data.end()};
}

ObjRef OpenMacFontFile(ObjRef file) {
  const FileRef f = file != kNullObject ? FileOfObject(file) : nullptr;
  if (f == nullptr) return kNullObject;
  const std::string path = MFileGetPathname(*f);
  mac::MacStream stream;
  if (!stream.LoadFile(path)) return kNullObject;
  fw::ChooseFontState state;
  fw::NewChooseFontState(state, path);
  const std::vector<SfntResource> resources = ListSfntResources(stream);
  for (const SfntResource& r : resources) fw::AddChooseFontEntry(&state, r.name.c_str(), r.offset);
  ObjRef font = kNullObject;
  WithCleanupOnFailure(
      [&] {
        if (resources.empty()) return;
        const int32_t chosen = fw::RunChooseFontDialog(state);
        if (chosen < 0) Failure(kErrNone, kExtraCancel);
        const int32_t entry = ChosenEntry(state, chosen);
        if (entry >= static_cast<int32_t>(resources.size())) return;
        std::vector<uint8_t> data = SfntResourceData(stream, resources[static_cast<size_t>(entry)].offset);
        if (data.size() > kSmallestFont) font = ReadTrueTypeData(std::move(data));
      },
      [&] { fw::FreeChooseFontState(state); });
  fw::FreeChooseFontState(state);
  return font;
}

void InstallMacFontFileMethods() {
  DefineMethod(kClassMacFMRW, kMsgFontOpen, FontOpenMethod);
  DefineMethod(kClassMacFMRW, kMsg_FontOpen, PrivateFontOpenMethod);
  DefineMethod(kClassMacFMRW, kMsgFMRead, TrueMethod);
}

}  // namespace generate
