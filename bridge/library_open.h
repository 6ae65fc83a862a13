// Opening a font file through the library: the library reader runs on a worker thread (the
// reader thread) and its walk builds the document fonts through the document receiver, while
// the main thread runs the host's modal progress window. Only progress and the font or master
// chooser cross to the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bridge {

class OpenFontHost;
class ProgressController;
class ZT2QlmTransfer;

// Status values of an open besides those of the library's read by kind.
inline constexpr int32_t kOpenNeverReturned = -5;  // a failure or exception on the reader thread
inline constexpr int32_t kOpenTooManyGlyphs = -9;   // more than 32767 glyphs

// The reader thread of one open. Its progress operations post to the main thread and never
// wait; the chooser is posted and waited for.
class ZT2QLMTransferReaderThread {
 public:
  ZT2QLMTransferReaderThread(ZT2QlmTransfer& receiver, const char* path, ProgressController& controller,
                             OpenFontHost& host);
  ~ZT2QLMTransferReaderThread();
  ZT2QLMTransferReaderThread(const ZT2QLMTransferReaderThread&) = delete;
  ZT2QLMTransferReaderThread& operator=(const ZT2QLMTransferReaderThread&) = delete;

  // The read itself, on the worker: its own failure frame, every exception caught. The result
  // stays -5 unless the read returned.
  void Run();
  int32_t GetResult() const { return result_; }
  // The glyphs whose outline data the read found damaged and read as empty, by name.
  const std::vector<std::string>& DamagedGlyphs() const { return damagedGlyphs_; }

  void SetProgressTextKey(const char* key);
  void SetProgressRange(int32_t maximum);
  void SetProgressValue(int32_t value);
  void SetProgressShown(bool shown);
  bool StopPressed() const;
  void ClearStop();
  OpenFontHost& Host() { return host_; }

 private:
  ZT2QlmTransfer& receiver_;
  const char* path_;
  ProgressController& controller_;
  OpenFontHost& host_;
  int32_t result_ = kOpenNeverReturned;
  std::vector<std::string> damagedGlyphs_;
  // The em-unit scales of the thread that made the reader, which the read works in.
  Fixed fontUnitsPerEm_;
  Fixed internalUnitsPerEm_;
};

// The library's cancel callback during an open: 0 while Stop is not pressed, then it throws
// `ReadCancelled` on the reader thread.
int LibraryCancelCheck(int32_t what, int32_t value);

// Reads the file through the library into new documents, one per font: an `OidArray` of
// `OutlineFont`s (retained for the caller, each held by its `QlmDoc`), or none. `status` gets
// 0 on success, -5 when the read never returned, -9 for more than 32767 glyphs, or the
// library's own status (for example -3 when the file could not be read, -5 for a kind without
// a reader). Fonts built before a failing status are freed. Stop raises the Cancel failure
// (code 0, extra 0x10000) after freeing whatever was built. `kind` is not used: the library
// detects it from the path.
ObjRef OpenFontThroughLibrary(const char* path, int32_t* status, int32_t kind);
// The glyphs of the last open's fonts whose outline data was damaged and read as empty, by
// name (main thread; emptied when an open starts). The fonts open with those glyphs empty.
const std::vector<std::string>& DamagedGlyphsOfLastOpen();

}  // namespace bridge
