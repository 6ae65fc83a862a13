#include "bridge/library_open.h"

#include <new>
#include <string>

#include "bridge/document_receiver.h"
#include "bridge/licence_metadata.h"
#include "bridge/open_host.h"
#include "bridge/received_fonts.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/library_read.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

// The reader thread whose read is running; the library's cancel callback has no argument
// to find it by.
thread_local ZT2QLMTransferReaderThread* t_reading = nullptr;

std::vector<std::string> g_damagedGlyphs;  // of the last open

}  // namespace

ZT2QLMTransferReaderThread::ZT2QLMTransferReaderThread(ZT2QlmTransfer& receiver, const char* path,
                                                       ProgressController& controller, OpenFontHost& host)
    : receiver_(receiver),
      path_(path),
      controller_(controller),
      host_(host),
      fontUnitsPerEm_(GetFontUnitsPerEm()),
      internalUnitsPerEm_(GetInternalUnitsPerEm()) {
  receiver_.SetReaderThread(this);
}

ZT2QLMTransferReaderThread::~ZT2QLMTransferReaderThread() { receiver_.SetReaderThread(nullptr); }

void ZT2QLMTransferReaderThread::Run() {
  t_reading = this;
  // The read works in the scales its opener set up for it.
  EmUnitScope units(fontUnitsPerEm_, internalUnitsPerEm_);
  // The worker's own failure frame: a failure raised while the document fonts are built ends
  // here, never at a frame of the main thread.
  TryWithFrame(
      [&] {
        try {
          result_ = fontlib::ReadFontFileByKind(fontlib::kReadFlagsOfReaderThread, path_,
                                                static_cast<int32_t>(std::char_traits<char>::length(path_)),
                                                LibraryCancelCheck, &receiver_);
          damagedGlyphs_ = fontlib::DamagedGlyphsOfLastRead();
        } catch (const ReadCancelled&) {
        } catch (const FailureRaised&) {
          throw;
        } catch (const std::bad_alloc&) {
          throw;
        } catch (...) {
          // Whatever else a reader throws ends the read; the result stays as it was.
        }
      },
      [](int16_t, int32_t) {});
  t_reading = nullptr;
}

void ZT2QLMTransferReaderThread::SetProgressTextKey(const char* key) {
  std::string text = key;
  host_.Post([this, text] { host_.ProgressTextKey(text); }, false);
}

void ZT2QLMTransferReaderThread::SetProgressRange(int32_t maximum) {
  host_.Post([this, maximum] { host_.ProgressRange(maximum); }, false);
}

void ZT2QLMTransferReaderThread::SetProgressValue(int32_t value) {
  host_.Post([this, value] { host_.ProgressValue(value); }, false);
}

void ZT2QLMTransferReaderThread::SetProgressShown(bool shown) {
  host_.Post([this, shown] { host_.ProgressShown(shown); }, false);
}

bool ZT2QLMTransferReaderThread::StopPressed() const {
  if (host_.StopRequested()) controller_.PressStop();
  return controller_.StopPressed();
}

void ZT2QLMTransferReaderThread::ClearStop() {
  host_.ClearStopRequest();
  controller_.ClearStop();
}

int LibraryCancelCheck(int32_t, int32_t) {
  if (t_reading != nullptr && t_reading->StopPressed()) throw ReadCancelled{};
  return 0;
}

ObjRef OpenFontThroughLibrary(const char* path, int32_t* status, int32_t) {
  int32_t ignored = 0;
  if (status == nullptr) status = &ignored;
  *status = kOpenNeverReturned;
  g_damagedGlyphs.clear();
  if (path == nullptr || *path == '\0') return kNullObject;

  ZT2QlmTransfer& receiver = GetZT2QlmTransfer();
  receiver.Reset();
  OpenFontHost& host = GetOpenFontHost();
  const std::string mapping = host.GlyphNameMappingPath();
  fontlib::InitLibrary(mapping.empty() ? nullptr : mapping.c_str());

  ObjRef result = kNullObject;
  TryWithFrame(
      [&] {
        host.CloseAppProgressWindow();
        ProgressController controller;
        OpenedFileLicence licence(path);
        host.PrepareLicenceWarning(licence);
        {
          ZT2QLMTransferReaderThread thread(receiver, path, controller, host);
          host.RunReader(controller, [&thread] { thread.Run(); });
          *status = thread.GetResult();
          g_damagedGlyphs = thread.DamagedGlyphs();
        }
        if (controller.StopPressed()) {
          host.CloseLicenceWarning();
          Failure(kErrNone, kExtraCancel);
        }
        host.ShowLicenceWarning();
        if (*status != 0) host.ReopenAppProgressWindow();
        if (*status == 0) {
          result = receiver.GetResult();
          ImportEparOfOpenedFonts(result, licence);
        } else {
          // Fonts built before a late failure are not the caller's: they go now.
          FreeReceivedFonts(receiver.GetResult());
        }
        receiver.Reset();
      },
      [&](int16_t code, int32_t extra) {
        *status = 0;
        FreeReceivedFonts(receiver.GetResult());
        receiver.Reset();
        Failure(code, extra);
      });
  return result;
}

const std::vector<std::string>& DamagedGlyphsOfLastOpen() { return g_damagedGlyphs; }

}  // namespace bridge
