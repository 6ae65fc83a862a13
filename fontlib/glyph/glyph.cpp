// The glyph record's names, Unicode values, part tests and small accessors.
#include "fontlib/glyph/glyph.h"

#include <cstdlib>
#include <cstring>

#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/glyph/unicode_classes.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

// ---- name and texts ----

void GLYPH::SetName(const char* text, int mark) {
  if (text == nullptr) {
    if (name != inlineName) FreeAndNull(&name);
    name = nullptr;
  } else {
    // The old heap name is released only at the end, because text may point into it.
    char* old = name != inlineName ? name : nullptr;
    size_t length = std::strlen(text);
    // Fifteen characters and the closing zero fill the 16-byte inline buffer; a name of 16
    // characters goes to the heap. Code that frees the name must therefore first compare it with
    // inlineName.
    if (length <= kMaxInlineName) {
      char copy[16];
      std::memcpy(copy, text, length + 1);  // text may be the inline name itself
      std::memcpy(inlineName, copy, length + 1);
      name = inlineName;
    } else {
      name = DupTrimmedString(text);
    }
    if (old != nullptr) std::free(old);
  }
  if (mark) identityChanged = 1;
}

void GLYPH::SetNote(const char* text) { SetString(&note, text); }

namespace {

bool EndsWithNoCase(const char* text, size_t length, const char* suffix) {
  size_t n = std::strlen(suffix);
  // The length test comes first, since a text shorter than the suffix would put the start of the
  // comparison before the text.
  return length >= n && NamesEqualNoCase(text + length - n, suffix, 1);
}

}  // namespace

int GLYPH::IsSmallCap() const {
  if (name == nullptr) return 0;
  size_t length = std::strlen(name);
  // The length must exceed the suffix, so a glyph named just "small" or ".smcp" does not count,
  // while "a.smcp" does.
  if ((EndsWithNoCase(name, length, "small") || EndsWithNoCase(name, length, ".smcp")) && length > 5) {
    return 1;
  }
  return EndsWithNoCase(name, length, ".sc") && length > 3;
}

// ---- Unicode values ----

int32_t GLYPH::GetUnicodeCount() const {
  if (codeList != nullptr) return code;
  return code != 0 ? 1 : 0;
}

uint32_t GLYPH::GetUnicode(int32_t i) const {
  // An index outside the list gives kNoUnicode. Without a list the index is not looked at, and any
  // i gives the single code.
  if (codeList != nullptr) return i >= 0 && i < code ? codeList[i] : kNoUnicode;
  return code != 0 ? static_cast<uint32_t>(code) : kNoUnicode;
}

int32_t GLYPH::FindUnicode(uint32_t value) const {
  if (codeList != nullptr) {
    for (int32_t i = 0; i < code; ++i) {
      if (codeList[i] == value) return i;
    }
    return -1;
  }
  // A code of 0 means none here, so looking for 0 without a list fails, which lets AddUnicode go
  // on to make a list for it.
  return code != 0 && static_cast<uint32_t>(code) == value ? 0 : -1;
}

int GLYPH::AddUnicode(uint32_t value) {
  // Refuses a value the glyph already has, so adding the same code twice leaves one entry and does
  // not mark the identity as changed.
  if (value == 0xFFFFFFFFu || FindUnicode(value) >= 0) return 0;
  if (codeList != nullptr) {
    if (code >= kMaxUnicodes) return 0;
    codeList[code++] = value;
  } else if (value != 0 && code == 0) {
    code = static_cast<int32_t>(value);
  } else {
    // A list is given all 64 slots at once: later additions append without reallocating, and
    // CopyUnicodes copies the full 64. Adding 0x61 to a glyph with the single code 0x41 gives the
    // list 0x41, 0x61 and turns code from the value 0x41 into the count 2.
    auto* list = static_cast<uint32_t*>(std::calloc(kMaxUnicodes, sizeof(uint32_t)));
    if (list == nullptr) return 0;
    int32_t n = 0;
    if (code != 0) list[n++] = static_cast<uint32_t>(code);
    list[n++] = value;
    codeList = list;
    code = n;
  }
  identityChanged = 1;
  return 1;
}

int GLYPH::SetUnicode(uint32_t value, int32_t i) {
  if (value == 0xFFFFFFFFu) return 0;
  if (codeList != nullptr) {
    if (i < 0 || i >= code) return 0;
    codeList[i] = value;
  } else {
    // Without a list the index is ignored, and setting 0 leaves the glyph with no code.
    code = static_cast<int32_t>(value);
  }
  identityChanged = 1;
  return 1;
}

int GLYPH::RemoveUnicode(int32_t i) {
  if (codeList == nullptr) {
    if (code == 0) return 0;
    code = 0;
  } else if (code == 2 && codeList[0] != 0 && codeList[1] != 0) {
    // Of two nonzero codes the one left returns to the single form: removing index 0 from 0x41,
    // 0x61 leaves code = 0x61 and no list. A pair that contains 0 keeps its list, as the single
    // form would read 0 as none.
    uint32_t kept = codeList[i == 0 ? 1 : 0];
    std::free(codeList);
    codeList = nullptr;
    code = static_cast<int32_t>(kept);
  } else {
    if (i < 0 || i >= code) return 0;
    // Closes the gap and keeps the order of the remaining codes. The list stays allocated even
    // when its count falls to 0.
    std::memmove(codeList + i, codeList + i + 1, sizeof(uint32_t) * static_cast<size_t>(code - i - 1));
    --code;
  }
  identityChanged = 1;
  return 1;
}

void GLYPH::ClearUnicodes() {
  std::free(codeList);
  codeList = nullptr;
  code = 0;
  identityChanged = 1;
}

// Replaces the codes and their form, list or single, but leaves identityChanged to the caller.
void GLYPH::CopyUnicodes(const GLYPH* source) {
  if (source == nullptr || source == this) return;
  if (source->codeList != nullptr) {
    // A list already present is reused, which relies on every list having kMaxUnicodes slots.
    if (codeList == nullptr) {
      codeList = static_cast<uint32_t*>(std::malloc(kMaxUnicodes * sizeof(uint32_t)));
      if (codeList == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
    }
    std::memcpy(codeList, source->codeList, kMaxUnicodes * sizeof(uint32_t));
  } else {
    std::free(codeList);
    codeList = nullptr;
  }
  code = source->code;
}

namespace {

// Whether one of the glyph's codes (as a 16-bit character) passes the test.
template <typename Test>
bool AnyCode(const GLYPH& glyph, Test test) {
  for (int32_t i = 0; i < glyph.GetUnicodeCount(); ++i) {
    uint32_t value = glyph.GetUnicode(i);
    if (value == 0xFFFFFFFFu) continue;
    if (test(static_cast<uint16_t>(value))) return true;
  }
  return false;
}

}  // namespace

int GLYPH::HasDigitCode() const { return AnyCode(*this, IsDecimalDigit16); }
int GLYPH::HasUppercaseCode() const { return AnyCode(*this, IsUppercase16); }

int GLYPH::IsLowercase() const {
  if (GetUnicodeCount() == 0) return 0;
  if (AnyCode(*this, IsLowercase16)) return 1;
  // Codes that are neither lowercase nor uppercase also count as lowercase, so the answer is 0
  // only without codes, or with an uppercase code and no lowercase one.
  return !AnyCode(*this, IsUppercase16);
}

// ---- metrics, state and small accessors ----

void GLYPH::GetAdvance(SHORTPOINT* out, int32_t master, const MM_WEIGHTS* weights) const {
  // A master beyond the glyph's own falls back to the first. A negative master asks for the blend,
  // or for the first master when no weights are given.
  if (master >= 0) {
    *out = advances[master < masters ? master : 0];
  } else if (weights != nullptr) {
    *out = weights->BlendShortPoint(advances, masters);
  } else {
    *out = advances[0];
  }
}

int GLYPH::AdvanceDifferences(const GLYPH* other, uint32_t* values) const {
  if (other == nullptr || values == nullptr || other->masters != masters) return 0;
  int any = 0;
  for (int32_t m = 0; m < masters; ++m) {
    // The entry of a master with equal advances is not written, so a caller that reads all of
    // values must fill it beforehand.
    if (advances[m].IsEqual(other->advances[m])) continue;
    values[m] = PackShortPoint(advances[m].Difference(other->advances[m]));
    any = 1;
  }
  return any;
}

void GLYPH::SetModified(int32_t value) {
  int32_t previous = modified;
  modified = value;
  // Called after the new value is stored and only when it differs, so a callback that sets the
  // same value again does not recurse.
  if (changeCallback != nullptr && value != previous) changeCallback(this);
}

void GLYPH::UpdateSmoothFlags(const int32_t* master) { ComputeSmoothFlags(master ? *master : 0); }

void GLYPH::ClearTrueTypeInstructions() {
  // Nothing is freed while maskFlag is set, so a caller cannot count on the instructions being
  // gone after the call.
  if (maskFlag) return;
  FreeBlock(&ttInstructions);
  ttInstructionCount = 0;
}

void GLYPH::ClearTrueTypeGlyph() {
  if (maskFlag) return;
  delete ttGlyph;
  ttGlyph = nullptr;
}

void GLYPH::ClearDataBlock() {
  FreeBlock(&cachedBlock);
  cachedBlockSize = 0;
  cachedBox.SetEmpty();
}

void GLYPH::SetTriples(const std::vector<int32_t>& triples) {
  FreeBlock(&blockB);
  blockBSize = 0;
  // One or two values left over after the last full triple are dropped: 7 values give 2 triples.
  size_t count = triples.size() / 3;
  if (count == 0) return;
  ByteBuffer buffer;
  buffer.Allocate(2048);
  buffer.SetGrowing(true);
  buffer.PutNumber(static_cast<int32_t>(count));
  for (size_t i = 0; i < count * 3; ++i) buffer.PutNumber(triples[i]);
  // The previous block is already freed, so an overrun leaves the glyph without triples, not with
  // the old ones.
  if (buffer.IsOverrun()) return;
  blockB = DupBlock(buffer.Start(), buffer.GetSize());
  // The size follows the outcome of the copy, so a null block keeps size 0.
  blockBSize = blockB != nullptr ? buffer.GetSize() : 0;
}

void GLYPH::GetTriples(std::vector<int32_t>* out) const {
  out->clear();
  if (blockB == nullptr) return;
  ByteBuffer buffer;
  buffer.Attach(blockB, blockBSize);
  const std::optional<int32_t> count = buffer.GetNumber();
  // Each number takes at least one byte and the block's end answers none, which stops the
  // loop: a count beyond the block's bytes costs no more work than the bytes.
  for (int32_t i = 0; count && i < *count; ++i) {
    // The three declarations are evaluated from left to right, which matches the stored order. As
    // arguments of one function call their order would not be fixed.
    const std::optional<int32_t> a = buffer.GetNumber(), b = buffer.GetNumber(), c = buffer.GetNumber();
    // A triple cut short by the end of the block is dropped whole; the complete ones before it
    // stay.
    if (!a || !b || !c) break;
    out->insert(out->end(), {*a, *b, *c});
  }
}

// Makes old master order[i] the new master i in every per-master part. With order 2, 0, 1, advance
// widths 500, 600, 700 become 700, 500, 600. The order must name each master once, or values are
// lost. A new per-master field of the glyph has to be permuted here too.
void GLYPH::ReorderMasters(const int32_t* order) {
  // The cached block is dropped, since it is not permuted with the rest.
  ClearDataBlock();
  PermuteMasters(order);
  if (mask != nullptr) mask->PermuteMasters(order);
  if (hints != nullptr) hints->ReorderMasters(order);
  if (guides != nullptr) guides->ReorderMasters(order);
  SHORTPOINT oldOffsets[16];
  // The old values are copied first, because writing in place would overwrite entries that later
  // masters still read.
  std::memcpy(oldOffsets, maskOffsets, sizeof oldOffsets);
  for (int32_t i = 0; i < masters; ++i) maskOffsets[i] = oldOffsets[order[i]];
  std::vector<SHORTPOINT> oldAdvances(advances, advances + masters);
  std::vector<int16_t> oldBottoms(bottoms, bottoms + masters);
  for (int32_t i = 0; i < masters; ++i) {
    advances[i] = oldAdvances[static_cast<size_t>(order[i])];
    bottoms[i] = oldBottoms[static_cast<size_t>(order[i])];
  }
  if (components != nullptr) {
    for (int32_t i = 0; i < components->count; ++i) components->data[i].ReorderMasters(order, masters);
  }
  for (KERNVALUES* values : {firstValues, secondValues}) {
    if (values == nullptr) continue;
    std::vector<int16_t> old(static_cast<size_t>(masters));
    for (int32_t p = 0; p < values->count; ++p) {
      // Each pair owns a row of itemsPerEntry values, of which the first `masters` are permuted.
      int16_t* entry = values->data + static_cast<size_t>(p) * values->itemsPerEntry;
      old.assign(entry, entry + masters);
      for (int32_t i = 0; i < masters; ++i) entry[i] = old[static_cast<size_t>(order[i])];
    }
  }
  if (layout != nullptr) layout->ReorderMasters(order, masters);
}

namespace {

bool HasNodes(const CONTOUR* contour) { return contour != nullptr && contour->nodeCount > 0; }
bool HasEntries(const HintLinks* links) { return links != nullptr && links->count > 0; }

}  // namespace

int GLYPH::HasParts(uint32_t bits) const {
  bool hasComponents = components != nullptr && components->count > 0;
  // This bit settles the answer alone, and other bits passed with it are not looked at. Components
  // are enough; otherwise nodes are needed, sought in the mask while maskFlag is set.
  if (bits & kPartDrawable) {
    if (hasComponents) return 1;
    return maskFlag ? HasNodes(mask) : nodeCount > 0;
  }
  if ((bits & kPartOutline) && nodeCount > 0) return 1;
  if ((bits & kPartBitmap) && !bitmap.IsEmpty()) return 1;
  if ((bits & kPartComponents) && hasComponents) return 1;
  // Ends the test as well, so the hint, guide and TrueType bits below have no effect in a call
  // that includes the mask bit.
  if (bits & kPartMask) return HasNodes(mask);
  if (hints != nullptr) {
    if ((bits & kPartHorizontalStems) && hints->horizontal->count > 0) return 1;
    if ((bits & kPartVerticalStems) && hints->vertical->count > 0) return 1;
    if ((bits & kPartHorizontalLinks) && HasEntries(hints->horizontalLinks)) return 1;
    if ((bits & kPartVerticalLinks) && HasEntries(hints->verticalLinks)) return 1;
  }
  if (guides != nullptr) {
    if ((bits & kPartHorizontalGuides) && guides->horizontal->count > 0) return 1;
    if ((bits & kPartVerticalGuides) && guides->vertical->count > 0) return 1;
  }
  if ((bits & kPartTrueTypeInstructions) && ttInstructions != nullptr && ttInstructionCount > 0) return 1;
  if ((bits & kPartTrueTypeGlyph) && ttGlyph != nullptr) return 1;
  return 0;
}

// Tells whether the regions asked for hold anything under the view's flags. Horizontal hints and
// guides count for regions 1 and 2, vertical ones for 4 and 8, carets for 4 alone. With regions =
// 8, for instance, only the last block can answer 1.
int GLYPH::HasViewContent(const VIEW_CONTEXT& view, const HINTS2* secondGuides, uint16_t regions) const {
  const uint32_t f = view.flags;
  // Both the second guides and their list for a direction may be absent, which counts as no
  // guides.
  auto secondHas = [secondGuides](int32_t direction) {
    return secondGuides != nullptr && secondGuides->Guides(direction) != nullptr &&
           secondGuides->Guides(direction)->count > 0;
  };
  if ((regions & 5) && maskFlag) return 1;
  if ((regions & 1) && (f & kViewSideContent)) return 1;
  // An empty note counts as no note.
  if ((regions & 2) && ((note != nullptr && note[0] != 0) || label != 0)) return 1;
  if (regions & 3) {
    if (f & kViewSideContent2) return 1;
    if ((f & kViewHints) && HasParts(kPartHorizontalStems | kPartHorizontalLinks)) return 1;
    if ((f & kViewGuides) && (HasParts(kPartHorizontalGuides) || secondHas(kHorizontal))) return 1;
  }
  if ((regions & 4) && (f & kViewLayout) && layout != nullptr && layout->carets.count > 0) return 1;
  if (regions & 12) {
    if ((f & kViewHints) && HasParts(kPartVerticalStems | kPartVerticalLinks)) return 1;
    if ((f & kViewGuides) && (HasParts(kPartVerticalGuides) || secondHas(kVertical))) return 1;
  }
  return 0;
}

int32_t GLYPH::FindStrike(int16_t size) const {
  for (int32_t i = 0; i < strikes.count; ++i) {
    if (strikes.data[i].size == size) return i;
  }
  return -1;
}

void GLYPH::FreeStrikes() {
  // Each strike is freed while the array still reaches it, before Clear drops the entries.
  for (int32_t i = 0; i < strikes.count; ++i) strikes.data[i].Free();
  strikes.Clear();
}

// Counts the move nodes up to and including n, as each one starts a contour. With moves at nodes 0
// and 4, node 5 has two behind it and lies in contour 1. The walk starts at node 0 each time, so
// the cost grows with n.
int32_t GLYPH::ContourOfNode(int32_t n) const {
  if (n < 0 || n >= nodeCount) return -1;
  if (n == 0) return 0;
  int32_t moves = 0;
  for (int32_t i = 0; i <= n; ++i) {
    if (GetNode(i)->GetType() == kNodeMove) ++moves;
  }
  return moves - 1;
}

int32_t GLYPH::FirstNodeOfContour(int32_t c) const {
  // Contour 0 is answered without looking at the nodes, so an outline without nodes gives 0 as
  // well. With moves at 0 and 4, contour 1 gives 4, and contour 2 gives -1.
  if (c == 0) return 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < nodeCount; ++i) {
    if (GetNode(i)->GetType() != kNodeMove) continue;
    if (seen == c) return i;
    ++seen;
  }
  return -1;
}

// ---- helpers ----

void GLYPH::ResetHighlight() {
  highlightNode = -1;
  highlightPart = 0;
  markerKind = 0;
  // An index of -1 means no marker: HighlightsNode then answers 0 and HighlightsNoOther 1,
  // whatever the kind.
  markerIndex = -1;
}

int GLYPH::HighlightsNode() const {
  return markerIndex >= 0 && (markerKind == 1 || markerKind == 17 || markerKind == 18);
}

int GLYPH::HighlightsNoOther() const {
  // Kinds 17 and 18 answer 1 both here and in HighlightsNode, while kind 1 answers 1 there and 0
  // here.
  if (markerIndex >= 0 && markerKind != 0 && markerKind != 17 && markerKind != 18) return 0;
  return 1;
}

void GLYPH::FreeMask() {
  delete mask;
  // Set to null because HasParts and ReorderMasters take a non-null pointer for a live mask.
  mask = nullptr;
}

void GLYPH::FreeInstanceOutline() {
  delete instanceOutline;
  instanceOutline = nullptr;
}

int GLYPH::ClearBitmap() {
  // The result tells the caller whether there was a bitmap to remove; without one the box is left
  // untouched.
  if (bitmap.IsEmpty()) return 0;
  bitmap.Free();
  bitmapBox.SetEmpty();
  return 1;
}

// Compares master by master, and an overlap in a single master is enough. With n = 0 the answer is
// 0.
int GLYPH::StemOverlapsAny(const STEM* stem, const STEM* stems, int32_t n) const {
  for (int32_t m = 0; m < masters; ++m) {
    const STEM& s = stem[m];
    for (int32_t i = 0; i < n; ++i) {
      // Rows are 16 stems wide however many masters the glyph has: stem 2 in master 1 is entry 33.
      // A table collected with a narrower row width cannot be passed here.
      const STEM& o = stems[static_cast<size_t>(i) * 16 + m];
      if (RangesOverlap(s.position, s.position + s.width, o.position, o.position + o.width)) return 1;
    }
  }
  return 0;
}

}  // namespace fontlib
