/*
 * Sends fonts out through a replaceable table of generator functions and keeps one process-wide
 * copy of that table and of the reporting hooks. Until the program installs its own generators,
 * the table's entries report themselves missing through the hook and answer a status.
 * WriteFontFile picks an entry by kind and turns exceptions into a status, unless the hook claims
 * them. RebuildTrueTypeFont reads a font through ReadFontFileByKind, swaps outlines for components
 * in memory and passes the result to the table's TrueType writer.
 */
#include "fontlib/formats/library_write.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "fontlib/font/font.h"
#include "fontlib/formats/font_builder.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

// Bit 0x1 is clear here, so the caller's kReadFromPath alone decides between path and memory
// image.
constexpr uint32_t kRebuildReadFlags = 0xA80;
constexpr uint32_t kRebuildGenerationFlags = 0x1024D12;

LibraryWriteReports& Reports() {
  static LibraryWriteReports reports{};
  return reports;
}

// The hook may throw instead of returning. Under WriteFontFile that exception reaches its catch
// block, where passesOn decides its fate.
int32_t Missing(const char* generator, const char* provider) {
  if (Reports().missingGenerator != nullptr) Reports().missingGenerator(generator, provider);
  return kWriteGeneratorMissing;
}

int32_t PendingDkf(const char*, FONT*) {
  return Missing("DKF_WRITER::WriteFont (DKF files)", "the DKF writer of the font library (fontlib/formats)");
}
int32_t PendingType1(const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) {
  return Missing("GenerateType1Font (Type 1 generation with its side files)", "the font library's Type 1 generation");
}
int32_t PendingTrueType(const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) {
  return Missing("TrueType generation through the library", "the TrueType generator (truetype/)");
}
int32_t PendingOpenType(const char*, const WriterProgress&, zt2qlm_transfer*, ExportOptions*) {
  return Missing("GenerateOpenTypeFont (OpenType generation)", "OpenType generation of the font library (fontlib/formats)");
}
int32_t PendingTrueTypeWrite(const char*, FONT*, uint32_t, const WriterProgress&) {
  return Missing("TrueType generation through the library (the rebuild)", "the TrueType generator (truetype/)");
}

// The order must follow LibraryWriters' fields: three entries share one signature, so a swap among
// them would still compile.
constexpr LibraryWriters kPending = {PendingDkf, PendingType1, PendingTrueType, PendingOpenType, PendingTrueTypeWrite};

LibraryWriters& Writers() {
  static LibraryWriters writers = kPending;
  return writers;
}

}  // namespace

// Replaces the whole table, and its entries are called without a null check. To change one
// generator, copy GetLibraryWriters(), alter that field and pass the copy back.
void SetLibraryWriters(const LibraryWriters& writers) { Writers() = writers; }
const LibraryWriters& GetLibraryWriters() { return Writers(); }
void ResetLibraryWriters() { Writers() = kPending; }

void SetLibraryWriteReports(const LibraryWriteReports& reports) { Reports() = reports; }
const LibraryWriteReports& GetLibraryWriteReports() { return Reports(); }

void ClearExportOptions(ExportOptions* o) {
  if (o == nullptr) return;
  // Must come before the assignments, which it would otherwise wipe; fields not named below, such
  // as autohint, stay 0.
  std::memset(o, 0, sizeof *o);
  o->field1 = 1;
  o->field4 = 1;
  o->field5 = o->field6 = 1;
  o->resetTrueTypeState = 1;
  o->kernFeature = o->kernTable = 1;
  o->storedTables = o->layoutFeatures = o->glyphClasses = 1;
  o->type1WriteAfm = o->type1WritePfm = o->type1WriteInf = 1;
  o->type1Option400 = 1;
  o->addSpaceGlyph = 1;
  o->subroutinize = 1;
  o->useFontLayout = 1;
  o->ttHinting = o->ttOption40000 = o->ttOption800 = o->ttOption400 = 1;
  o->ttEmbeddedBitmaps = 1;
  o->type1Encoding = 2;
  o->type1Option40 = o->type1Option8 = 1;
  o->field41 = 1;
  o->field42 = 12;
  o->field43 = 24;
  o->field90 = 2;
  o->lineEnds = 2;
}

int32_t WriteFontFile(const void*, const char* path, int32_t kind, const WriterProgress& progress,
                      zt2qlm_transfer* transfer, ExportOptions* options) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr) return kWriteNoFont;
  const LibraryWriters& w = Writers();
  try {
    switch (kind) {
      case kWriteKindDkf:
        return w.writeDkf(path, font);
      case kWriteKindType1Binary:
      case kWriteKindType1Ascii:
        // Both Type 1 kinds share one generator, so the kind overrides the caller's asciiType1: 3
        // stores 1, 2 stores 0. The change stays in the caller's block.
        if (options != nullptr) options->asciiType1 = kind == kWriteKindType1Ascii ? 1 : 0;
        return w.generateType1(path, progress, transfer, options);
      case kWriteKindTrueType:
        return w.generateTrueType(path, progress, transfer, options);
      case kWriteKindOpenType:
        return w.generateOpenType(path, progress, transfer, options);
      default:
        return kWriteUnknownKind;
    }
  } catch (...) {
    // The program's own failure (the user's Cancel, a missing generator) is the caller's to
    // report; anything else a writer throws is this entry's error.
    if (Reports().passesOn != nullptr && Reports().passesOn()) throw;
    // Without a passesOn hook every exception ends here.
    return kWriteException;
  }
}

int32_t ListBitmapSizes(zt2qlm_transfer* transfer, int32_t* sizes, int32_t capacity) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr) return -1;
  int32_t n = 0;
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* g = font->glyphs->data[i];
    if (g == nullptr) continue;
    for (int32_t k = 0; k < g->strikes.count; ++k) {
      const int32_t size = g->strikes.data[k].size;
      // The sizes already written serve as the duplicate check. With capacity 2, strikes of 12, 9,
      // 12 and 16 give 12 and 9: the second 12 is skipped and 16 finds no room, so the answer is
      // 2.
      if (size < 0 || std::find(sizes, sizes + n, size) != sizes + n) continue;
      if (n >= capacity) return n;
      sizes[n++] = size;
    }
  }
  return n;
}

int32_t RebuildTrueTypeFont(uint32_t flags, const void* source, int32_t size, const char* outputPath,
                            const WriterProgress& progress, composite_data_interface* composites) {
  if (source == nullptr) return -1;
  zt2qlm_transfer_send builder;
  const int32_t read = ReadFontFileByKind(kRebuildReadFlags | (flags & kReadFromPath), source, size, nullptr, &builder);
  FONT* font = builder.GetFont();
  if (read != 0 || font == nullptr) return -3;
  if (composites != nullptr) {
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      GLYPH* g = font->glyphs->data[i];
      if (g == nullptr || g->GetName() == nullptr) continue;
      const int32_t id = composites->FindComposite(g->GetName());
      // A glyph without a composite, or whose composite has no components, keeps its outline.
      if (id < 0 || composites->CountComponents(id) <= 0) continue;
      g->CONTOUR::Clear();
      const int32_t count = composites->CountComponents(id);
      for (int32_t k = 0; k < count; ++k) {
        COMPONENT_DESC c;
        // Clearing first means a GetComponent that fills nothing leaves a null name, which is
        // skipped below. The scales start at 0.0, so an unscaled component must set both to 1.0.
        composites->GetComponent(id, k, &c.Clear());
        int32_t index = -1;
        if (c.glyphName == nullptr || !font->FindGlyph(c.glyphName, &index, 1) || index < 0) continue;
        if (g->components == nullptr) g->components = new GlyphComponents();
        COMPONENT component;
        // The narrowing wraps: a dx of 65531 becomes -5.
        component.SetSingle(index, SHORTPOINT(static_cast<int16_t>(c.dx), static_cast<int16_t>(c.dy)), DPOINT(c.xScale, c.yScale));
        g->components->Append(&component, 1);
      }
    }
  }
  // No try surrounds this call, so a writer's exception reaches the caller directly. Any nonzero
  // status becomes -4, including the -6 of a generator not installed.
  const int32_t status = Writers().writeTrueType(outputPath, font, kRebuildGenerationFlags, progress);
  return status == 0 ? 0 : -4;
}

}  // namespace fontlib
