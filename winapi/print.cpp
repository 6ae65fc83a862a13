/*
 * Keeps one print job per printer context: PrintDlgA makes the context and stores the choice,
 * StartDocA opens the output file, EndPage closes pages, and EndDoc commits the file. Pages reach
 * the file either through a Cairo surface held in the device context or, for PostScript only, as
 * bytes passed to ExtEscape. The two routes exclude each other within a document, which the drawn
 * and headWritten flags enforce. Output goes to a temporary file first, so a failed or aborted
 * document leaves nothing at the chosen path.
 */
#include "winapi/print.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cstring>
#include <map>
#include <memory>

#include "bytes/safe_replace.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/state.h"
#include "winapi/gdi.h"

using winapi::detail::DeviceContext;

namespace {

PrintChooser g_chooser;  // main thread only
// The last accepted choice, offered as the starting values of the next dialog; a cancelled dialog
// leaves it as it was.
PrintChoice g_choice;

// One printer context and the document it makes.
struct PrinterJob {
  // A copy taken when the context was made, so a later dialog does not change the paper or path of
  // this job.
  PrintChoice choice;
  ABORTPROC abort = nullptr;
  // A PostScript surface writes here through a raw pointer, so the surface must be finished before
  // this is reset.
  std::unique_ptr<bytes::FileReplacement> file;
  bool started = false;
  bool pageOpen = false;  // something drawn or passed through since the last page end
  int pages = 0;
  // A PostScript file takes either PostScript passed through (after the opening comments,
  // written when the first bytes come) or pages drawn through Cairo's PostScript surface.
  bool headWritten = false;
  // Set once PrinterSurface hands out a surface; from then on ExtEscape refuses passed-through
  // bytes for this document.
  bool drawn = false;
};
// Map nodes do not move, so a pointer from JobOf stays valid while other contexts are added, until
// ForgetPrinterContext erases its entry.
std::map<HDC, PrinterJob> g_jobs;

PrinterJob* JobOf(HDC hdc) {
  const auto it = g_jobs.find(hdc);
  return it == g_jobs.end() ? nullptr : &it->second;
}

// Paper is stored portrait and swapped here: 612 x 792 in landscape gives a width of 792 and a
// height of 612.
double PageWidth(const PrintChoice& c) { return c.landscape ? c.paperHeight : c.paperWidth; }
double PageHeight(const PrintChoice& c) { return c.landscape ? c.paperWidth : c.paperHeight; }

bool WriteText(PrinterJob& job, const std::string& text) { return job.file->Write(text.data(), text.size()); }

// The opening comments of a PostScript file whose pages are passed through, once.
bool WritePostScriptHead(PrinterJob& job) {
  if (job.headWritten) return true;
  const double width = PageWidth(job.choice), height = PageHeight(job.choice);
  // The page count is not known yet, so "(atend)" defers it to the trailer that EndDoc writes.
  std::string head = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 " + std::to_string(static_cast<int>(width)) + " " +
                     std::to_string(static_cast<int>(height)) + "\n%%Pages: (atend)\n%%EndComments\n";
  head += "<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) + "] >> setpagedevice\n";
  job.headWritten = WriteText(job, head);
  return job.headWritten;
}

// Cairo's write callback. A failed write becomes an error status on the surface, which EndDoc
// reads before it commits.
cairo_status_t WriteToJobFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<bytes::FileReplacement*>(closure);
  return file->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void DropSurface(HDC hdc) {
  if (auto dc = winapi::detail::FindDC(hdc); dc && dc->surface != nullptr) {
    cairo_surface_finish(dc->surface);
    cairo_surface_destroy(dc->surface);
    // Cleared because a null surface is what sends EndPage and EndDoc down the pass-through route
    // and lets PrinterSurface make a new one.
    dc->surface = nullptr;
  }
}

void EndJob(HDC hdc, PrinterJob& job) {
  // The surface goes first: finishing a PostScript surface can still write its remaining bytes
  // into job.file.
  DropSurface(hdc);
  job.file.reset();  // removes the temporary file unless it was committed
  // The entry keeps its choice and abort procedure, so the same context can start another
  // document.
  job.started = false;
}

// The device mode of the record, made on first use.
DEVMODEA* DevMode(PRINTDLGA* record) {
  // Returns the block locked, so the caller must unlock it. Only a new block is zeroed; one the
  // caller supplied keeps its contents.
  if (record->hDevMode == nullptr) {
    record->hDevMode = GlobalAlloc(0, sizeof(DEVMODEA));
    if (record->hDevMode == nullptr) return nullptr;
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(record->hDevMode));
    std::memset(mode, 0, sizeof *mode);
    return mode;
  }
  return static_cast<DEVMODEA*>(GlobalLock(record->hDevMode));
}

}  // namespace

void SetPrintChooser(PrintChooser chooser) { g_chooser = std::move(chooser); }

BOOL PrintDlgA(PRINTDLGA* record) {
  // Cleared first, so a cancelled dialog answers FALSE with error 0 and differs from a failed
  // start.
  SetCommDlgExtendedError(0);
  if (record == nullptr || record->lStructSize < sizeof(DWORD)) {
    SetCommDlgExtendedError(PDERR_INITFAILURE);
    return FALSE;
  }
  // The chooser edits a copy, which replaces g_choice only when it answers true.
  PrintChoice choice = g_choice;
  const bool setup = (record->Flags & PD_PRINTSETUP) != 0;
  if (!g_chooser || !g_chooser(choice, setup)) return FALSE;
  g_choice = choice;
  if (DEVMODEA* mode = DevMode(record)) {
    mode->dmOrientation = choice.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // Points to tenths of a millimetre, at 72 points and 254 tenths to the inch: 612 gives 2159
    // and 792 gives 2794. The sizes stay portrait; dmOrientation carries the turn.
    mode->dmPaperWidth = static_cast<short>(choice.paperWidth * 254 / 72);
    mode->dmPaperLength = static_cast<short>(choice.paperHeight * 254 / 72);
    mode->dmCopies = static_cast<short>(choice.copies);
    GlobalUnlock(record->hDevMode);
  }
  if ((record->Flags & PD_NOPAGENUMS) == 0) {
    record->nFromPage = static_cast<WORD>(choice.fromPage);
    record->nToPage = static_cast<WORD>(choice.toPage);
  }
  record->nCopies = static_cast<WORD>(choice.copies);
  if (!setup && (record->Flags & PD_RETURNDC) != 0) {
    auto dc = winapi::detail::NewDeviceContext();
    record->hDC = winapi::detail::MakeHandle<HDC>(winapi::detail::AddObject(winapi::detail::Kind::DeviceContext, dc));
    // This entry is what makes the handle a printer context; the job functions refuse a handle
    // without one.
    g_jobs[record->hDC].choice = choice;
  }
  return TRUE;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrinterJob* job = JobOf(hdc);
  if (job == nullptr) return SP_ERROR;
  job->abort = proc;
  return 1;
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
  PrinterJob* job = JobOf(hdc);
  auto dc = winapi::detail::FindDC(hdc);
  if (job == nullptr || !dc || job->started || job->choice.path.empty()) return SP_ERROR;
  // Asked before the file is created, so a refusal here leaves nothing to undo.
  if (job->abort != nullptr && !job->abort(hdc, 0)) return SP_USERABORT;
  job->file = std::make_unique<bytes::FileReplacement>(job->choice.path);
  if (!job->file->ok()) {
    job->file.reset();
    return SP_ERROR;
  }
  const double width = PageWidth(job->choice), height = PageHeight(job->choice);
  // A PDF job has its surface from the start. A PostScript job waits, since its first output
  // decides between drawing and pass-through.
  if (job->choice.destination == PrintChoice::kPdfFile) {
    dc->surface = cairo_pdf_surface_create(job->file->temporaryPath().c_str(), width, height);
    if (cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS) {
      // Cairo returns an error surface rather than null, so it still has to be destroyed, along
      // with the temporary file.
      EndJob(hdc, *job);
      return SP_ERROR;
    }
    if (info != nullptr && info->lpszDocName != nullptr)
      cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_TITLE, info->lpszDocName);
  }
  job->started = true;
  job->pageOpen = false;
  job->pages = 0;
  job->headWritten = false;
  job->drawn = false;
  return 1;
}

int StartPage(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  return job != nullptr && job->started ? 1 : SP_ERROR;
}

int EndPage(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  auto dc = winapi::detail::FindDC(hdc);
  if (job == nullptr || !job->started || !dc) return SP_ERROR;
  // A refusal leaves the job started; AbortDoc is what discards it.
  if (job->abort != nullptr && !job->abort(hdc, 0)) return SP_USERABORT;
  if (dc->surface != nullptr) {
    cairo_surface_show_page(dc->surface);
  } else if (!WritePostScriptHead(*job) || !WriteText(*job, "showpage\n")) {
    return SP_ERROR;
  }
  ++job->pages;
  job->pageOpen = false;
  return 1;
}

int EndDoc(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  if (job == nullptr || !job->started) return SP_ERROR;
  bool ok = true;
  if (auto dc = winapi::detail::FindDC(hdc); dc && dc->surface != nullptr) {
    // Finishing writes out what Cairo still holds, so the status is read only afterwards, and the
    // commit comes after both.
    cairo_surface_finish(dc->surface);
    ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
  } else {
    // Fills in the deferred count: after three page ends it writes "%%Pages: 3". The head is
    // written here too if no page or pass-through has done so.
    ok = WritePostScriptHead(*job) && WriteText(*job, "%%Trailer\n%%Pages: " + std::to_string(job->pages) + "\n%%EOF\n");
  }
  // Commit is skipped after any earlier failure, and EndJob then removes the temporary file.
  ok = ok && job->file->Commit();
  EndJob(hdc, *job);
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  if (job == nullptr) return SP_ERROR;
  EndJob(hdc, *job);
  return 1;
}

int ExtEscape(HDC hdc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output) {
  PrinterJob* job = JobOf(hdc);
  if (job == nullptr) return 0;
  const bool postscript = job->choice.destination == PrintChoice::kPostScriptFile;
  switch (escape) {
    case GETTECHNOLOGY: {
      if (!postscript) return 0;
      static constexpr char kTechnology[] = "PostScript";
      // The terminating zero is part of the answer, so the buffer needs 11 bytes.
      if (output == nullptr || outputSize < static_cast<int>(sizeof kTechnology)) return SP_ERROR;
      std::memcpy(output, kTechnology, sizeof kTechnology);
      return 1;
    }
    case PASSTHROUGH:
    case POSTSCRIPT_PASSTHROUGH: {
      if (!postscript || !job->started || job->drawn) return SP_ERROR;
      // The input is a record: a 16-bit count, then that many bytes.
      if (input == nullptr || inputSize < 2) return SP_ERROR;
      uint16_t count = 0;
      // Copied rather than read through a cast, as the input need not be aligned for a 16-bit
      // value.
      std::memcpy(&count, input, 2);
      // An inputSize of 12 allows a count of up to 10; bytes beyond the count are ignored.
      if (count > inputSize - 2) return SP_ERROR;
      if (!WritePostScriptHead(*job) || !job->file->Write(input + 2, count)) return SP_ERROR;
      job->pageOpen = true;
      return count;
    }
    default: return 0;
  }
}

void ForgetPrinterContext(HDC hdc) {
  const auto it = g_jobs.find(hdc);
  if (it == g_jobs.end()) return;
  // EndJob uses the entry, so it runs before the erase. It reaches the surface through the handle,
  // which must still name its context.
  EndJob(hdc, it->second);
  g_jobs.erase(it);
}

bool PrinterPageSize(HDC hdc, double* width, double* height) {
  PrinterJob* job = JobOf(hdc);
  if (job == nullptr) return false;
  *width = PageWidth(job->choice);
  *height = PageHeight(job->choice);
  return true;
}

cairo_surface_t* PrinterSurface(HDC hdc) {
  PrinterJob* job = JobOf(hdc);
  auto dc = winapi::detail::FindDC(hdc);
  if (job == nullptr || !dc || !job->started) return nullptr;
  // Made on the first drawing request and reused for the later pages of the document.
  if (dc->surface == nullptr) {
    // A PostScript file that has taken PostScript of its own draws nothing more.
    if (job->choice.destination != PrintChoice::kPostScriptFile || job->headWritten) return nullptr;
    dc->surface = cairo_ps_surface_create_for_stream(WriteToJobFile, job->file.get(), PageWidth(job->choice),
                                                     PageHeight(job->choice));
    if (cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS) {
      // The error surface is released and the field cleared, so a later request can try again.
      cairo_surface_destroy(dc->surface);
      dc->surface = nullptr;
      return nullptr;
    }
  }
  job->drawn = true;
  job->pageOpen = true;
  // The surface stays owned by the job: callers must not destroy it or keep it past the end of the
  // document.
  return dc->surface;
}
