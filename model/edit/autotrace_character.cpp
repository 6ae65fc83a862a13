/*
 * Finds the bitmaps behind a character, traces them one after another and adds the contours
 * straight to the character's outline. Only after the last bitmap are handles aligned, paths
 * cleaned up, the outline put back and the change announced, so these steps run once for the whole
 * trace.
 */
#include "model/edit/autotrace_character.h"

#include "model/bitmaps/bitmap_object.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/edit/whole_path_commands.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

// Follows font, document and background dictionary, testing each link before the next. The
// background is keyed by character number, so both characters share the number.
ObjRef BackgroundBits(ObjRef character) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject || !TagKnown(font, kTagDocument)) return kNullObject;
  const ObjRef document = TagObject(font, kTagDocument);
  if (document == kNullObject || !TagKnown(document, kTagBackground)) return kNullObject;
  const ObjRef background = TagObject(document, kTagBackground);
  if (background == kNullObject) return kNullObject;
  const auto backChar = static_cast<ObjRef>(Send(background, kMsgLODictGet, TagLong(character, kTagCharNum)));
  if (backChar == kNullObject || !TagKnown(backChar, kTagBits)) return kNullObject;
  return TagObject(backChar, kTagBits);
}

namespace {

void DeleteContours(ObjRef outline) {
  const ObjRef list = CompPathList(outline);
  // Runs backwards because a deletion shifts the items after it. Components stay; only contours
  // go.
  for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
    const ObjRef item = MListAt(list, i);
    if (item != kNullObject && !IsKindOf(item, kClassCharCompPath)) MListDelIndex(list, i);
  }
}

}  // namespace

bool AutotraceCharacter(ObjRef character, const AutotraceRequest& request) {
  const ObjRef bits = BackgroundBits(character);
  if (bits == kNullObject) return false;
  const ObjRef font = CharFont(character);
  const Fixed em = TagReal(font, kTagEm), userEm = TagReal(font, kTagUserEm);
  const bitmaps::TraceRatio ratio{FixedRound(userEm), FixedRound(em)};
  XformRecord scale{};
  // Brings user units to the font's em: with an em of 1000 and a user em of 2000 the factor is
  // 0.5.
  XformSetScale(scale, FixedDivide(em, userEm), FixedDivide(em, userEm));
  const ObjRef outline = CharOutline(character);
  // Reached only when a bitmap list was found, so a character without a background keeps its
  // contours.
  if (request.replace) DeleteContours(outline);
  bool added = false;
  bitmaps::TraceContext context;
  const int32_t number = TagLong(character, kTagCharNum);
  for (int32_t i = 0; i < MListSize(bits); ++i) {
    const ObjRef bitmap = MListAt(bits, i);
    // Fetched for each bitmap because the scaling and the options below alter the record in place;
    // a reused one would be scaled twice.
    std::optional<CurveFitParams> params = request.builtInRecord ? request.builtInRecord() : std::nullopt;
    if (!params) {
      // Tracing without the record would silently give nothing: the missing record is named.
      FailWithExplanation(kErrFitRecordMissing, 0, "The built-in fitting record (\"CFit\" 1001) is missing.");
      return added;
    }
    ScaleFitParams(*params, ratio.u, ratio.e);
    ApplyAutotraceOptions(*params, request.options);
    XformRecord t = bitmaps::BitmapTransform(bitmap);
    XformConcat(scale, t);
    const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bitmap);
    // The trace stands left of the "||" so that it runs for every bitmap; with "added" first, the
    // bitmaps after the first success would be skipped.
    added = bitmaps::TraceBitmapContours(context, pixels, *params, ratio, t, number, request.cancel,
                                         [&](ObjRef path) { CharAddPath(outline, path); }) ||
            added;
  }
  if (!added) return false;
  const ObjRef list = CompPathList(outline);
  // Goes over the whole outline, so cubic contours that were there before the trace are aligned as
  // well.
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef item = MListAt(list, i);
    if (item != kNullObject && IsKindOf(item, kClassCubicPath)) bitmaps::AlignSmoothHandles(item);
  }
  CharCleanupPaths(outline, font);
  PutObject(character, kTagPath, 0, outline);
  // Sent after the put, so that whoever handles it finds the finished outline.
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  return true;
}
