// The document receiver: the application side of the font transfer interface. While the
// library walks the fonts of a file, each font becomes an `OutlineFont` held by a new
// `QlmDoc`, each glyph an `OutlineCharacter` of that font.
//
// Units: every received font gets `em` 125.0 and `UserEm` = the file's units per em; a
// length v arrives in file units and is stored as v × 125 / UserEm (computed in double,
// clamped to ±32767.0, rounded half away from zero to 16.16). The conversion is the
// receiver's own: the read runs on a worker thread and never changes the process-wide unit
// pair the main thread draws with.
//
// Ownership: the result list (an `OidArray`) and its fonts belong to whoever takes them
// (`GetResult`); each font is held by its document, which the taker frees through
// `FreeReceivedFonts`.
#pragma once

#include <cstdint>
#include <memory>

#include "fontlib/formats/font_transfer.h"
#include "runtime/core/object.h"

namespace bridge {

class ZT2QLMTransferReaderThread;

// The value thrown on the worker when the user pressed Stop during a read.
struct ReadCancelled {
  int32_t value = 0x10000;
};

class ZT2QlmTransfer : public fontlib::zt2qlm_transfer {
 public:
  ZT2QlmTransfer();
  ~ZT2QlmTransfer() override;

  // Status 0; font, characters, contour, hint set and result forgotten (the result is not
  // released: its taker owns it), encoding id 10, positions and stem-snap counts 0, axes,
  // instance flag and selection stack emptied. A contour still being drawn is released.
  void Reset();
  // The result list when one was made, else the font (none before the first NewFont).
  ObjRef GetResult() const;
  void SetReaderThread(ZT2QLMTransferReaderThread* thread);
  // Whether the Multiple Master chooser lets the user pick masters (1 after construction).
  void SetMastersChoosable(bool flag);

  bool BeginFileKind(int32_t kind) override;
  void ListFonts(int32_t count, const char* names) override;
  bool WantsFont(int32_t index) override;
  void NewFont(const char* name) override;
  void EndFont() override;
  void SetName(int32_t code, const char* text) override;
  void SetValue(int32_t code, double value) override;
  void SetIntValue(int32_t code, int32_t value) override;
  void SetFlag(int32_t code, int32_t value) override;
  void SetFeatureFile(const char*) override {}
  void Reserved14(int32_t) override {}
  void AddFeature(const char*, const char*) override {}
  void Reserved16(int32_t) override {}
  void Reserved17(int32_t) override {}
  void Reserved18(int32_t) override {}
  void Reserved19(int32_t) override {}
  void AddNameValueText(const char*) override {}
  void SetEncodingId(int32_t id) override;
  void SetEncoding(int32_t code, const char* name) override;
  bool ReserveGlyphs(int32_t count) override;
  void BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance, int32_t verticalTop,
                  int32_t verticalBottom, bool noHints) override;
  void EndGlyph() override;
  // The glyph index the next glyph has, sent after empty glyph slots: the next glyph takes
  // it as its number (never lower than the numbers already given).
  void AnnounceGlyphIndex(int32_t index) override;
  void BeginBackground() override;
  void MoveTo(int32_t x, int32_t y, bool mark) override;
  void LineTo(int32_t x, int32_t y) override;
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) override;
  void EndOutline() override;
  void AddHorizontalStem(int32_t position, int32_t width) override;
  void AddVerticalStem(int32_t position, int32_t width) override;
  void AddHintReplacement(int32_t, int32_t) override {}
  void AddHorizontalGuide(int32_t y) override;
  void AddVerticalGuide(int32_t x) override;
  void SetBackgroundImage(const fontlib::TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right,
                          int32_t top) override;
  void AddBitmap(const fontlib::TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y,
                 int32_t advance) override;
  void AddComponent(int32_t glyph, int32_t dx, int32_t dy, double xScale, double yScale) override;
  void AddKerningPair(int32_t left, int32_t right, int32_t value) override;
  void AddVerticalKerningPair(int32_t first, int32_t second, int32_t value) override;
  void AddAxis(const char* name, double lowest, double highest) override;
  void SetDesignWeights(const double* weights) override;
  bool GetInstanceWeights(double* weights) override;

  struct _Impl;

 private:
  std::unique_ptr<_Impl> impl_;
};

// The one receiver of the program, made on first use.
ZT2QlmTransfer& GetZT2QlmTransfer();
// The program's receiver reset and the plain reader-thread host back (tests).
void ResetBridgeState();
// Sets the masters-choosable flag of the program's receiver (the Interpolate command clears
// it while its dialog may open fonts).
void SetMasterChoice(bool flag);

}  // namespace bridge
