// Printing: the common print dialog's record, print jobs on a device context, page ends and
// escapes, over files on Linux. A job goes to a PostScript file (a PostScript device: bytes
// passed through are the page description, each page end ends a page with showpage) or to a
// PDF file (pages drawn through Cairo's PDF surface; PostScript pass-through is refused). The
// file appears complete when the document ends and never when it is aborted.
//
// The print dialog's choices (destination, file, paper, orientation, copies, page range) come
// from the chooser set with SetPrintChooser; without one PrintDlgA answers as if cancelled.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "winapi/commdlg.h"
#include "winapi/memory_stream.h"
#include "winapi/win_types.h"

struct DEVMODEA {
  short dmOrientation;  // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmCopies;
};
constexpr short DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;  // a DEVMODEA, made by the first successful dialog
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage, nToPage, nMinPage, nMaxPage, nCopies;
};
constexpr DWORD PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8, PD_PRINTSETUP = 0x40, PD_RETURNDC = 0x100,
                PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;
constexpr DWORD PDERR_DEFAULTDIFFERENT = 0x100C, PDERR_INITFAILURE = 0x1006;

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
using ABORTPROC = BOOL (*)(HDC, int);
constexpr int SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3;
constexpr int GETTECHNOLOGY = 20, PASSTHROUGH = 19, POSTSCRIPT_PASSTHROUGH = 4115;

// What the print dialog chose.
struct PrintChoice {
  enum Destination { kPdfFile, kPostScriptFile } destination = kPdfFile;
  std::string path;
  double paperWidth = 612, paperHeight = 792;  // points, portrait
  bool landscape = false;
  int copies = 1;
  int fromPage = 1, toPage = 0xFFFF;
};
// Answers false when the user cancels; `choice` arrives holding the previous choice.
using PrintChooser = std::function<bool(PrintChoice& choice, bool setupOnly)>;
void SetPrintChooser(PrintChooser chooser);
// The print dialog of this layer, a chooser: the destination and the file's path, the paper,
// the orientation and the copies (set-up mode: the last three only). False on Cancel.
bool RunPrintFileDialog(PrintChoice& choice, bool setupOnly);

BOOL PrintDlgA(PRINTDLGA* record);
int SetAbortProc(HDC hdc, ABORTPROC proc);
int StartDocA(HDC hdc, const DOCINFOA* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int ExtEscape(HDC hdc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);
// A deleted printer context's job ends (aborted when still open).
void ForgetPrinterContext(HDC hdc);
// The Cairo surface the pages of a started job are drawn on, in points from the top-left
// corner of the page: the PDF file's, or for a PostScript file that has taken no PostScript
// of its own a PostScript surface over the file. Null without a started job, or when the
// PostScript file already holds PostScript passed through.
cairo_surface_t* PrinterSurface(HDC hdc);
// The page of a printer context in points (the paper as oriented).
bool PrinterPageSize(HDC hdc, double* width, double* height);
