#include "app/outline/hinting_option_steps.h"

#include "app/outline/font_units_scope.h"
#include "app/outline/standard_stems.h"
#include "bridge/document_sender.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"

namespace app::outline {
namespace {

// The values a step calculates follow from the glyphs and are calculated again at every
// export, so they do not count as an edit: a document that was clean stays clean (and
// quitting after a generation asks nothing).
class KeepCleanDocumentClean {
 public:
  explicit KeepCleanDocumentClean(ObjRef font) : document_(TagObjectIfKnown(font, kTagDocument)) {
    clean_ = document_ != kNullObject && !DocIsDirty(document_);
  }
  ~KeepCleanDocumentClean() {
    if (clean_) DocMakeDirty(document_, false);
  }
  KeepCleanDocumentClean(const KeepCleanDocumentClean&) = delete;
  KeepCleanDocumentClean& operator=(const KeepCleanDocumentClean&) = delete;

 private:
  ObjRef document_;
  bool clean_ = false;
};

}  // namespace

void PrepareBlueZones(ObjRef font) {
  if (font == kNullObject) return;
  FontUnitsScope units(font);
  FontUpdateGlyphHints(font, kUpdateAlignment);
  ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  const bool made = zones == kNullObject;
  FontBuildBlueZones(font, &zones);
  if (made) PutObject(font, kTagYZones, kTagHandOver, zones);
  FontComputeBlueScale(font, zones);
}

void NormaliseUserStems(ObjRef font) {
  if (font == kNullObject) return;
  FontUnitsScope units(font);
  StoreStems(font, UserStems(font));
}

void HintingOptionsUpdateStems(ObjRef font) {
  if (font == kNullObject) return;
  const KeepCleanDocumentClean clean(font);
  FontUnitsScope units(font);
  const Stems computed = StandardStems(font);
  const Stems user = UserStems(font);
  for (int direction = 0; direction < 2; ++direction) {
    const int first = 2 * direction;
    // A calculation that found no stem in this direction leaves the user's widths: sending
    // a width of 0 would tell the rasteriser of stems that do not exist.
    const Stems& source = computed[first] != 0 ? computed : user;
    if (&source == &user && !HasUserStems(font, direction)) continue;
    // One width found: it stands for both, as the sender does with a single width.
    const int32_t second = source[first + 1] != 0 ? source[first + 1] : source[first];
    StoreStemPair(font, direction, source[first], second);
  }
}

void HintingOptionsUpdateZones(ObjRef font) {
  PrepareBlueZones(font);
}

void InstallHintingOptionSteps() {
  bridge::SetHintingOptionSteps({&HintingOptionsUpdateStems, &HintingOptionsUpdateZones});
}

}  // namespace app::outline
