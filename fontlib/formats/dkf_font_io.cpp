// Whole DKF files: the writer's record order, the reader's dispatch and its clean-up after
// the last record, and the file entry points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "bytes/safe_replace.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_font_groups.h"
#include "fontlib/formats/dkf_glyph.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

enum : int32_t {
  kTagFileStart = 1,
  kTagFileEnd = 2,
  kTagFontStart = 4,
  kTagFontEnd = 5,
  kTagCreator = 10,
  kTagInfo = 257,
  kTagEncoding = 262,
  kTagSecondEncoding = 268,
  kTagMasters = 271,
  kTagStoredName = 1066,
  kTagKerningList = 272,
  kTagOldGlyph = 1236,
  kTagOldGlyphOfSecondFont = 1239,
  kTagFontGuides = 1294,
  kTagFontOutline = 1295,
  kTagFontGuideNames = 1296,
  kTagGlyph = 2001,
  kTagEmptySlot = 2006,
  kTagOptions = 1743,
  kTagOptionValue = 1744,
  kTagOldOptions = 1742,
};

// A glyph list never holds more entries than this: each slot takes at least 4 bytes of the
// file, and the document side refuses fonts beyond it anyway.
constexpr int32_t kMostGlyphSlots = 1 << 20;

// The fifth TrueType threshold of a stem width: ceil(11 u / 2 w).
int16_t FifthThreshold(int32_t unitsPerEm, int32_t width) {
  if (width <= 0) return 0;
  return static_cast<int16_t>((11 * unitsPerEm + 2 * width - 1) / (2 * width));
}

}  // namespace

int DKF_WRITER::WriteFont(FONT* font) {
  if (font == nullptr) return 0;
  if (!WriteHeader() || !WriteTag(kTagFileStart, 0) || !WriteTag(kTagFontStart, 0)) return 0;
  buffer_.Rewind();
  buffer_.PutByte(1);
  buffer_.PutNumber(1);
  buffer_.PutByte(2);
  buffer_.PutNumber(kDkfCreatorStamp);
  buffer_.PutByte(3);
  buffer_.PutNumber(0);
  buffer_.PutByte(0);
  if (!WriteCoded(kTagCreator)) return 0;
  if (!WriteEncoding(font) || !WriteFontInfo(font) || !WriteMasters(font)) return 0;
  if (font->designMap != nullptr) {
    buffer_.Rewind();
    EncodeDkfGuides(*font->designMap, buffer_);
    if (!WriteCoded(kTagFontGuides)) return 0;
    EncodeDkfGuideNames(*font->designMap, buffer_);
    if (!WriteCoded(kTagFontGuideNames)) return 0;
  }
  if (font->fontGlyph != nullptr) {
    buffer_.Rewind();
    font->fontGlyph->WriteTo(buffer_);
    if (!WriteCoded(kTagFontOutline)) return 0;
  }
  if (font->defaultGlyphName != nullptr && !WriteText(kTagStoredName, font->defaultGlyphName)) return 0;
  for (int32_t i = 0; i < font->GlyphCount(); ++i) {
    GLYPH* glyph = font->GetGlyph(i);
    if (!(glyph != nullptr ? WriteGlyph(glyph) : WriteTag(kTagEmptySlot, 0))) return 0;
  }
  if (font->generationOptions != nullptr) {
    buffer_.Rewind();
    font->generationOptions->Write(buffer_);
    if (!WriteCoded(kTagOptions) || !WriteShort(kTagOptionValue, 0)) return 0;
  }
  return WriteTag(kTagFontEnd, 0) && WriteTag(kTagFileEnd, 0);
}

int32_t WriteDkfFile(FONT* font, const std::string& path) {
  if (font == nullptr) return -1;
  DKF_WRITER writer;
  if (!writer.WriteFont(font)) return -3;
  return bytes::ReplaceFile(path, writer.bytes()) ? 0 : -3;
}

int DKF_READER::ReadFont(FONT* font) {
  if (font == nullptr || !CheckHeader()) return Fail(0);
  if (FindRecord(kTagFileStart) != 0) return Fail(kTagFileStart);
  if (FindRecord(kTagFontStart) != 0) return Fail(kTagFontStart);
  font->glyphs->Reserve(std::min<int64_t>(4096, in_.remaining() / 4 + 1));
  GLYPH* current = nullptr;
  for (;;) {
    int32_t tag = 0;
    uint32_t length = 0;
    if (!ReadRecordHeader(&tag, &length)) return Fail(failedTag_ != 0 ? failedTag_ : tag);
    if (tag == kTagFileEnd || tag == kTagFontEnd) break;
    int ok = 1;
    switch (tag) {
      case kTagCreator: {
        if (!LoadCoded(length)) return Fail(tag);
        while (!buffer_.AtEnd()) {
          const uint8_t key = buffer_.GetByte();
          if (key == 0) break;
          std::optional<int32_t> v = buffer_.GetNumber();
          if (!v) return Fail(tag);
          if (key >= 1 && key <= 3) creator_[key - 1] = *v;
        }
        break;
      }
      case kTagInfo: ok = Skip(length) && DkfGroupReaders::ReadFontInfo(*this, font); break;
      case kTagEncoding: ok = Skip(length) && DkfGroupReaders::ReadEncoding(*this, font); break;
      case kTagMasters: ok = Skip(length) && DkfGroupReaders::ReadMasters(*this, font); break;
      case kTagGlyph: {
        if (font->GlyphCount() >= kMostGlyphSlots || !LoadCoded(length)) return Fail(tag);
        current = DecodeDkfGlyphRecord(buffer_);
        if (current == nullptr) return Fail(tag);
        font->glyphs->Append(&current, 1);
        break;
      }
      case kTagEmptySlot: {
        if (length != 0 || font->GlyphCount() >= kMostGlyphSlots) return Fail(tag);
        GLYPH* none = nullptr;
        font->glyphs->Append(&none, 1);
        current = nullptr;
        break;
      }
      case kTagKerningList: ok = Skip(length) && DkfGroupReaders::ReadKerningList(*this, font); break;
      case kTagOldGlyph:
      case kTagOldGlyphOfSecondFont: {
        // A second font's glyph is read past: this reader builds one font.
        if (font->GlyphCount() >= kMostGlyphSlots || !Skip(length)) return Fail(tag);
        GLYPH* old = DkfGroupReaders::ReadOldGlyph(*this);
        if (old == nullptr) return Fail(tag);
        if (tag == kTagOldGlyphOfSecondFont) {
          delete old;
          current = nullptr;
        } else {
          current = old;
          font->glyphs->Append(&current, 1);
        }
        break;
      }
      case kTagFontGuides:
        if (!LoadCoded(length)) return Fail(tag);
        if (font->designMap == nullptr) font->designMap = new HINTS2(font->design->Masters());
        ok = DecodeDkfGuides(buffer_, font->designMap);
        break;
      case kTagFontGuideNames:
        if (font->designMap == nullptr || !LoadCoded(length)) return Fail(tag);
        ok = DecodeDkfGuideNames(buffer_, font->designMap);
        break;
      case kTagFontOutline: {
        if (!LoadCoded(length)) return Fail(tag);
        CONTOUR read(CONTOUR::ShellTag{});
        if (!read.ReadFrom(buffer_)) return Fail(tag);
        delete font->fontGlyph;
        font->fontGlyph = new GLYPH(read.masters);
        font->fontGlyph->CONTOUR::Assign(&read);
        break;
      }
      case kTagStoredName: {
        std::string name;
        ok = ReadString(&name, length);
        SetString(&font->defaultGlyphName, name.empty() ? nullptr : name.c_str());
        break;
      }
      case kTagOptions:
        if (!LoadCoded(length)) return Fail(tag);
        delete font->generationOptions;
        font->generationOptions = new GenerationOptions();
        font->generationOptions->Read(buffer_);
        break;
      case kTagOptionValue:
        ok = length == 2 && Skip(length);
        break;
      default:
        if (IsDkfGlyphCompanion(tag)) {
          ok = ReadDkfGlyphCompanion(*this, current, tag, length);
        } else {
          ok = Skip(length);
        }
    }
    if (!ok || !in_.ok()) return Fail(tag);
  }

  // Clean-up after the last record.
  ITEMARRAY<GLYPH*>& list = *font->glyphs;
  while (list.count > 0 && list.data[list.count - 1] == nullptr) --list.count;
  list.Compact(false);
  SetString(&font->info.sourcePath, path_.empty() ? nullptr : path_.c_str());
  if (!metricsRead_) {
    font->ttInfo.ascender = static_cast<int16_t>(font->ttInfo.winAscent);
    font->ttInfo.descender = static_cast<int16_t>(font->ttInfo.winDescent);
  }
  // A block without TrueType programs or triples follows the font's units per em.
  if (!font->ttInfo.HasHintingData() && font->ttInfo.triples.count == 0 && font->info.unitsPerEm > 0) {
    font->ttInfo.RescaleForUnitsPerEm(font->info.unitsPerEm);
  }
  // A glyph without a master holds nothing a caller could draw: its slot becomes empty.
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.data[i] != nullptr && list.data[i]->masters < 1) {
      delete list.data[i];
      list.data[i] = nullptr;
    }
  }
  for (int32_t i = 0; i < list.count; ++i) {
    GLYPH* glyph = list.data[i];
    if (glyph == nullptr) continue;
    if (glyph->mask != nullptr && glyph->mask->masters != glyph->masters) {
      // The mask takes the glyph's master count, every master from its first.
      auto* converted = new CONTOUR(glyph->masters);
      converted->AssignMaster(glyph->mask, 0);
      glyph->FreeMask();
      glyph->mask = converted;
    }
    if (glyph->components == nullptr) continue;
    // A component naming no glyph of the font (or an empty slot) is dropped.
    GlyphComponents& components = *glyph->components;
    for (int32_t k = components.count - 1; k >= 0; --k) {
      const int32_t target = components.data[k].glyph;
      if (target < 0 || target >= list.count || list.data[target] == nullptr) components.Remove(k, 1, false);
    }
  }
  for (int32_t i = 0; i < list.count; ++i) {
    GLYPH* glyph = list.data[i];
    if (glyph == nullptr) continue;
    // Pair partners outside the glyph list are dropped, so no later walk indexes past it.
    for (int second = 0; second < 2; ++second) {
      ITEMARRAY<int32_t>& partners = second ? glyph->secondPairs : glyph->firstPairs;
      KERNVALUES* values = second ? glyph->secondValues : glyph->firstValues;
      for (int32_t k = partners.count - 1; k >= 0; --k) {
        if (partners.data[k] >= 0 && partners.data[k] < list.count) continue;
        partners.Remove(k, 1, false);
        if (values != nullptr && k < values->count) values->Remove(k, 1, false);
      }
    }
  }
  if (font->design->Masters() > 1) {
    // The design position of the weights, and the weights of that position.
    MM_COORDS position;
    font->design->InstanceCoordinates(font->info.weights, &position);
    font->design->WeightsFromCoordinates(position, &font->info.weights);
  }
  if (!zonesRead_) font->BuildAlignmentZones();
  const int32_t upm = font->info.unitsPerEm;
  for (ITEMARRAY<TT_STEM>* stems : {&font->ttInfo.hStems, &font->ttInfo.vStems}) {
    for (int32_t i = 0; i < stems->count; ++i) {
      TT_STEM& stem = stems->data[i];
      if (stem.width > 0 && stem.ppm[4] == 0) stem.ppm[4] = FifthThreshold(upm, stem.width);
    }
  }
  font->RebuildClassKeys();
  return in_.ok() ? 1 : Fail(kTagFileEnd);
}

int ReadDkfFile(std::span<const uint8_t> file, int kind, FONT* font, const std::string& path, int32_t* failedTag) {
  DKF_READER reader(file, path);
  const int ok = kind == 5 ? reader.ReadAltFont(font) : reader.ReadFont(font);
  if (failedTag != nullptr) *failedTag = ok ? 0 : reader.failedTag();
  return ok;
}

}  // namespace fontlib
