#include "model/bitmaps/strike_update.h"

#include <algorithm>
#include <optional>

#include "model/bitmaps/char_bitmap.h"
#include "model/bitmaps/render_memo.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {
namespace {

constexpr int16_t kScratchSlot = 1000;
constexpr int32_t kSpaceCode = 32, kMacNbspaceCode = 202;
constexpr Fixed kDefaultSpaceWidth = 125 << 16;

// The space and non-breaking space of the font, the latter made (with the space's width) when
// the font lacks it.
void EnsureNonBreakingSpace(ObjRef font, StrikeUpdateRequest* request) {
  const int16_t mac = Encodings().roles.mac;
  request->space = RecodeCharByName(mac, kScratchSlot, kSpaceCode);
  request->nbspace = RecodeCharByName(mac, kScratchSlot, kMacNbspaceCode);
  if (request->nbspace >= 0 && FontGetChar(font, request->nbspace, nullptr, false) != kNullObject) return;
  Fixed width = kDefaultSpaceWidth;
  if (request->space >= 0) width = TagReal(FontGetChar(font, request->space, nullptr, true), kTagWidth);
  if (request->nbspace >= 0) {
    bool created = false;
    const ObjRef nbsp = FontGetChar(font, request->nbspace, &created, true);
    if (created) PutReal(nbsp, kTagWidth, 0, width);
  }
}

// A character's scan glyph, with what its font gives it read once for the whole update.
ScanGlyph ScanGlyphOfFontCharacter(ObjRef outline, FontScanFacts& facts, uint32_t options) {
  const ObjRef font = CharFont(outline);
  if (font == facts.font()) return ScanGlyphOfCharacter(outline, facts, options);
  return ScanGlyphOfCharacter(outline, font, options);
}

void UpdateCharacter(ObjRef document, FontScanFacts& facts, int32_t number, ObjRef outline,
                     const StrikeUpdateRequest& r) {
  const ObjRef font = facts.font();
  StrikeProgressStep();
  const bool spacing = number == r.space || number == r.nbspace;
  if (outline == kNullObject || (!spacing && !CharHasData(outline, font))) return;
  const uint32_t options = r.flags | kRenderSetupHints;
  // What the scan converter draws does not depend on the size: read at the first size
  // rendered, it serves them all.
  std::optional<ScanGlyph> glyph;
  std::optional<CharRenderer> renderer;
  for (int16_t size : r.sizes) {
    const ObjRef strike = QlmDocGetBMFont(document, kTagBitmapFonts, size, true, kBMFontExact);
    bool created = false;
    const ObjRef bitmap = FontGetChar(strike, number, &created, true);
    if ((r.flags & kStrikeNewOnly) && !spacing && !created) continue;
    if ((r.flags & kStrikeOutOfDate) && !(TagLong(bitmap, kTagFlags) & kBitmapOutOfDate)) continue;
    if (!glyph) {
      glyph = ScanGlyphOfFontCharacter(outline, facts, options);
      renderer.emplace(outline, *glyph, options);
    }
    const GlyphRect box = renderer->Into(bitmap);
    if (!box.IsEmpty()) {
      if (TagLong(strike, kTagMaxAscent) < FixedRound(box.top)) PutLong(strike, kTagMaxAscent, 0, FixedRound(box.top));
      if (TagLong(strike, kTagMaxDescent) < -FixedRound(box.bottom)) {
        PutLong(strike, kTagMaxDescent, 0, -FixedRound(box.bottom));
      }
    }
    PostDictChanged(strike);
  }
}

intptr_t GenerateFontMethod(uint32_t, MessageArgs a) {
  UpdateStrikesFromOutlines(a.Obj(0), a.Ptr<StrikeUpdateRequest>(1));
  return 0;
}

intptr_t FontWriteMethod(uint32_t, MessageArgs) { return 0; }

void GenerateForSizes(ObjRef font, const std::vector<int16_t>& sizes, int32_t mode) {
  StrikeUpdateRequest request;
  request.sizes = sizes;
  request.flags = uint32_t(mode);
  UpdateStrikesFromOutlines(font, &request);
}

}  // namespace

void UpdateStrikesFromOutlines(ObjRef font, StrikeUpdateRequest* request) {
  if (request->sizes.empty()) return;
  const ObjRef document = TagObject(font, kTagDocument);
  const EncodingSlotScope scratch(TagObjectIfKnown(font, kTagEncoding), kScratchSlot);
  BeginRenderRound();
  EnsureNonBreakingSpace(font, request);
  std::vector<std::pair<int32_t, ObjRef>> work;
  if (request->flags & kStrikeSelection) {
    for (int32_t number : CurrentCharSelection()) work.push_back({number, FontGetChar(font, number, nullptr, false)});
  } else {
    ForEachStrikeChar(font, [&](int32_t number, ObjRef ch) { work.push_back({number, ch}); });
  }
  {
    const StrikeProgress progress(int32_t(work.size()), "Updating internal bitmaps...");
    FontScanFacts facts(font);
    for (const auto& [number, outline] : work)
      UpdateCharacter(document, facts, number, outline, *request);
  }
  UpdateStrikesMetrics(document, kTagBitmapFonts);
  DocMakeDirty(document, true);
}

void InstallStrikeUpdate(StrikeWindowCloser close_windows) {
  DefineMethod(kClassBMFontGenerator, kMsgGenerateFont, GenerateFontMethod);
  DefineMethod(kClassBMFontGenerator, kMsgFontWrite, FontWriteMethod);
  SetBitmapStrikeService({close_windows, GenerateForSizes});
}

}  // namespace bitmaps
