// The library's write side: a transfer object's FONT written to a file by font-file kind,
// steered by the export option block, the bitmap sizes a font holds, and the TrueType rebuild
// with composite glyphs a caller supplies. The generators the kinds reach are installed by
// the program (SetLibraryWriters); one not installed yet tells the program's reporting hook
// which one is missing (SetLibraryWriteReports) and answers kWriteGeneratorMissing.
#pragma once

#include <cstdint>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/t1_parser.h"

namespace fontlib {

// The 92 fields a caller of WriteFontFile fills; ClearExportOptions gives the defaults.
// Unnamed fields keep their place and are read by no writer of the library.
struct ExportOptions {
  int32_t field1;
  int32_t type1Flex;   // Type 1: the font's flex setting is turned on (flex in charstrings)
  int32_t type1Hints;  // Type 1: the glyphs' stem hints are written; 0 leaves them out
  int32_t field4, field5, field6;
  int32_t resetTrueTypeState;
  int32_t kernFeature;
  int32_t kernTable;
  int32_t writerCmap;
  int32_t storedTables;
  int32_t layoutFeatures;
  int32_t glyphClasses;
  int32_t field14;
  int32_t type1WriteAfm, type1WritePfm, type1WriteInf;  // Type 1 side files
  int32_t type1Option400;
  int32_t type1Option20;
  int32_t addSpaceGlyph;
  int32_t autohint;
  int32_t useFeatureFile;
  int32_t type1Option200;
  int32_t subroutinize;
  int32_t useFontLayout;
  int32_t ttHinting;
  int32_t ttOption40000;
  int32_t ttOption800;
  int32_t ttOption400;
  int32_t ttOption200;
  int32_t ttEmbeddedBitmaps;
  int32_t type1Encoding;
  int32_t multipleMaster;
  int32_t type1Option40, type1Option8;  // Type 1 writer options 0x40 and 0x8
  int32_t type1EncodedOnly;              // Type 1: only the encoded glyphs, in code order
  int32_t type1NoPfmInf;                 // Type 1: no PFM and no INF side file
  int32_t asciiType1;
  int32_t field39;
  int32_t autohintType1;
  int32_t field41, field42, field43;
  int32_t fields44to89[46];
  int32_t field90;
  int32_t lineEnds;
  int32_t verticalMetrics;
};
static_assert(sizeof(ExportOptions) == 92 * 4, "the export option block has 92 fields");

// Fills the block with the defaults (every field not listed as set is 0); null is left alone.
void ClearExportOptions(ExportOptions* options);

// progress(what, value): the writers' progress calls (values may point at records).
using WriterProgress = T1Progress;

// The generators the kinds of WriteFontFile reach. Each answers the status WriteFontFile
// passes on.
struct LibraryWriters {
  int32_t (*writeDkf)(const char* path, FONT* font);
  int32_t (*generateType1)(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                           ExportOptions* options);
  int32_t (*generateTrueType)(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                              ExportOptions* options);
  int32_t (*generateOpenType)(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                              ExportOptions* options);
  // Writes a FONT as a TrueType font with the rebuild's generation flags.
  int32_t (*writeTrueType)(const char* path, FONT* font, uint32_t generationFlags, const WriterProgress& progress);
};
void SetLibraryWriters(const LibraryWriters& writers);
// The installed generators; those not installed report themselves missing.
const LibraryWriters& GetLibraryWriters();
void ResetLibraryWriters();

// How the write entry reports to the program, which installs these at start-up; either may
// be null. The library knows nothing of the program's failure handling: the hooks carry it.
struct LibraryWriteReports {
  // A generator not installed: what it is and which part of the program provides it. The
  // program may raise its own failure here; when the hook returns, the writer answers
  // kWriteGeneratorMissing.
  void (*missingGenerator)(const char* generator, const char* provider);
  // Asked while WriteFontFile handles an exception a writer threw: true when that exception
  // is the program's own failure (the user's Cancel from a progress callback, a missing
  // generator), which then passes on to the caller instead of being answered as 1.
  bool (*passesOn)();
};
void SetLibraryWriteReports(const LibraryWriteReports& reports);
const LibraryWriteReports& GetLibraryWriteReports();

// Font-file kinds WriteFontFile writes.
enum : int32_t {
  kWriteKindDkf = 1,
  kWriteKindType1Binary = 2,
  kWriteKindType1Ascii = 3,
  kWriteKindTrueType = 4,
  kWriteKindOpenType = 7,
};

// Status of WriteFontFile besides the writers' own.
enum : int32_t {
  kWriteNoFont = -1,
  kWriteNotOpened = -2,
  kWriteUnknownKind = -5,
  kWriteGeneratorMissing = -6,
  kWriteException = 1,
};

// Writes GetFont() of the transfer by kind. -1 without a FONT; an unknown kind -5 (nothing is
// written); an exception thrown by a writer 1, unless the reporting hook claims it as the
// program's own failure, which then passes on to the caller.
// The first argument is not used.
int32_t WriteFontFile(const void* reserved, const char* path, int32_t kind, const WriterProgress& progress,
                      zt2qlm_transfer* transfer, ExportOptions* options);

// The distinct pixel sizes of all glyphs' bitmap strikes, in the order first met, at most
// capacity of them; -1 without a FONT.
int32_t ListBitmapSizes(zt2qlm_transfer* transfer, int32_t* sizes, int32_t capacity);

// One component of a composite glyph as the application describes it. The name is not owned;
// RebuildTrueTypeFont uses the low 16 bits of each offset as a signed offset; `reserved`
// belongs to the application's implementation and is only cleared here.
struct COMPONENT_DESC {
  const char* glyphName = nullptr;
  int32_t dx = 0, dy = 0;
  double xScale = 0.0, yScale = 0.0;
  uint32_t reserved = 0;
  // Name null, offsets 0, both scales 0.0 (not 1.0), reserved 0.
  COMPONENT_DESC& Clear() { return *this = COMPONENT_DESC(); }
};

// Supplies composite glyphs to RebuildTrueTypeFont.
class composite_data_interface {
 public:
  using Component = COMPONENT_DESC;
  virtual ~composite_data_interface() = default;
  virtual int32_t FindComposite(const char* glyphName) { return (void)glyphName, -1; }
  virtual int32_t CountComponents(int32_t identifier) { return (void)identifier, 0; }
  virtual void GetComponent(int32_t identifier, int32_t index, Component* out) { (void)identifier, (void)index, (void)out; }
};

// Reads a TrueType or OpenType font (a path with flag 0x1, else a memory image of `size`
// bytes), replaces the outlines of the glyphs the composites object names by components and
// writes it as a TrueType font. -1 no source, -3 the read failed, -4 the writing failed.
int32_t RebuildTrueTypeFont(uint32_t flags, const void* source, int32_t size, const char* outputPath,
                            const WriterProgress& progress, composite_data_interface* composites);

}  // namespace fontlib
