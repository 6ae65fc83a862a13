// The library's in-memory font: the ordered glyph list (positions are the glyph indexes
// used everywhere), the information blocks, 16 master records, the Multiple Master design,
// the code map, classes, stored tables and layout data.
//
// Code-map types: 1 encoding order (slots are encoding positions holding glyph indexes),
// 2 a Unicode range, 3 an 8-bit code page, 4 glyph order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "fontlib/font/font_info.h"
#include "fontlib/font/master_info.h"
#include "fontlib/font/tt_info.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class FONTMETRICS;

class GLYPH;
class HINTS2;
class ENCODING;
class MM_DESIGN;
class OT_DATA;
struct GenerationOptions;

enum : int32_t {
  kCodeMapEncoding = 1,
  kCodeMapUnicodeRange = 2,
  kCodeMapCodePage = 3,
  kCodeMapGlyphOrder = 4,
};

// Kinds of the font's change notices.
enum : int32_t { kNoticeGlyphRemoved = 1, kNoticeGlyphMoved = 2, kNoticeRenumbered = 3 };

// A binary sfnt table kept from the source font; extra is a value kept and compared with it.
struct STORED_TABLE {
  char tag[4] = {' ', ' ', ' ', ' '};
  std::vector<uint8_t> data;
  int32_t extra = 0;

  int Equals(const STORED_TABLE& other) const;
};

// The flags of one class as a kerning class (kept packed in the font's kerning-class blob).
struct KERN_CLASS_INFO {
  uint16_t tag = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t keyGlyph = -1;
  int32_t spare = 0;
};

// One glyph pair of the expanded class kerning; a higher order wins for a repeated pair.
struct CLASS_PAIR {
  int32_t left;
  int32_t right;
  int32_t values[16];
  int32_t order;
};

// The flags of one class as a metrics class (the font's metrics-class blob); mode 0 an
// absolute value, 1 a percentage.
struct METRICS_CLASS_INFO {
  int32_t left = 0;
  int32_t right = 0;
  int32_t width = 0;
  int32_t value = 0;
  uint16_t tag = 0;
  uint16_t mode = 0;
  int32_t stored = 0;
  int32_t keyGlyph = -1;
};

// A named Multiple Master instance.
struct MM_INSTANCE {
  double coords[4];
  char name[32];
};

// An 18-byte record tied to a Multiple Master axis; byte 0 names the axis.
struct AXIS_RECORD {
  uint8_t bytes[18];
};

struct HIGH_UNICODE {
  int32_t glyph;
  uint32_t code;
};

class FONT {
 public:
  // argument: the glyph index (removed), or the address of the (from, to) point (moved) or
  // of the renumbering map (renumbered).
  using ChangeCallback = void (*)(int32_t kind, FONT* font, intptr_t argument);
  using ModifiedCallback = void (*)(FONT* font);

  FONT_INFO info;
  TT_INFO ttInfo;
  OT_DATA* layout = nullptr;
  ITEMARRAY<char*> classes;
  ITEMARRAY<STORED_TABLE*> storedTables;
  ITEMARRAY<int32_t> glyphMarks;
  MASTER_SET masters;
  MM_DESIGN* design = nullptr;
  ITEMARRAY<GLYPH*>* glyphs = nullptr;
  ENCODING* encoding = nullptr;
  ENCODING* customEncoding = nullptr;
  GenerationOptions* generationOptions = nullptr;
  uint16_t state = 0;
  int32_t type = kCodeMapEncoding;
  uint16_t cacheValid = 0;
  int32_t* nameIndex = nullptr;
  int32_t nameIndexCount = 0;
  // The glyph names as they stand: a fresh value of one process-wide count when the font is
  // made and whenever its name index is dropped (as every rename and every change of the glyph
  // list does), so an equal value means the same font with the same glyph names.
  uint64_t namesStamp = NextNamesStamp();
  const int32_t* codePage = nullptr;  // not owned
  HINTS2* designMap = nullptr;  // the font-level guides, one value per master
  int32_t setting300 = 300;
  int32_t encodingKind = 1;  // 1 standard, 3 ISO Latin 1, 7 symbol, 0 font specific
  int32_t slotCount = 256;
  int32_t firstCode = 0;
  int32_t lastCode = 0;
  ITEMARRAY<MM_INSTANCE> instances;
  char* defaultGlyphName = nullptr;
  GLYPH* fontGlyph = nullptr;
  ITEMARRAY<AXIS_RECORD> axisRecords;
  int32_t lastSlot = -1;
  int32_t codeMapValid = 0;
  ITEMARRAY<int32_t>* slots = nullptr;
  char* featureFilePath = nullptr;
  int32_t spare = -1;
  MM_WEIGHTS storedWeights;
  int32_t* renumberMap = nullptr;
  int32_t renumberCount = 0;
  char newGlyphNameFormat[16] = "_%u";
  int32_t metricsClassBlobSize = 0;
  uint8_t* metricsClassBlob = nullptr;
  int32_t kerningClassBlobSize = 0;
  uint8_t* kerningClassBlob = nullptr;
  ChangeCallback changeCallback = nullptr;
  ModifiedCallback modifiedCallback = nullptr;
  uint16_t* unicodeMap = nullptr;  // 0x10000 entries, 0xFFFF = none
  ITEMARRAY<HIGH_UNICODE> highUnicodes;
  int32_t extraDataSize = 0;
  uint8_t* extraData = nullptr;
  char* extraText1 = nullptr;
  char* extraText2 = nullptr;
  char textBuffer1[64] = {};
  char textBuffer2[64] = {};
  int32_t codePageEntry = -1;
  int32_t modified = 0;
  int16_t distanceValue = 0;  // a 16-bit distance the native file format keeps
  int32_t kerningFromMetrics = 0;

  explicit FONT(int32_t withEncoding);
  FONT(const FONT&) = delete;
  FONT& operator=(const FONT&) = delete;
  virtual ~FONT();
  virtual void NotifyGlyphRemoved(int32_t index);
  virtual void NotifyRenumbered(const int32_t* map);
  virtual void NotifyGlyphMoved(int32_t from, int32_t to);

  static int32_t LiveFonts();

  // ---- glyphs and small whole-font operations ----
  // Inline: readers, the layout tables and the kerning walk ask for glyphs by the hundred thousand.
  GLYPH* GetGlyph(int32_t index) const {
    return index < 0 || index >= glyphs->count ? nullptr : glyphs->data[index];
  }
  int32_t GlyphCount() const { return glyphs->count; }
  // Record m of 0..15; null outside that range.
  MASTER_INFO* GetMasterRecord(int32_t m);
  void SetModified(int32_t flag);
  int IsUnicodeKeyed() const { return type == kCodeMapUnicodeRange || type == kCodeMapCodePage; }
  int HasFeatureText() const;
  void ClearGlyphModified();
  void DropGlyphCaches();
  void OnGlyphAutohinted(GLYPH*) {}
  // ---- side metrics files (side_metrics_read.cpp) ----
  // Finds the side metrics file of the font's Type 1 file (path, or the font's own source
  // path when null). A Multiple Master font read for all its masters (negative `master`)
  // takes its ".mmm" file beside it or in its "pfm" subfolder when there is one (names,
  // heights and kerning, ReadMMM with flags 9) and nothing else. Otherwise: the ".afm"
  // beside it, the ".pfm" beside it, then both in its "pfm" subfolder, the first that exists;
  // it is read and font information and kerning are applied to master `master` (negative:
  // master 0). 0 when applied, -1 without a path or a side file, else the reader's result.
  int32_t ReadMetricsFiles(const char* path, int32_t master);
  // The ".mmm" file that ReadMetricsFiles reads for these arguments; empty when it reads an
  // AFM or PFM file or nothing.
  std::string MultipleMasterMetricsFile(const char* path, int32_t master) const;
  // The same with the files named: metricsPath is the ".mmm" file of a Multiple Master font
  // read for all masters, else the AFM file (followed by infPath when given, whose result
  // then stands); pfmPath is read when there is no metricsPath. -1 with neither.
  int32_t ReadMetricsFilesFrom(const char* fontPath, const char* metricsPath, const char* pfmPath,
                               const char* infPath, int32_t master);
  // Reads a Windows Multiple Master metrics file into the font (see mmm_file.h for the flags
  // and results); the tolerance has no effect.
  int32_t ReadMMM(const char* path, uint32_t flags, double tolerance);
  // Writes the side files that the flags' upper 16 bits select beside the font file named by
  // path (or the font's own source path): 0x2 the AFM file, the INF file unless 0x8, 0x1 the
  // PFM file; the lower 16 bits go to every writer (0x2000 Macintosh line ends). A Multiple
  // Master font writes only its ".mmm" file (".amm" and master AFM files with 0x2000) unless
  // 0x4 asks for single-master files. `master` < 0 writes the current instance, else that
  // master. -1 when nothing is selected or there is no path; else the first failure of the
  // writers called (1, or -2 for a PFM file without codes), or 0 when all were written.
  int32_t WriteMetricsFiles(const char* path, uint32_t flags, int32_t master);
  // The Windows Multiple Master metrics file: -2 without an encoding (nothing written), 1 when
  // the file could not be created or finished, else 0.
  int32_t WriteMMM(const char* path, uint32_t flags);
  // The Macintosh Multiple Master metrics text (".amm") and, unless flags carry 0x4000, one
  // AFM file per master beside it: 0, or 1 when a file could not be created or finished.
  int32_t WriteAMFM(const char* path, uint32_t flags);
  // Carries a metrics record into master `master` as the flags ask (0x200 the information
  // block, 0x100 names, style and heights, 0x1/0x2/0x4/0x8 widths: always, narrower, wider,
  // within the tolerance, 0x10/0x20/0x40 kerning); 0 without a record or flags, else 1.
  int32_t ApplyMetrics(const FONTMETRICS* metrics, uint32_t flags, double tolerance, int32_t master);
  int32_t GetKerningFromMetrics() const { return kerningFromMetrics; }
  void SetKerningFromMetrics(int32_t v) { kerningFromMetrics = v; }
  int32_t GetType() const { return type; }

  // ---- the renumbering map of a batch deletion: begin, mark, end ----
  void BeginRenumbering();
  void ResetRenumbering();
  void MarkGlyphDeleted(int32_t index);
  int32_t RenumberedIndex(int32_t index) const;
  void EndRenumbering();
  // Marks follow map (old index -> new, negative: dropped); marks outside the map's count
  // name no glyph and are dropped.
  void RemapGlyphMarks(const int32_t* map, int32_t count);
  void DropGlyphMarkRange(int32_t a, int32_t b);

  // ---- names of new glyphs ----
  // Accepts a format with exactly one integer conversion and nothing else to convert;
  // false (the old format kept) otherwise.
  bool SetNewGlyphNameFormat(const char* format);
  // The name of new glyph number n, from the font's format (or "_%u" when the stored one
  // is not a valid format).
  void FormatNewGlyphName(char* out, size_t room, uint32_t n) const;

  // ---- names and styles ----
  const char* FullOrFontName() const;
  // The font's unique identifier text (name ID 3) into buffer, cut to capacity - 1 characters:
  // unless forced, its own unique-identifier text when set; else the 4-character vendor code
  // (the font's own when vendor is null) and ": ", then the full name and ": " (the PostScript
  // name when the full name is empty, nothing when both are), then the year when not 0.
  // Returns the number of characters copied.
  int32_t BuildUniqueID(char* buffer, int32_t capacity, const char* vendor, int32_t force) const;
  void InstanceWeightWord(char* destination, size_t room, const MM_WEIGHTS* weights) const;
  int HasPanose() const;

  // ---- master records ----
  void MasterRange(int32_t m, int32_t* first, int32_t* last) const;
  // order: a permutation of the design's masters (new position i takes old order[i]);
  // anything else changes nothing.
  void ReorderMasters(const int32_t* order);
  void CopyMissingHintValues(const FONT* other);
  int HasMatchingHintValues(const FONT* other) const;
  void ComputeAverageWidth(int32_t m);
  int IsMonospaced() const;
  // Moves the instance along the width axis so that the glyph's advance comes as close as
  // the axis allows to the target width (none: the narrow end).
  void FitWidthAxis(MM_WEIGHTS* weights, const GLYPH* glyph, const int32_t* targetWidth) const;

  // ---- TrueType information ----
  void BuildAlignmentZones();
  // (position, width) pairs, width <= 0 marking a top edge; at most `room` pairs.
  int32_t GetAutohintZones(int32_t* pairs, int32_t room, int32_t master) const;
  void ResetTrueTypeData();
  // The first entry of the list is its count; null means every glyph.
  int HasTrueTypeHints(const int32_t* glyphList) const;

  // ---- glyph lookup and the code map ----
  // Slots hold glyph indexes (types 1 and 4) or Unicode values and glyph references (glyph
  // index - 0x10000, for glyphs without a value; types 2 and 3); -1 marks an unfilled slot.
  int FindGlyph(const char* name, int32_t* index, int useIndex);
  void BuildNameIndex();
  void DropNameIndex();
  static uint64_t NextNamesStamp();
  int32_t FindGlyphByUnicode(int32_t value) const;
  int32_t CodeToGlyph(int32_t value) const;
  void SetUnicodeMapEntry(int32_t value, int32_t glyph);
  void RemoveGlyphFromUnicodeMap(int32_t glyph);
  // codePage: 256 Unicode values (type 3), or null for the range first..last (type 2).
  void BuildCodeMap(int32_t first, int32_t last, const int32_t* codePageValues);
  void ResetCodeMapToGlyphOrder();
  int32_t SlotCount() const { return lastSlot + 1; }
  int32_t GlyphAtSlot(int32_t slot) const;
  GLYPH* GlyphObjectAtSlot(int32_t slot) const;
  int32_t SlotOfGlyph(int32_t glyph) const;
  int32_t SlotOfGlyphObject(const GLYPH* glyph) const;
  int32_t SlotOfCode(int32_t value) const;
  int32_t CodeOfSlot(int32_t slot) const;
  // False when the slot has no name (the name is then empty).
  bool NameOfSlot(int32_t slot, std::string* name) const;
  void RemoveSlot(int32_t slot);
  void ReleaseSlot(int32_t slot);
  int32_t DetachSlotCode(int32_t slot);
  int DropSlotCode(int32_t slot);
  void GlyphRemovedFromCodeMap(int32_t glyph);
  void SwapGlyphs(int32_t a, int32_t b);
  // order: new position i takes old glyph order[i]. Refused (false, nothing changed) unless
  // it is a permutation of the glyph indexes.
  bool PermuteGlyphs(const int32_t* order);
  ENCODING* MakeEncoding(int32_t start, int32_t first, const int32_t* values) const;
  void FillEncodingForKind(int32_t kind, ENCODING* target, const ENCODING* custom) const;
  void AssignGlyphUnicodes(GLYPH* glyph);
  // flags 1: keep existing values; 2: private-use values for glyphs left without one.
  void AssignUnicodesFromNames(int32_t flags, const std::vector<bool>* selection);
  void ClearGlyphUnicodes();
  void MarkGlyphIdentitiesChanged();
  int FindGlyphWithUnicode(int32_t value, int32_t* index) const;
  int32_t GlyphForEncodingCode(int32_t code, const ENCODING* encodingToUse) const;

  // ---- character codes ----
  // The glyph a character code 0..0xFFFF gives; -1 (or 0xFFFF from the Unicode map) for none.
  int32_t GlyphForCode(int32_t code);
  int32_t CodeForGlyph(int32_t glyph) const;
  int32_t NextGlyphIndex(int32_t index) const;
  int32_t PreviousGlyphIndex(int32_t index) const;

  // ---- kerning over all glyphs (list 0 the first pair list, twins "2" the second) ----
  int32_t CountKerningPairs(int32_t master) const { return CountPairs(0, master); }
  int32_t CountKerningPairs2(int32_t master) const { return CountPairs(1, master); }
  int HasKerning() const { return AnyKerning(0); }
  int HasKerning2() const { return AnyKerning(1); }
  int32_t CountPairsWithPartner(int32_t g) const { return CountPartner(0, g); }
  int32_t CountPairsWithPartner2(int32_t g) const { return CountPartner(1, g); }
  // values: one entry of the glyph's master count per glyph found.
  int32_t FindPairsWithPartner(int32_t g, ITEMARRAY<int32_t>* found, ITEMARRAY<int16_t>* values) const;
  void ClearKerning() { ClearPairs(0); }
  int32_t ClearKerning2() { return ClearPairs(1); }
  int32_t ClearMasterKerning(int32_t master) { return ClearMasterPairs(0, master); }
  int32_t ClearMasterKerning2(int32_t master) { return ClearMasterPairs(1, master); }
  int32_t RemoveSmallKerning(int32_t threshold, int32_t master) { return RemoveSmallPairs(0, threshold, master); }
  int32_t RemoveSmallKerning2(int32_t threshold, int32_t master) { return RemoveSmallPairs(1, threshold, master); }
  void KeepStrongestKerning(int32_t limit, int32_t master) { KeepStrongestPairs(0, limit, master); }
  void KeepStrongestKerning2(int32_t limit, int32_t master) { KeepStrongestPairs(1, limit, master); }

  // ---- classes: "name: members", "_" kerning, "." the third kind, else metrics ----
  static void ClassName(char* out, size_t size, const char* text);
  static int ClassKeyName(char* out, size_t size, const char* text);
  int32_t FindClass(const char* name) const;
  int32_t FindClassWithMembers(const char* members, int kerningOnly, int dotOnly) const;
  // The member's token position (0-based) in the class text, or -1.
  static int32_t FindMemberInClass(const char* member, const char* text, char* name, size_t size);
  int32_t ParseMemberList(ITEMARRAY<int32_t>* out, const char* text);
  int32_t RebuildClassKeys();
  void LoadKerningClassFlags(ITEMARRAY<KERN_CLASS_INFO>* out) const;
  void LoadMetricsClassFlags(ITEMARRAY<METRICS_CLASS_INFO>* out) const;
  void StoreKerningClassFlags(const ITEMARRAY<KERN_CLASS_INFO>& records);
  void StoreMetricsClassFlags(const ITEMARRAY<METRICS_CLASS_INFO>& records);

  // ---- class kerning ----
  // Class pairs expanded to glyph pairs with the explicit pairs taking precedence, sorted by
  // left and right glyph. options 0x02: only pairs of glyphs in the code or name lists (the
  // names sorted by bytes); 0x10: only the `limit` strongest pairs.
  void ProcessGlyphList(ITEMARRAY<CLASS_PAIR>* out, uint32_t options, int32_t limit, const int32_t* codes,
                        int32_t codeCount, const char* const* names, int32_t nameCount);
  // option 0x01: only pairs equal to the key's in every master are removed.
  void ReduceClassKerning(int32_t unused, uint32_t options);
  // One role byte per glyph (1/2 member of a left/right class, 4/8 their key); empty when
  // the font has no classes or no kerning-class blob.
  std::vector<uint8_t> GetClassRoles(const ITEMARRAY<KERN_CLASS_INFO>* records);
  int32_t GetClassMembers(ITEMARRAY<int32_t>* out, const char* text);
  void FindClassesOfGlyph(ITEMARRAY<int32_t>* asKey, int32_t glyph, ITEMARRAY<int32_t>* asMember, char kind);

  // ---- stored tables ----
  int32_t FindStoredTable(const char* tag) const;
  int DropLayoutTables(int32_t testOnly);

  // ---- composite glyphs from recipes ----
  // A new glyph (owned by the caller, not added to the font) built from a recipe such as
  // "A+acute", "f_i" or "a.sc"; null without a recipe or for a bare recipe that names an
  // existing glyph of the requested name. options 1: joined glyphs become components;
  // 2: a bare glyph name becomes a reference to that glyph.
  GLYPH* BuildGlyphFromRecipe(const char* recipe, const char* name, int rightToLeft, uint16_t options);
  // Each name built as its own recipe and added with the mark (names that build nothing are
  // passed over); the font is marked modified when one was added.
  void BuildGlyphsFromNames(const std::vector<std::string>& names, uint16_t mark);
  int HasRecipeGlyphs(const char* recipe);

  // ---- zones and vertical metrics from reference letters ----
  void MeasureAlignmentZones();
  // options: 1 ascender, 2 descender, 4 x-height, 8 cap height.
  void MeasureVerticalMetrics(int32_t master, uint16_t options);
  GLYPH* FindGlyphByNameOrUnicode(const char* name, int32_t value);

  // ---- instances, copies and classes between fonts ----
  // The destination (made when null; returned) becomes the one-master instance at the
  // weights; a name renames it (family, full and PostScript names, weight and width words).
  FONT* MakeInstance(FONT* destination, const MM_WEIGHTS& weights, int copyAll, const char* name) const;
  void CopyFrom(const FONT* source, int copyGlyphs);
  // callback: given the missing member names, answers 1 (build them) or 6 (keep only the
  // present members).
  using MissingGlyphsCallback = int (*)(const std::vector<std::string>& names, void* context);
  void CopyClasses(const FONT* source, uint32_t options, MissingGlyphsCallback callback, void* context);
  // Adds a design axis: every master gets a twin at the far end of the new axis (1, or 0
  // when refused: more than 8 masters, or 4 axes already).
  int AddAxis(const char* name);
  // Fixes the axis at position t (0..1) and drops it, halving the masters (1, or 0 for a
  // font without that axis).
  int RemoveAxis(int32_t axis, double t);

  // ---- special glyphs and preparation before generation ----
  // kind 2: a range (argument: the address of a POINT (0, glyph count)); kind 1: a glyph
  // index; a non-zero answer stops the progress pass.
  using ProgressCallback = int (*)(int32_t kind, intptr_t value);
  // options: 0x80 no .notdef, 0x40 TrueType order (.notdef, NULL, CR, space), 0x08 make a
  // space, 0x01 zones, 0x02 vertical metrics, 0x04 autohint, 0x10 widths, 0x20 boxes. With
  // boxes, `firstMasterBoxes` (when given) receives the box of master 0 of every glyph, by
  // index, as the font's box is measured from them.
  void AddSpecialGlyphs(uint32_t options, ProgressCallback progress, std::vector<BOX>* firstMasterBoxes = nullptr);
  // Master m of every glyph without hints is hinted by the library's autohinter within the
  // master's alignment zones; an empty glyph loses its hints; hint flags are brought up to
  // date. Nothing is done without autohint settings (the font's or the library's). progress
  // (may be null) hears kind 1 with progressBase + the glyph index every progressStep
  // glyphs; its answers do not stop the pass. `counterclockwise` (when given) marks by index
  // the glyphs whose outline the caller knows to run counterclockwise in master m.
  void AutohintGlyphs(int32_t m, ProgressCallback progress, int32_t progressBase, int32_t progressStep,
                      const std::vector<bool>* counterclockwise = nullptr);
  int32_t AddBlankGlyph(const char* name);
  // `glyphBoxes` (when given) receives the box of every glyph, by index, in the first master
  // measured (an empty box for a missing glyph).
  void ComputeFontBBox(int32_t master, int verticalExtent, int perMille, std::vector<BOX>* glyphBoxes = nullptr);

  // ---- standard stems from the glyphs' hints ----
  // StemSnapH / StemSnapV of every master (the most frequent distinct widths of master
  // `master`), StdHW / StdVW of master 0 and the TrueType stems. Limits of at most 12;
  // autohint: glyphs without hints are hinted for the pass. Progress: kind 11 with the
  // message (a char16_t text), kind 2 with the range, kind 1 with a glyph index.
  void Autohint(int32_t master, int32_t mostHorizontal, int32_t mostVertical, uint8_t autohint,
                ProgressCallback progress);

  // ---- statistics and small services ----
  void ComputePanose();
  // ---- the classes file and the texts read into the class list (classes_file_*.cpp) ----
  // Writes every class that has a ":" with its kerning and metrics flags; returns 0.
  int32_t WriteClassesFile(std::ostream& stream);
  // Reads a classes file, or hands the text to the reader its first line names (the
  // assistance files, or a plain list when the line holds ":"). A class of a name the font has
  // is replaced, another appended. The ask callback is given the glyph names the font lacks:
  // answer 7 keeps only the glyphs the font has, 900 builds the missing ones. The text may be
  // of any length; size is accepted and has no effect. 0, or -1 when the first line names no
  // format, or the result of the reader the text went to.
  int32_t ReadClassesFile(int32_t size, char* text, MissingGlyphsCallback ask, void* context = nullptr);
  // The assistance files: class definitions between "%%CLASSES" and "%%CLASSES_END" lines are
  // added when the font lacks them, then each value line sets a class's flags. -1 when the
  // text is empty or its first line is not the format's header, else 0.
  int32_t ReadKerningClasses(int32_t size, const char* text);
  int32_t ReadMetricsClasses(int32_t size, const char* text);
  // A plain list of "name: glyphs" lines up to the first line without ":"; returns 0.
  int32_t ReadClassList(const char* text);
  // One "@name=[members];" line per class; returns the number written.
  int32_t WriteFeatureClasses(std::ostream& out) const;
  int SetEncodingKind(int32_t kind);
  int SetEncodingByName(const char* name);
  int32_t AverageWidth(int32_t master, int all) const;
  int Equals(const FONT& other) const;
  void ResetTrueTypeInfo();
  // The first glyph other than `excluded` whose outline has the glyph's shape; offsets[m]
  // receives the shift of master m (x low 16 bits, y high 16 bits).
  int32_t FindSameShapeGlyph(const GLYPH* glyph, int32_t excluded, uint32_t* offsets) const;

  // ---- glyph names ----
  // A name for glyph number i (negative: a random number 0..4096); hex gives "_%.4Xh".
  void GlyphNameForIndex(int32_t i, std::string* out, int hex) const;
  // A name no glyph has, trying i, i + 1, ...; returns the next number to try.
  int32_t NewGlyphName(int32_t i, std::string* out, int hex);
  // The base with the first free ".%03d" suffix (a base ending in ".ddd" counts on).
  void MakeUniqueGlyphName(const char* base, std::string* out);
  int MakeGlyphNamesUnique();
  void NameGlyphFromUnicode(GLYPH* glyph, int32_t i);
  // options 0x04: glyphs that get no name from their values keep theirs (made unique).
  void NameGlyphsFromUnicode(uint32_t options, const std::vector<bool>* selection);
  int ApplyGlyphNameList(const ITEMARRAY<char*>* names, uint32_t option);
  int CompareGlyphs(const GLYPH* a, const GLYPH* b) const;
  // The glyph with exactly that name (sorted name index), or null.
  GLYPH* FindGlyphNamed(const char* name);

  // ---- glyph-set edits ----
  void ImportGlyphs(FONT* source, uint32_t options);
  void DeleteGlyphRange(int32_t a, int32_t b);
  int RemoveEmptySlots();
  void DeleteGlyphsAtCodes(int32_t a, int32_t b, const std::vector<bool>& selection);
  void ScaleToUnitsPerEm(int32_t unitsPerEm, uint16_t options);

  // ---- glyph placement ----
  int32_t PutGlyph(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index);
  int32_t PutGlyphUnicode(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index);
  int32_t PutGlyphOrdered(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index);
  int32_t AddGlyph(GLYPH* glyph, uint16_t flags);
  int32_t AddEmptyGlyph(const char* name, const int16_t* advanceWidths);
  template <typename Supplier>
  void PutGlyphs(int32_t first, int32_t count, Supplier supplier, uint16_t flags) {
    for (int32_t i = 0; i < count; ++i) PutGlyph(first + i, supplier(i), flags, -1);
  }
  // selection is indexed by slot number.
  void DeleteSlots(int32_t first, int32_t last, const std::vector<bool>& selection, uint16_t flags);
  void DeleteGlyphAtSlot(int32_t slot, uint16_t flags);
  int32_t BuildEncodingSlots();
  void RebuildCodeMap();

 private:
  int32_t SlotValue(int32_t slot) const;
  void PlaceExtraSlots(std::vector<std::pair<int32_t, int32_t>>* extraGlyphs, std::vector<int32_t>* extraValues);
  // Glyphs a..b leave the list (marks, references, notices); the code map is not touched.
  void EraseGlyphs(int32_t a, int32_t b);
  bool NameTaken(const char* name);
  void RenameUnique(GLYPH* glyph);
  void NameArrival(GLYPH* glyph);
  int32_t AppendGlyph(GLYPH* glyph);
  int32_t NewSlot(int32_t value);
  void FollowRenumbering(const int32_t* map, int32_t count);
  int32_t CountPairs(int list, int32_t master) const;
  int AnyKerning(int list) const;
  int32_t CountPartner(int list, int32_t g) const;
  int32_t ClearPairs(int list);
  int32_t ClearMasterPairs(int list, int32_t master);
  int32_t RemoveSmallPairs(int list, int32_t threshold, int32_t master);
  void KeepStrongestPairs(int list, int32_t limit, int32_t master);
  // The kerning classes with their key glyphs (left or right classes only).
  void ResolveClassKeys(ITEMARRAY<KERN_CLASS_INFO>* records);
};

// The glyph name of character 32 + index for index 0..63, null above.
const char* AsciiGlyphName(int32_t index);
// A glyph reference: the glyph index - 0x10000.
constexpr int32_t GlyphReference(int32_t glyph) { return glyph - 0x10000; }
constexpr bool IsGlyphReference(int32_t value) { return value < -1 && value >= -0x10000; }

// Reads one line of at most n characters (out holds n + 1): leading characters below 33 are
// skipped, CR or LF ends the line and is consumed.
std::istream& ReadTextLine(std::istream& in, char* out, int32_t n);

// Whether a format has exactly one integer conversion (flags, and width and precision of at
// most two digits allowed, no length modifier, no '*') and no other conversion besides "%%".
bool IsValidNumberFormat(const char* format);

}  // namespace fontlib
