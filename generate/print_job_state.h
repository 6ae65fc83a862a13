// What the PostScript sample pages ask of the print job that runs them: the page range and
// orientation the print dialog chose, and the text of the key that types a character code on
// key maps and glyph pages. The job sets the range and orientation while it runs; without a
// job the range is (0, 0) and the page is portrait.
#pragma once

#include <cstdint>
#include <string>

namespace generate {

struct PrintPageRange {
  int32_t from = 0;
  int32_t to = 0;
};

// The open job's choices (the job clears them when it ends).
void SetPrintJobPage(bool landscape, PrintPageRange range);
void ClearPrintJobPage();
bool PrintIsLandscape();
PrintPageRange PrintPageRangeOfJob();

// When on, codes are carried by glyph name from the print encoding to the keyboard's
// encoding before their key text is taken. A PostScript key map switches it on and it stays
// on for the rest of the run.
void SetRecodePrintCodes(bool on);
bool RecodePrintCodes();

// The keyboard text that types the code: empty for codes of 256 and above, else the one
// byte of the code (after recoding when asked).
std::string KeyTextOfPrintCode(int32_t code);

}  // namespace generate
