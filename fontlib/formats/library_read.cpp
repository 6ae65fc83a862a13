#include "fontlib/formats/library_read.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/font/postscript_completion.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/font_file_kind.h"
#include "fontlib/formats/mm_split.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/formats/sfnt_full_name.h"
#include "fontlib/formats/sfnt_problem.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/formats/suitcase_import.h"
#include "fontlib/layout/layout_data.h"
#include "sfnt/table_directory.h"

namespace fontlib {
namespace {

constexpr uint32_t kMaxCollectionFonts = 256;
constexpr size_t kMaxListedName = 511;
constexpr uint16_t kAllVerticalMetrics = 15;  // ascender, descender, x-height and cap height

// The caller's progress callback while an sfnt font's glyphs are read: the readers report
// through a callback of their own form, whose range message carries a pointer that the
// caller's form cannot hold.
thread_local LibraryProgress t_sfntProgress = nullptr;
constexpr int kProgressRange = 2;

int ForwardSfntProgress(int what, intptr_t value) {
  if (t_sfntProgress == nullptr) return 0;
  return t_sfntProgress(what, what == kProgressRange ? 0 : static_cast<int32_t>(value));
}

thread_local std::vector<std::string> t_damagedGlyphs;

// Lends the callback to the readers for one read.
class SfntProgressScope {
 public:
  explicit SfntProgressScope(LibraryProgress progress) : outer_(t_sfntProgress) { t_sfntProgress = progress; }
  ~SfntProgressScope() { t_sfntProgress = outer_; }
  SfntProgressScope(const SfntProgressScope&) = delete;
  SfntProgressScope& operator=(const SfntProgressScope&) = delete;

 private:
  LibraryProgress outer_;
};

void ReadType1(int32_t kind, uint32_t flags, const char* path, LibraryProgress progress, zt2qlm_transfer* receiver) {
  T1_PARSER parser = T1_PARSER::FromPath(path);
  if (parser.InputSize() == 0) return receiver->SetError(kTransferReadFailed);
  FONT* font = nullptr;
  Type1Reader::ImportFont(&parser, &font, T1Progress());
  if (!font) {
    receiver->SetError(kTransferReadFailed);
    return;
  }
  std::unique_ptr<FONT> owned(font);
  // The metrics file beside the font (AFM, else PFM) gives its names, heights and kerning;
  // the heights then come from the glyphs themselves. A Multiple Master metrics file gives
  // each master's heights, which stand.
  const bool mastersHaveHeights = !font->MultipleMasterMetricsFile(path, -1).empty();
  if (font->ReadMetricsFiles(path, -1) == 0 && !mastersHaveHeights) {
    const int32_t masters = font->design != nullptr ? font->design->Masters() : 1;
    for (int32_t m = 0; m < masters; ++m) font->MeasureVerticalMetrics(m, kAllVerticalMetrics);
  }
  if (!SendFontToReceiver(kind, flags, font, receiver, 0, 1, 1, progress)) owned.release();
}

// A Mac suitcase (kinds 11, 17 and 18): its outline fonts whose files lie beside it are
// listed, and each one the receiver wants is read from its file with the family's metrics
// and, when asked, the family's bitmap strikes.
void ReadSuitcase(int32_t kind, uint32_t flags, const char* path, LibraryProgress progress,
                  zt2qlm_transfer* receiver) {
  mac::CWinSuitcase suitcase(path, mac::kSuitcaseReadMode);
  if (suitcase.Status() != 0) return;
  suitcase.CollectFonts();
  const SuitcaseOutlineFiles list = ListSuitcaseOutlineFiles(path, suitcase);
  receiver->ListFonts(list.count, list.namesBlock.c_str());
  for (int32_t k = 0; k < list.count; ++k) {
    if (!receiver->WantsFont(k)) continue;
    const mac::COutlineFamilyFont* entry = suitcase.GetOutlineFont(list.positions[std::size_t(k)]);
    if (entry == nullptr) continue;
    FONT* font = nullptr;
    if (entry->postScript != 0) {
      const int32_t kept = receiver->GetError();
      font = ReadSuitcaseOutlineFont(SuitcaseOutlinePath(path, list.fileNames[std::size_t(k)]), *entry, suitcase,
                                     progress);
      receiver->SetError(kept);
      if (font != nullptr) FinishPostScriptFont(font);
    } else {
      receiver->SetError(ReadSuitcaseSfnt(suitcase, entry->sfntID, flags, &font, progress));
    }
    if (font == nullptr) continue;
    // The strikes' association count is no status: the receiver's status stays as it was.
    if (flags & kReadSuitcaseBitmaps) ImportSuitcaseBitmaps(suitcase, font, entry->fondID, std::int16_t(entry->style));
    std::unique_ptr<FONT> owned(font);
    if (!SendFontToReceiver(kind, flags, font, receiver, 1, 0, 1, progress)) owned.release();
  }
}

// A DKF (kind 1) or kind-5 file read into a FONT and handed to the receiver; a damaged file
// fails as a whole and hands nothing on.
void ReadDkf(int32_t kind, uint32_t flags, const void* source, int32_t size, LibraryProgress progress,
             zt2qlm_transfer* receiver) {
  std::vector<uint8_t> file;
  std::span<const uint8_t> image;
  std::string path;
  if (flags & kReadFromPath) {
    path = static_cast<const char*>(source);
    if (!bytes::ReadWholeFile(path, &file)) return receiver->SetError(kTransferReadFailed);
    image = file;
  } else {
    if (size <= 0) return receiver->SetError(kTransferReadFailed);
    image = std::span<const uint8_t>(static_cast<const uint8_t*>(source), static_cast<size_t>(size));
  }
  auto font = std::make_unique<FONT>(1);
  if (!ReadDkfFile(image, kind, font.get(), path, nullptr)) return receiver->SetError(kTransferReadFailed);
  if (font->GlyphCount() > receiver->MostGlyphs()) return receiver->SetError(kTransferGlyphsRefused);
  if (!SendFontToReceiver(kind, flags, font.get(), receiver, 0, 0, 1, progress)) font.release();
}

// One sfnt font (at `start` of the file) read into a FONT and handed to the receiver.
void ReadSfnt(int32_t kind, uint32_t flags, std::span<const uint8_t> file, uint32_t start, int announce,
              LibraryProgress progress, zt2qlm_transfer* receiver) {
  if (HasOnlyCff2Outlines(file, start)) return receiver->SetError(kTransferReadFailed);
  auto font = std::make_unique<FONT>(1);
  auto layout = std::make_unique<layout::OT_DATA>();
  OTF_READER reader(layout.get());
  reader.start = start;
  reader.mostGlyphs = receiver->MostGlyphs();
  int32_t result = 0;
  try {
    // The caller's callback may stop the read by throwing: the font and its layout go with it.
    SfntProgressScope lent(progress);
    // The glyphs only travel to the receiver, which types their points itself: they are
    // read without smooth groups.
    result = reader.ReadFont(file, font.get(), progress != nullptr ? ForwardSfntProgress : nullptr,
                             kLibraryImportFlags | kTTNoSmoothGroups);
  } catch (const OT_EXCEPTION&) {
    result = -1;
  }
  if (result == -5) return receiver->SetError(kTransferKindNotRead);
  if (result == kOtfGlyphsRefused) return receiver->SetError(kTransferGlyphsRefused);
  if (result != 0) return receiver->SetError(kTransferReadFailed);
  for (int32_t index : reader.damagedGlyphs) {
    const GLYPH* glyph = font->GetGlyph(index);
    const char* name = glyph != nullptr ? glyph->GetName() : nullptr;
    t_damagedGlyphs.push_back(name != nullptr && *name != '\0' ? name : "#" + std::to_string(index));
  }
  // The font keeps the layout when anything of it was read.
  if (!layout->featureBlocks.empty() || !layout->features.empty()) font->layout = layout.release();
  // An sfnt font carries its own metrics, codes and names: it is not finished as a PostScript
  // font.
  if (!SendFontToReceiver(kind, flags, font.get(), receiver, 0, 0, announce, progress)) font.release();
}

// The fonts of a TrueType collection: the header, the names of the listed fonts, then each
// wanted font.
void ReadCollection(const char* path, uint32_t flags, LibraryProgress progress, zt2qlm_transfer* receiver) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) return receiver->SetError(kTransferReadFailed);
  const sfnt::CollectionHeader collection = sfnt::ReadCollectionHeader(file);
  if (!collection.isCollection || (!collection.complete && collection.count == 0)) {
    return receiver->SetError(kTransferReadFailed);
  }
  const uint32_t count = collection.count;
  if (count > kMaxCollectionFonts) return receiver->SetError(kTransferTooManyFonts);
  if (!collection.complete) return receiver->SetError(kTransferReadFailed);
  const std::vector<uint32_t>& offsets = collection.memberOffsets;
  std::string names;
  for (uint32_t offset : offsets) {
    if (offset != 0) {
      if (offset >= file.size()) return receiver->SetError(kTransferReadFailed);
      names += ReadSfntFullName(file, offset, kMaxListedName).value_or("");
    }
    names.push_back('\0');
  }
  receiver->ListFonts(static_cast<int32_t>(count), names.data());
  for (uint32_t i = 0; i < count; ++i) {
    if (offsets[i] == 0 || !receiver->WantsFont(static_cast<int32_t>(i))) continue;
    ReadSfnt(kFileKindCollection, flags, file, offsets[i], 0, progress, receiver);
    if (receiver->GetError() != 0) return;
  }
}

// A Multiple Master font: with read flag 0x2 its current design alone; otherwise the
// receiver sees the axes and the masters' names, may ask for one intermediate design, and
// picks masters. The font is deleted here.
void SendMultipleMaster(int32_t kind, uint32_t flags, FONT* font, zt2qlm_transfer* receiver, int finish,
                        int announce, LibraryProgress progress) {
  std::unique_ptr<FONT> owned(font);
  const std::string base = MultipleMasterBaseName(*font);
  auto walkInstance = [&](const MM_WEIGHTS& weights) {
    std::unique_ptr<FONT> instance(MakeNamedInstance(*font, base, weights));
    if (finish) FinishPostScriptFont(instance.get());
    if (!WalkFont(kind, flags, instance.get(), receiver, 1, progress)) instance.release();
  };
  MM_DESIGN& design = *font->design;
  if (flags & kReadMasterDesignOnly) {
    std::unique_ptr<FONT> current(MakeNamedInstance(*font, base, font->info.weights));
    owned.reset();
    if (!SendFontToReceiver(kind, flags, current.get(), receiver, 1, finish, announce, progress)) current.release();
    return;
  }
  for (int32_t axis = 0; axis < design.Axes(); ++axis) {
    const int32_t points = design.mapCounts[axis];
    const double lowest = points > 0 ? design.designMaps[axis][0].design : 0.0;
    const double highest = points > 0 ? design.designMaps[axis][std::min(points, kMaxDesignMapPoints) - 1].design : 0.0;
    receiver->AddAxis(design.axes[axis] ? design.axes[axis]->name : "", lowest, highest);
  }
  receiver->AddAxis(nullptr, 0, 0);
  const int32_t masters = design.Masters();
  if (announce) {
    // The chooser deals in design coordinates, one per axis, both ways.
    MM_COORDS current;
    design.InstanceCoordinates(font->info.weights, &current);
    std::string names;
    for (int32_t m = 0; m < masters; ++m) {
      names += InstanceName(*font, base, SingleMasterWeights(*font, m), " ");
      names.push_back('\0');
    }
    receiver->SetDesignWeights(current.values);
    receiver->ListFonts(masters, names.data());
    MM_COORDS chosen;
    if (receiver->GetInstanceWeights(chosen.values)) {
      MM_WEIGHTS weights;
      design.WeightsFromCoordinates(chosen, &weights);
      walkInstance(weights);
    }
  }
  for (int32_t m = 0; m < masters; ++m) {
    if (receiver->GetError() != 0) break;
    if (announce && !receiver->WantsFont(m)) continue;
    walkInstance(SingleMasterWeights(*font, m));
  }
}

}  // namespace

bool SendFontToReceiver(int32_t kind, uint32_t flags, FONT* font, zt2qlm_transfer* receiver, int keep,
                        int finish, int announce, LibraryProgress progress) {
  if (!font) return false;
  if (font->design && font->design->Masters() > 1) {
    SendMultipleMaster(kind, flags, font, receiver, finish, announce, progress);
    return false;
  }
  if (announce) {
    const char* name = font->FullOrFontName();
    std::string listed = name ? name : "";
    receiver->ListFonts(1, listed.c_str());
    receiver->WantsFont(0);
  }
  if (finish) FinishPostScriptFont(font);
  return WalkFont(kind, flags, font, receiver, keep, progress);
}

const std::vector<std::string>& DamagedGlyphsOfLastRead() { return t_damagedGlyphs; }

int32_t ReadFontFileByKind(uint32_t flags, const void* source, int32_t size, LibraryProgress progress,
                           zt2qlm_transfer* receiver) {
  t_damagedGlyphs.clear();
  if (!source || !receiver) return -1;
  const char* path = static_cast<const char*>(source);
  int32_t kind = (flags & kReadFromPath) ? DetectFontFileKind(path) : kFileKindOpenType;
  if (!receiver->BeginFileKind(kind)) return receiver->GetError();
  switch (kind) {
    case kFileKindType1Binary:
    case kFileKindType1Text:
      ReadType1(kind, flags, path, progress, receiver);
      break;
    case kFileKindCollection:
      ReadCollection(path, flags, progress, receiver);
      break;
    case kFileKindTrueType:
    case kFileKindOpenType: {
      std::vector<uint8_t> file;
      if (!(flags & kReadFromPath)) {
        if (size <= 0) {
          receiver->SetError(kTransferReadFailed);
          break;
        }
        const auto* image = static_cast<const uint8_t*>(source);
        ReadSfnt(kind, flags, std::span<const uint8_t>(image, static_cast<size_t>(size)), 0, 1, progress, receiver);
      } else if (!bytes::ReadWholeFile(path, &file)) {
        receiver->SetError(kTransferReadFailed);
      } else {
        ReadSfnt(kind, flags, file, 0, 1, progress, receiver);
      }
      break;
    }
    case kFileKindDkf:
    case kFileKindOldBinary:
      ReadDkf(kind, flags, source, size, progress, receiver);
      break;
    case kFileKindDataForkSuitcase:
    case kFileKindSuitcase:
    case kFileKindSuitcaseDataFork:
      ReadSuitcase(kind, flags, path, progress, receiver);
      break;
    default:
      return kTransferKindNotRead;
  }
  return receiver->GetError();
}

}  // namespace fontlib
