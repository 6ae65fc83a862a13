// The document receiver's glyph-level operations: characters, outlines, stems, guides,
// background outlines and components.
//
// A contour is stored as its start point followed by three points per segment (the previous
// point's outgoing control, the new point's incoming control, the new point), gathered as they
// come and stored into the contour's path when it closes. Every outline received is reversed
// once at its end: contours reach the document in the opposite direction from the library's.
#include <algorithm>
#include <cstdio>

#include "bridge/document_receiver.h"
#include "bridge/library_open.h"
#include "bridge/receiver_state.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace bridge {
namespace {

constexpr uint16_t kTagGuides = 32;

ObjRef BackgroundFontOf(ObjRef font) {
  const ObjRef document = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  return document != kNullObject && TagKnown(document, kTagBackground) ? TagObject(document, kTagBackground)
                                                                       : kNullObject;
}

ObjRef BackgroundCharacterOf(ObjRef font, ObjRef character) {
  const ObjRef background = BackgroundFontOf(font);
  if (background == kNullObject) return kNullObject;
  return static_cast<ObjRef>(Send(background, kMsgBGGetChar, TagLong(character, kTagCharNum), font));
}

// The name of a glyph that came without one: "uniXXXX" or "uXXXXX" from its first Unicode value.
std::string NameFromUnicode(uint32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, u <= 0xFFFF ? "uni%.4lX" : "u%.5lX", static_cast<unsigned long>(u));
  return buffer;
}

// Adds a guideline at `at` to the guides character of the font's document, when the
// guideline layer is present.
void AddGuide(ObjRef font, Fixed at, bool horizontal) {
  const ObjRef document = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  const ObjRef guides = document != kNullObject && TagKnown(document, kTagGuides) ? TagObject(document, kTagGuides)
                                                                                 : kNullObject;
  const ObjRef lines = guides != kNullObject && TagKnown(guides, kTagGuidelines) ? TagObject(guides, kTagGuidelines)
                                                                                 : kNullObject;
  if (lines == kNullObject || !RespondsTo(lines, kMsgGLAdd)) return;
  Send(lines, kMsgGLAdd, at, horizontal ? 1 : 0);
  if (!horizontal) PutObject(guides, kTagFont, 0, font);
}

// Whether a list of the set whose widths join the clusters holds a hint.
bool HoldsClusteredHints(ObjRef set) {
  const int32_t lists = std::min(ArrayGetCount(set), kHintTypeCount);
  for (int32_t type = 0; type < lists; ++type) {
    const ObjRef list = OidArrayGet(set, static_cast<uint16_t>(type));
    if (list != kNullObject && ArrayGetCount(list) > 0) return true;
  }
  return false;
}

// The widths of the set's hints join the font's width clusters. A set without hints adds
// none: walking its lists would only give the set a place for each of them, which one
// sizing does (most glyphs of a large font come without hints).
void AddWidthsToClusters(ObjRef font, ObjRef set) {
  if (HoldsClusteredHints(set)) {
    CopyHintSetsAll(font, set);
  } else if (ArrayGetCount(set) < kHintTypeCount) {
    GetHintOfType(set, kHintTypeCount - 1, 1);
  }
}

}  // namespace

void ZT2QlmTransfer::_Impl::CloseContour() {
  if (!contourOpen) return;
  contourOpen = false;
  // A contour with no path to join is dropped.
  if (pathList == kNullObject) return;
  if (contourClosed && (lastX != firstX || lastY != firstY)) contourPoints.Lineto(Length(firstX), Length(firstY));
  // The path is made with room for every point: one block, not an empty one grown.
  const ObjRef closing = ObjectNewSetCap(kClassCubicPath, contourPoints.Count());
  PathSetClosed(closing, contourClosed ? 1 : 0);
  contourPoints.StoreInto(closing);
  MListInsLast(pathList, closing);
}

void ZT2QlmTransfer::_Impl::PutPendingStems() {
  if (horizontalStems != kNullObject && !pendingHorizontalStems.empty())
    AppendHints(horizontalStems, pendingHorizontalStems.data(), static_cast<int32_t>(pendingHorizontalStems.size()));
  if (verticalStems != kNullObject && !pendingVerticalStems.empty())
    AppendHints(verticalStems, pendingVerticalStems.data(), static_cast<int32_t>(pendingVerticalStems.size()));
  pendingHorizontalStems.clear();
  pendingVerticalStems.clear();
}

void ZT2QlmTransfer::BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance,
                                int32_t verticalTop, int32_t verticalBottom, bool) {
  _Impl& r = *impl_;
  r.PutPendingStems();
  r.character = kNullObject;
  const ObjRef font = r.font;
  if (font == kNullObject) return;
  const int32_t n = r.glyphNumber;
  const bool hasUnicode = unicodes != nullptr && count >= 1;

  ReceivedFontPartsOf(font, &r.receivedFont);
  const ObjRef encoding = r.receivedFont.encoding;
  std::string glyphName = name != nullptr ? name : "";
  if (glyphName.empty() && hasUnicode) glyphName = NameFromUnicode(unicodes[0]);
  ObjRef encoded = kNullObject;  // the name put at the glyph's number
  if (!glyphName.empty()) {
    const ObjRef atom = MakeName(glyphName);
    EncodingVectorPut(encoding, n, atom);
    // A dense vector (the font's, made in NewFont) holds what is put at a code up to 0xFFFF.
    if (!IsKindOf(encoding, kClassLODict) && IsKindOf(encoding, kClassOidArray) && n <= 0xFFFF) encoded = atom;
    Release(atom);
    r.encodingNames.Forget();
  }

  // A character made earlier by a component that named this glyph is filled now. One made
  // just now already holds what a plain glyph is given: a style of zeros and no vertical
  // offsets; it is built holding the glyph's Unicode value, width and vertical offsets.
  const Fixed vertOrigin = verticalTop != 0 ? r.Length(verticalTop) - TagReal(font, kTagAscent) : 0;
  const Fixed vertWidth =
      vertOrigin + (verticalBottom != 0 ? -TagReal(font, kTagDescent) - r.Length(verticalBottom) : 0);
  ReceivedCharStart start;
  start.has_unicode = hasUnicode;
  start.unicode = hasUnicode ? static_cast<int32_t>(unicodes[0]) : -1;
  start.width = r.Length(advance);
  start.vert_origin = vertOrigin;
  start.vert_width = vertWidth;
  start.encoding_known = true;
  start.encoding = encoding;
  start.name = encoded;
  start.unicode_index = &r.receivedFont.unicode_index;
  if (r.receivedFont.unicode_codes) start.unicode_codes = &*r.receivedFont.unicode_codes;
  // Nothing puts to a character made here before EndGlyph marks it written: it is built so.
  start.written_next = true;
  bool created = false;
  bool started = false;
  ReceivedCharParts parts;
  const ObjRef character = FontGetReceivedChar(font, n, start, &created, &started, &parts, &r.receivedFont);
  if (!started) {
    if (hasUnicode) {
      PutLong(character, kTagUnicode, 0, start.unicode);
    } else if (TagKnown(character, kTagUnicode)) {
      RemoveTag(character, kTagUnicode);
    }
    if (const ObjRef style = created ? kNullObject : TagObject(character, kTagStyle)) {
      PutLong(style, kTagFlags, 0, 0);
      for (uint16_t tag : {kTagStrokeWidth, kTagFillGray, kTagLineGray}) PutReal(style, tag, 0, 0);
    }
    PutReal(character, kTagWidth, 0, start.width);
    if (!created || vertOrigin != 0) PutReal(character, kTagVertOrigin, 0, vertOrigin);
    if (!created || vertWidth != 0) PutReal(character, kTagVertWidth, 0, vertWidth);
  }

  r.hintSet = started ? parts.hints : TagObject(character, kTagHints);
  if (r.hintSet != kNullObject) {
    SetCharHintDefaults(r.hintSet, kDefaultHintOptions);
    SetCharHintFlags(r.hintSet, r.fileKind == 4 || r.fileKind == 10 ? 1 : 2);
  }
  r.horizontalStems = r.verticalStems = kNullObject;
  r.path = started ? parts.path : TagObject(character, kTagPath);
  r.pathList = r.path != kNullObject ? CompPathList(r.path) : kNullObject;
  r.characterPath = r.path;

  r.character = character;
  r.characterWritten = started && parts.written;
  r.backgroundCharacter = kNullObject;
  r.glyphNumber = n + 1;
  if (r.glyphNumber > r.announcedGlyphs) r.announcedGlyphs = r.glyphNumber;
  r.contourOpen = false;
}

void ZT2QlmTransfer::MoveTo(int32_t x, int32_t y, bool mark) {
  _Impl& r = *impl_;
  r.CloseContour();
  r.contourOpen = true;
  r.contourClosed = !mark;
  r.firstX = r.lastX = x;
  r.firstY = r.lastY = y;
  r.contourPoints.Clear();
  r.contourPoints.Moveto(r.Length(x), r.Length(y));
}

void ZT2QlmTransfer::LineTo(int32_t x, int32_t y) {
  _Impl& r = *impl_;
  if (!r.contourOpen) return;
  r.lastX = x;
  r.lastY = y;
  r.contourPoints.Lineto(r.Length(x), r.Length(y));
}

void ZT2QlmTransfer::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
  _Impl& r = *impl_;
  if (!r.contourOpen) return;
  r.lastX = x;
  r.lastY = y;
  r.contourPoints.Curveto(r.Length(x1), r.Length(y1), r.Length(x2), r.Length(y2), r.Length(x), r.Length(y));
}

void ZT2QlmTransfer::EndOutline() { impl_->CloseContour(); }

void ZT2QlmTransfer::EndGlyph() {
  _Impl& r = *impl_;
  r.PutPendingStems();
  r.CloseContour();
  if (r.character != kNullObject) {
    const bool background = r.heldBackgroundPath != kNullObject || r.backgroundCharacter != kNullObject;
    if (r.path != kNullObject) {
      CharCleanupAndReversePaths(r.path, background ? BackgroundFontOf(r.font) : r.font);
    }
    if (r.heldBackgroundPath != kNullObject) {
      if (const ObjRef target = BackgroundCharacterOf(r.font, r.character))
        PutObject(target, kTagPath, kTagHandOver, static_cast<ObjRef>(Send(r.heldBackgroundPath, kMsgClone)));
    }
    // The glyph's stem widths join the font's width clusters, as every other road that gives
    // a character hints adds them: a later edit of the hints takes the old widths out of the
    // clusters again, and finds them there.
    if (r.hintSet != kNullObject && r.font != kNullObject) AddWidthsToClusters(r.font, r.hintSet);
    if (!r.characterWritten) Send(r.character, kMsgPreWrite);
  }
  r.character = r.backgroundCharacter = kNullObject;
  r.characterWritten = false;
  r.path = r.pathList = r.characterPath = kNullObject;
  if (r.readerThread != nullptr) {
    if (r.readerThread->StopPressed()) throw ReadCancelled{};
    if (r.glyphNumber % r.progressStep == 0) r.readerThread->SetProgressValue(r.glyphNumber);
  }
}

void ZT2QlmTransfer::BeginBackground() {
  _Impl& r = *impl_;
  r.CloseContour();
  if (r.font == kNullObject) return;
  const ObjRef path = NewCompPath();
  if (r.character != kNullObject) {
    if (r.path != kNullObject) {
      CharCleanupAndReversePaths(r.path, r.font);
    }
    r.backgroundCharacter = BackgroundCharacterOf(r.font, r.character);
    if (r.backgroundCharacter == kNullObject) {
      SendFree(path);
      r.path = r.pathList = kNullObject;
      return;
    }
    PutObject(r.backgroundCharacter, kTagPath, 0, path);
  } else {
    ReleaseAndClear(&r.heldBackgroundPath);
    r.heldBackgroundPath = Retain(path);
  }
  r.path = path;
  r.pathList = CompPathList(path);
}

void ZT2QlmTransfer::AddHorizontalStem(int32_t position, int32_t width) {
  _Impl& r = *impl_;
  if (r.character == kNullObject || r.hintSet == kNullObject) return;
  if (r.horizontalStems == kNullObject)
    r.horizontalStems = GetHintOfType(r.hintSet, kHorizontalStemList, 0);
  if (r.horizontalStems == kNullObject) return;
  Hint hint;
  hint.flags = kHintMeasuresY;
  hint.v[0] = r.Length(position);
  hint.v[1] = r.Length(static_cast<double>(position) + width);
  r.pendingHorizontalStems.push_back(hint);
}

void ZT2QlmTransfer::AddVerticalStem(int32_t position, int32_t width) {
  _Impl& r = *impl_;
  if (r.character == kNullObject || r.hintSet == kNullObject) return;
  if (r.verticalStems == kNullObject)
    r.verticalStems = GetHintOfType(r.hintSet, kVerticalStemList, 0);
  if (r.verticalStems == kNullObject) return;
  Hint hint;
  hint.flags = kHintMeasuresX;
  hint.v[0] = r.Length(position);
  hint.v[1] = r.Length(static_cast<double>(position) + width);
  r.pendingVerticalStems.push_back(hint);
}

void ZT2QlmTransfer::AnnounceGlyphIndex(int32_t index) {
  if (index > impl_->glyphNumber) impl_->glyphNumber = index;
}

void ZT2QlmTransfer::AddHorizontalGuide(int32_t y) {
  if (impl_->font != kNullObject) AddGuide(impl_->font, impl_->Length(-static_cast<double>(y)), true);
}

void ZT2QlmTransfer::AddVerticalGuide(int32_t x) {
  if (impl_->font != kNullObject) AddGuide(impl_->font, impl_->Length(x), false);
}

void ZT2QlmTransfer::SetBackgroundImage(const fontlib::TRANSFER_IMAGE& image, int32_t left, int32_t bottom,
                                        int32_t right, int32_t top) {
  _Impl& r = *impl_;
  if (r.character == kNullObject) return;
  AppendBackgroundImage(BackgroundCharacterOf(r.font, r.character), image, left, bottom, right, top,
                        125.0 / r.unitsPerEm);
}

void ZT2QlmTransfer::AddComponent(int32_t glyph, int32_t dx, int32_t dy, double xScale, double yScale) {
  _Impl& r = *impl_;
  if (r.character == kNullObject || glyph < 0) return;
  // A component of a glyph still to come makes its character now; BeginGlyph fills it later.
  FontGetCharReceiving(r.font, glyph, &r.receivedFont);
  XformRecord scale{};
  XformRecord placement{};
  XformSetScale(scale, DoubleToFixed(xScale), DoubleToFixed(yScale));
  XformSetTranslate(placement, r.Length(dx), r.Length(dy));
  XformConcat(scale, placement);
  // The character's outline is the one it was begun with: nothing received since replaces it.
  if (r.characterPath == kNullObject) return;
  MListInsLast(CompPathList(r.characterPath), NewCharComp(r.font, placement, glyph));
  if (r.composedCharacters.empty() || r.composedCharacters.back() != r.character)
    r.composedCharacters.push_back(r.character);
}

}  // namespace bridge
