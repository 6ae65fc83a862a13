/*
 * Runs one Windows print job from dialog to spooler. StartPrintJob shows the dialog, opens the
 * document and publishes orientation and page range; pages then end through PrintNextPage or bytes
 * go out through PrinterPassThrough, until EndPrintJob closes or aborts the document. All of it
 * shares g_job, whose dialog record outlives the job while the device context does not. A Cancel
 * seen by the abort procedure is only noted there, and raised by the next call that checks for it.
 */
#include "generate/print_job.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "generate/print_job_state.h"
#include "generate/print_sample_ps.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/stream.h"
#include "winapi/gdi.h"
#include "winapi/print.h"

namespace generate {
namespace {

constexpr int32_t kPassThroughChunk = 260;
// The technology text of printers that take XPS rather than PostScript.
constexpr char kXpsTechnology[] = "http://schemas.microsoft.com/xps/2005/06";

// One job at a time, on the main thread.
struct PrintJob {
  bool record_ready = false;
  // Kept between jobs, so the next dialog opens with the printer and settings chosen last.
  PRINTDLGA record{};
  bool active = false;
  // Owned by the job: the dialog creates it because of PD_RETURNDC, and ClearJob deletes it.
  HDC dc = nullptr;
  bool user_abort = false;
  bool want_postscript = false;
};
PrintJob g_job;

void InitRecord() {
  std::memset(&g_job.record, 0, sizeof g_job.record);
  g_job.record.lStructSize = sizeof g_job.record;
  g_job.record.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_NOSELECTION;
  g_job.record.nFromPage = 1;
  g_job.record.nToPage = 0xFFFF;
  g_job.record.nMinPage = 1;
  g_job.record.nMaxPage = 0xFFFF;
  g_job.record_ready = true;
}

// Without a DEVMODE from the dialog the page counts as portrait.
bool Landscape() {
  if (g_job.record.hDevMode == nullptr) return false;
  const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(g_job.record.hDevMode));
  const bool landscape = mode != nullptr && mode->dmOrientation == DMORIENT_LANDSCAPE;
  GlobalUnlock(g_job.record.hDevMode);
  return landscape;
}

// Keeps the progress window responsive while the spooler works; its Cancel marks the job.
BOOL AbortProcedure(HDC, int) {
  // An advance of zero leaves the count alone but gives the progress window its turn. Failures are
  // caught here so that none unwinds through GDI, which called this procedure.
  TryWithFrame([] { ProgressAdvance(0, 0); },
               [](int16_t code, int32_t) {
                 // Code 0 is the user's Cancel; other failures are dropped and printing goes on.
                 if (code == kErrNone) g_job.user_abort = true;
               });
  return g_job.user_abort ? FALSE : TRUE;
}

void RaiseCancelWhenAborted() {
  if (!g_job.user_abort) return;
  // Cleared before raising, so one Cancel is reported once.
  g_job.user_abort = false;
  Failure(kErrNone, kExtraCancel);
}

// Also serves a job whose StartDocA failed, before active was set. The record holds the same
// context handle, so it is cleared too.
void ClearJob() {
  if (g_job.dc != nullptr) DeleteDC(g_job.dc);
  g_job.dc = nullptr;
  g_job.record.hDC = nullptr;
  g_job.active = false;
  ClearPrintJobPage();
}

// False when the user cancelled; other errors raise failure -1.
bool RunPrintDialog() {
  g_job.user_abort = false;
  g_job.record.Flags &= ~PD_PRINTSETUP;
  if (PrintDlgA(&g_job.record)) return true;
  DWORD error = CommDlgExtendedError();
  // The kept record names a default printer that is no longer the default, so the dialog is tried
  // once more with a fresh record.
  if (error == PDERR_DEFAULTDIFFERENT) {
    InitRecord();
    if (PrintDlgA(&g_job.record)) return true;
    error = CommDlgExtendedError();
  }
  // A false result without an error code means that the user closed the dialog.
  if (error == 0) return false;
  Failure(kErrPrinter, 0);
  return false;
}

}  // namespace

bool PrintJobActive() { return g_job.active; }

// With a job already open this answers true at once, without a dialog, and the new title and
// want_postscript are ignored.
bool StartPrintJob(const std::string& title, bool want_postscript) {
  if (g_job.active) return true;
  if (!g_job.record_ready) InitRecord();
  if (!RunPrintDialog()) return false;
  g_job.dc = g_job.record.hDC;
  SetAbortProc(g_job.dc, AbortProcedure);
  DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), title.c_str(), nullptr, nullptr, 0};
  const int started = StartDocA(g_job.dc, &info);
  if (started <= 0) {
    // Cleared before the failure is raised, since nothing later would release the context.
    ClearJob();
    if (started == SP_APPABORT || started == SP_USERABORT) return false;
    Failure(kErrPrinter, 0);
  }
  g_job.active = true;
  g_job.want_postscript = want_postscript;
  SetPrintJobPage(Landscape(), {g_job.record.nFromPage, g_job.record.nToPage});
  return true;
}

void EndPrintJob(bool abort) {
  if (!g_job.active) return;
  if (abort) {
    AbortDoc(g_job.dc);
  } else {
    // Ends the page the producers leave open; an aborted job discards its pages instead.
    EndPage(g_job.dc);
    EndDoc(g_job.dc);
  }
  ClearJob();
}

void PrintNextPage() {
  if (!g_job.active) Failure(kErrPrinter, 0);
  RaiseCancelWhenAborted();
  const int result = EndPage(g_job.dc);
  if (result >= 0) return;
  // A job stopped from the spooler is reported like the user's own Cancel, not as a printer error.
  if (result == SP_APPABORT || result == SP_USERABORT) Failure(kErrNone, kExtraCancel);
  Failure(kErrPrinter, 0);
}

bool IsPostScriptJob() {
  RaiseCancelWhenAborted();
  if (!g_job.active) return false;
  char technology[260] = {};
  if (ExtEscape(g_job.dc, GETTECHNOLOGY, 0, nullptr, sizeof technology, technology) <= 0) return false;
  technology[sizeof technology - 1] = 0;
  // Any technology other than XPS is taken as PostScript, provided the caller of StartPrintJob
  // asked for it.
  return std::strcmp(technology, kXpsTechnology) != 0 && g_job.want_postscript;
}

void PrinterPassThrough(const uint8_t* bytes, int32_t& count) {
  if (!g_job.active) return;
  RaiseCancelWhenAborted();
  // A record is a 16-bit length followed by that many bytes, so 600 bytes go out as records of
  // 260, 260 and 80.
  char record[kPassThroughChunk + 2];
  for (int32_t sent = 0; sent < count;) {
    const uint16_t length = static_cast<uint16_t>(std::min(count - sent, kPassThroughChunk));
    std::memcpy(record, &length, 2);
    std::memcpy(record + 2, bytes + sent, length);
    // The second escape is tried when the driver does not accept the first. If both fail, count is
    // set to the bytes already sent before the failure is raised.
    if (ExtEscape(g_job.dc, PASSTHROUGH, length + 2, record, 0, nullptr) <= 0 &&
        ExtEscape(g_job.dc, POSTSCRIPT_PASSTHROUGH, length + 2, record, 0, nullptr) <= 0) {
      count = sent;
      Failure(kErrPrinter, 0);
    }
    sent += length;
  }
}

void PrinterPassThroughStream(MStream& stream) {
  uint8_t chunk[kPassThroughChunk];
  // Sends from the stream's current position, not from its start.
  for (int32_t left = MStreamGetEnd(stream) - MStreamGetPosition(stream); left > 0;) {
    int32_t n = std::min(left, kPassThroughChunk);
    const int32_t wanted = n;
    // A read answers true when it failed; a short one fails the job too.
    if (MStreamRead(stream, &n, chunk) || n != wanted) Failure(kErrPrinter, 0);
    PrinterPassThrough(chunk, n);
    left -= n;
  }
}

bool PrintPageSize(Fixed& width, Fixed& height) {
  double w = 0, h = 0;
  if (!g_job.active || !PrinterPageSize(g_job.dc, &w, &h)) return false;
  width = DoubleToFixed(w);
  height = DoubleToFixed(h);
  return true;
}

Fixed PrintCanvasScale() { return kFixedOne; }

int32_t PrinterStream::Write(int32_t& count, const void* data) {
  PrinterPassThrough(static_cast<const uint8_t*>(data), count);
  return count;
}

cairo_surface_t* PrintJobSurface() { return g_job.active ? PrinterSurface(g_job.dc) : nullptr; }

bool PrintPageSetup() {
  if (g_job.active) return false;
  if (!g_job.record_ready) InitRecord();
  // Set for this one call, so that the next print dialog is not a set-up dialog. The choices stay
  // in the record for the next job.
  g_job.record.Flags |= PD_PRINTSETUP;
  const bool confirmed = PrintDlgA(&g_job.record) != FALSE;
  g_job.record.Flags &= ~PD_PRINTSETUP;
  return confirmed;
}

std::string PrintJobTitle(ObjRef font, uint16_t kind) {
  std::string name;
  if (TagKnown(font, kTagName)) TagDictCopyString(font, kTagName, &name);
  return name + ": " + PrintKindTitleKey(kind);
}

}  // namespace generate
