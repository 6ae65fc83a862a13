#pragma once
// The TrueType generator: a library font (FONT with its GLYPH outlines) becomes a complete
// TrueType font file. Generate builds the whole table tree in memory (glyph order, glyphs
// converted to quadratic TrueType outlines, hinting programs and device metrics, names and
// font-wide values, character maps, 'kern', layout and stored tables) and writes it to the
// writer's output stream.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fontlib/glyph/generation_options.h"
#include "truetype/ttf_file.h"

namespace fontlib {
class FONT;
class GLYPH;
}  // namespace fontlib

namespace truetype {

class TTF;
class TTGLYPH;
struct ConvertedOutline;

// The flag word of Generate (bits not listed are ignored).
enum : uint32_t {
  kTTWUnicodeGlyphs = 0x2,         // order and map glyphs by their own Unicode values
  kTTWLatin1Only = 0x8,            // OS/2 code pages Latin 1 only; Unicode ranges at threshold 0
  kTTWHinting = 0x100,             // keep or build instructions at all
  kTTWStoredTrueType = 0x200,      // keep the font's own programs and glyph instructions
  kTTWHintCommands = 0x400,        // compile the glyphs' visual hint commands
  kTTWAutohint = 0x800,            // autohint glyphs that have no hints of their own
  kTTWSpacer = 0x1000,             // spacer font: own .notdef, font order, a spacer glyph at the end
  kTTWCodePageFirst = 0x2000,      // set by Generate: glyphs of the 8-bit code page come first
  kTTWKeepLayoutTables = 0x4000,   // keep stored GSUB/GPOS/GDEF unless built; keep the font order
  kTTWBitmaps = 0x8000,            // embedded bitmaps from the glyphs' bitmaps
  kTTWComponentWidths = 0x10000,   // a composite sized as its first component takes its widths
  kTTWApplySlant = 0x40000,        // shear every glyph by the font's slant angle
  kTTWMarkedContours = 0x80000,    // marked contours are left out
  kTTWNoDeviceMetrics = 0x100000,  // no hdmx sizes and no VDMX
  kTTWPrivateUseFill = 0x200000,   // every code point U+E000…U+F8FF gets a glyph; no Mac names/maps
  kTTWLayout = 0x800000,           // compile the font's layout data into GSUB/GPOS
  kTTWKernTable = 0x1000000,       // write a 'kern' table
  kTTWFeaturesReady = 0x2000000,   // compile the given feature file instead of writing one
};

// Hint state of a written glyph.
enum : uint8_t { kHintStateNone = 0, kHintStateStored = 1, kHintStateProgram = 2, kHintStateProgramY = 3 };

// Status of a writer.
enum : int32_t { kWriterOK = 0, kWriterNoOutput = 1, kWriterStopped = 2 };

// Raised when generation needs a service whose owner has not installed it; the text names
// the service.
struct MissingService : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Progress: 11 with a wide title text, 2 with a ProgressRange*, 1 with a glyph index (a
// non-zero answer cancels), 12 with -10 when the feature compiler failed.
using WriterProgress = int (*)(int32_t code, intptr_t value);
struct ProgressRange {
  int32_t first = 0, count = 0;
};
// Receives the feature compiler's messages: level 0 note, 1 warning, 2 error, 3 fatal.
using WriterMessageHook = void (*)(void* context, int32_t level, const char* text);

// The default message hook: "[NOTE] ", "[WARNING] ", "[ERROR] " or "[FATAL] " and the text
// with a line end, appended to the message stream when one is installed, else to stderr.
void ReportMessage(void* context, int32_t level, const char* text);
// Installs the stream ReportMessage collects into (null: standard error); answers the old one.
std::string* SetWriterMessageStream(std::string* stream);

// RoundNearest: halves go down (2.5 → 2, −2.5 → −3).
int32_t RoundNearest(double x);

class TTF_WRITER {
 public:
  explicit TTF_WRITER(TTF_FILE* output);
  // Writes to a new file of that name (created or emptied, permission 0600); the writer owns
  // it and removes it again when the generation does not finish.
  explicit TTF_WRITER(const char* path);
  ~TTF_WRITER();
  TTF_WRITER(const TTF_WRITER&) = delete;
  TTF_WRITER& operator=(const TTF_WRITER&) = delete;

  // codeMap: 256 Unicode values replacing those of the 8-bit codes in the Macintosh map
  // (null in normal use). glyphList: {n, index…} the glyphs to write in order (null: all).
  // Answers the status (0, 1 or 2). A failure of a glyph's conversion or of a service is
  // passed on after the output is closed.
  int32_t Generate(fontlib::FONT* font, WriterProgress progress, uint32_t flags,
                   const uint32_t* codeMap = nullptr, const int32_t* glyphList = nullptr);

  // One library glyph to one TrueType glyph (a new one when target is null). With `kept`, the
  // glyph holds a remembered conversion's outline, and its points are the remembered ones.
  TTGLYPH* ConvertGlyph(int32_t unitsPerEm, TTF* ttf, fontlib::GLYPH* glyph, fontlib::FONT* font,
                        TTGLYPH* target, const ConvertedOutline* kept = nullptr);
  // Rebuilds the cmap from the font's subtable descriptions; 0 for no font.
  int32_t BuildCmapTable(fontlib::FONT* font, TTF* ttf);
  // The 'kern' table from the font's kerning; 0 when the font has none.
  int32_t BuildKernTable(fontlib::FONT* font, TTF* ttf);
  // For the two builders above outside Generate: the index each font glyph has in the font
  // they are built for (-1 for a glyph it lacks), as another program ordered its glyphs.
  void SetWrittenOrder(std::vector<int32_t> inverseOrder) { inverseOrder_ = std::move(inverseOrder); }

  int32_t Status() const { return status_; }
  double Scale() const { return scale_; }
  int32_t GlyphCount() const { return glyphCount_; }
  const std::vector<int32_t>& GlyphOrder() const { return glyphOrder_; }
  const std::vector<int32_t>& InverseOrder() const { return inverseOrder_; }
  uint32_t Flags() const { return flags_; }
  const fontlib::GenerationOptions& Options() const { return options_; }
  void SetMessageHook(WriterMessageHook hook, void* context) {
    messageHook_ = hook;
    messageContext_ = context;
  }
  // The feature file compiled under kTTWFeaturesReady (the caller's choice; the font's
  // stored path is never followed on its own).
  void SetReadyFeatureFile(const std::string& path) { readyFeatureFile_ = path; }

  // The working data of one Generate call (tt_writer_work.h).
  struct Work;

 private:
  void Setup(Work& w, const int32_t* glyphList);
  void FillUnicodeToCode(Work& w);
  void BuildGlyphOrder(Work& w, const int32_t* glyphList);
  void FillPrivateUse(Work& w);
  void DecideHinting(Work& w);
  void BuildControlPrograms(Work& w);
  void SetUpDeviceSizes(Work& w);
  void ConvertGlyphs(Work& w);
  void ConvertOne(Work& w, int32_t i);
  void HintGlyph(Work& w, int32_t i, fontlib::GLYPH& copy, TTGLYPH& t, bool autohinted);
  void FinishGlyphs(Work& w);
  void FontWideTables(Work& w);
  void FillNames(Work& w);
  void FillPostHeadOs2(Work& w);
  void FillHhea(Work& w);
  void FillGasp(Work& w);
  void KeepOrDropDeviceWidths(Work& w);
  void FillCharacterMaps(Work& w);
  void FillOs2Ranges(Work& w);
  void FillCaretAndVertical(Work& w);
  void FillVdmx(Work& w);
  void BuildLayoutTables(Work& w);
  void CopyStoredTables(Work& w);
  void WriteFont(Work& w);
  void ReportError(int32_t level, const std::string& text);
  int32_t RoundedAdvance(const fontlib::GLYPH& g) const;
  // Whether the glyph is written from its own stored TrueType points.
  bool StoredGlyphKept(const fontlib::GLYPH& g) const;

  TTF_FILE* output_ = nullptr;
  int32_t status_ = kWriterOK;
  double scale_ = 1.0;
  int32_t glyphCount_ = 0;
  std::vector<int32_t> glyphOrder_;
  std::vector<int32_t> inverseOrder_;
  uint32_t flags_ = 0;
  std::vector<uint8_t> deviceSizes_;
  bool ownsOutput_ = false;
  std::string outputPath_;
  fontlib::GenerationOptions options_;
  const int32_t* codeMap_ = nullptr;
  WriterMessageHook messageHook_ = nullptr;
  void* messageContext_ = nullptr;
  std::string readyFeatureFile_;
  Work* work_ = nullptr;  // during Generate, for the building blocks called from inside it
};

// The library's plain entry: the font written as a TrueType file at `path` with the flag
// word, through a temporary file in the same folder renamed over the target only when the
// generation finished (a failed generation leaves no file and the old one intact). Answers
// the writer's status: 2 also when the file could not be written or renamed (reported).
int32_t WriteTrueTypeFont(fontlib::FONT* font, const char* path, uint32_t flags,
                          WriterProgress progress = nullptr);

}  // namespace truetype
