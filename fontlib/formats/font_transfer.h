// The interface through which a whole font crosses between the library model (FONT, GLYPH,
// CONTOUR) and the document model. A sender walks one model and calls the operations in a
// fixed order; a receiver overrides the operations it takes and builds the other model.
//
// Order of a transfer: BeginFileKind; ListFonts and WantsFont (files of several fonts);
// for a Multiple Master font AddAxis..., SetDesignWeights, ListFonts, GetInstanceWeights;
// then per font NewFont, SetName..., SetFlag 1 2 3, AddNameRecord..., values, SetEncodingId,
// AddNameValueText..., AddFeature..., font background, ReserveGlyphs, the glyphs (BeginGlyph,
// components, outline, background outline, stems, hint replacement, bitmaps, background
// image, EndGlyph), SetEncoding..., kerning pairs, vertical kerning pairs, EndFont.
//
// Values are integers in font units (y up, baseline 0); strings are borrowed for the call;
// name-record texts are UTF-16. The virtual operations keep their slot order (slot 0 is the
// destructor): receivers and senders rely on it.
#pragma once

#include <climits>
#include <cstdint>

namespace fontlib {

class FONT;

// A 1-bit image crossing the interface: rows bottom first, most significant bit leftmost.
struct TRANSFER_IMAGE {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerRow = 0;
  const uint8_t* rows = nullptr;
};

// Status codes stored by the library side.
enum : int32_t {
  kTransferReadFailed = -3,
  kTransferKindNotRead = -5,
  kTransferTooManyFonts = -6,
  kTransferGlyphsRefused = -9,
};

// A kerning value that means "no value": the pair stays as it was.
constexpr int32_t kTransferNoKerning = 22222;

// A step of a contour sent whole (AddContour): what MoveTo (marked or not), LineTo or CurveTo
// would be called for, taking its points' coordinates in the order that call takes them.
enum class TransferStep : uint8_t { kMove, kMarkedMove, kLine, kCurve };

class zt2qlm_transfer {
 public:
  zt2qlm_transfer();
  zt2qlm_transfer(const zt2qlm_transfer&) = delete;
  zt2qlm_transfer& operator=(const zt2qlm_transfer&) = delete;

  // Slots 0 to 47, in order.
  virtual ~zt2qlm_transfer();
  virtual FONT* GetFont();
  virtual bool FontComplete(FONT* font);
  virtual bool BeginFileKind(int32_t kind);
  virtual void ListFonts(int32_t count, const char* names);
  virtual bool WantsFont(int32_t index);
  virtual void NewFont(const char* name);
  virtual void EndFont();
  virtual void SetName(int32_t code, const char* text);
  virtual void AddNameRecord(int32_t nameId, const char16_t* text, int32_t languageId);
  virtual void SetValue(int32_t code, double value);
  virtual void SetIntValue(int32_t code, int32_t value);
  virtual void SetFlag(int32_t code, int32_t value);
  virtual void SetFeatureFile(const char* path);
  virtual void Reserved14(int32_t);
  virtual void AddFeature(const char* tag, const char* text);
  virtual void Reserved16(int32_t);
  virtual void Reserved17(int32_t);
  virtual void Reserved18(int32_t);
  virtual void Reserved19(int32_t);
  virtual void AddNameValueText(const char* text);
  virtual void SetEncodingId(int32_t id);
  virtual void SetEncoding(int32_t code, const char* name);
  virtual bool ReserveGlyphs(int32_t count);
  virtual void BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance,
                          int32_t verticalTop, int32_t verticalBottom, bool noHints);
  virtual void EndGlyph();
  virtual void BeginBackground();
  virtual void AnnounceGlyphIndex(int32_t index);
  virtual void MoveTo(int32_t x, int32_t y, bool mark);
  virtual void LineTo(int32_t x, int32_t y);
  virtual void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y);
  virtual void EndOutline();
  virtual void AddHorizontalStem(int32_t position, int32_t width);
  virtual void AddVerticalStem(int32_t position, int32_t width);
  virtual void AddHintReplacement(int32_t kind, int32_t value);
  virtual void AddHorizontalGuide(int32_t y);
  virtual void AddVerticalGuide(int32_t x);
  virtual void SetBackgroundImage(const TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right,
                                  int32_t top);
  virtual void AddBitmap(const TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y,
                         int32_t advance);
  virtual void AddComponentByName(const char* name, int32_t dx, int32_t dy, double xScale, double yScale);
  virtual void AddComponent(int32_t glyph, int32_t dx, int32_t dy, double xScale, double yScale);
  virtual void AddKerningPairByName(const char* left, const char* right, int32_t value);
  virtual void AddKerningPair(int32_t left, int32_t right, int32_t value);
  virtual void AddVerticalKerningPairByName(const char* first, const char* second, int32_t value);
  virtual void AddVerticalKerningPair(int32_t first, int32_t second, int32_t value);
  virtual void AddAxis(const char* name, double lowest, double highest);
  virtual void SetDesignWeights(const double* weights);
  virtual bool GetInstanceWeights(double* weights);
  // Slot 48: a contour's steps in one call, `xy` holding their coordinates one step after
  // another. Unless a receiver takes them at once, each step is handed to MoveTo, LineTo or
  // CurveTo in turn.
  virtual void AddContour(const TransferStep* steps, int32_t count, const int32_t* xy);

  void SetError(int32_t code) { status_ = code; }
  int32_t GetError() const { return status_; }  // the code SetError stored last
  // The most glyphs a font may bring this receiver: the CFF reader, which learns a font's
  // glyph count before decoding its glyphs, refuses a larger font at once (status
  // kTransferGlyphsRefused), as ReserveGlyphs would after the whole read. No limit unless the
  // receiver sets one.
  void SetMostGlyphs(int32_t most) { mostGlyphs_ = most; }
  int32_t MostGlyphs() const { return mostGlyphs_; }
  const char* GetFeatureFile() const { return featureFile_; }

  // UTF-16 (zero-terminated) to UTF-8 in the scratch buffer, valid until the next call;
  // null for a null text. length (units, or -1 to count to the terminator) only sizes the
  // buffer: below 4 bytes per unit plus 4 it is replaced by one of 4 per unit plus 68. A
  // text that does not fit gives an empty result.
  const char* ToUtf8(const char16_t* text, int32_t length);
  int32_t ScratchCapacity() const { return scratchCapacity_; }

 private:
  char* scratch_;
  int32_t scratchCapacity_ = 512;
  char* featureFile_ = nullptr;
  int32_t status_ = 0;
  int32_t mostGlyphs_ = INT32_MAX;
};

}  // namespace fontlib
