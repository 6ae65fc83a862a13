// Construction, clearing and copying of a glyph.
#include <cstdlib>
#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/tt_glyph_record.h"

namespace fontlib {

namespace {

// Limits the count to 1 through 16, so 0 becomes 1 and 20 becomes 16, and the arrays sized from it
// have at least one entry.
int32_t ClampMasterCount(int32_t n) { return n < 1 ? 1 : (n > 16 ? 16 : n); }

// calloc gives zero-filled storage, so new masters start with zero metrics. The result is null on
// failure, which callers must test, and it has to be released with std::free.
template <typename T>
T* ZeroedArray(int32_t n) {
  return static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
}

// Makes `own` a copy of `source` (made when missing), or deletes it for no source.
template <typename T, typename Make>
void CopyOwned(T*& own, const T* source, Make make) {
  if (source == nullptr) {
    delete own;
    own = nullptr;
    return;
  }
  // An object that already exists is reused, so its address stays the same and make runs just for
  // a missing one.
  if (own == nullptr) own = make();
  own->Assign(source);
}

// Same ownership rule as CopyOwned, written out because KERNVALUES is filled through CopyFrom and
// not Assign. The masters argument matters just when a new object has to be made.
void CopyKernValues(KERNVALUES*& own, const KERNVALUES* source, int32_t masters) {
  if (source == nullptr) {
    delete own;
    own = nullptr;
    return;
  }
  if (own == nullptr) own = new KERNVALUES(masters, true);
  own->CopyFrom(source);
}

}  // namespace

// Copies the weights by value, so the two masks never share one MM_WEIGHTS. An empty source
// empties this one, and storage already held here is overwritten in place.
MASK_WEIGHTS& MASK_WEIGHTS::operator=(const MASK_WEIGHTS& other) {
  if (this == &other) return *this;
  if (other.value_ == nullptr) {
    value_.reset();
  } else if (value_ != nullptr) {
    *value_ = *other.value_;
  } else {
    value_ = std::make_unique<MM_WEIGHTS>(*other.value_);
  }
  return *this;
}

// Reading allocates nothing: without stored weights the caller gets one shared default. A
// reference taken in that state does not see weights that a later Edit creates.
const MM_WEIGHTS& MASK_WEIGHTS::Get() const {
  static const MM_WEIGHTS kDefault;
  return value_ != nullptr ? *value_ : kDefault;
}

MM_WEIGHTS& MASK_WEIGHTS::Edit() {
  if (value_ == nullptr) value_ = std::make_unique<MM_WEIGHTS>();
  return *value_;
}

void NAMED_POINT::Init() {
  for (POINT& p : positions) p = POINT();
  name = nullptr;
}

// The positions are copied as one block, but the name goes through SetString. The target must have
// been through Init or an earlier Assign, so that its name pointer holds a definite value.
void NAMED_POINT::Assign(const NAMED_POINT& source) {
  std::memcpy(positions, source.positions, sizeof positions);
  SetString(&name, source.name);
}

void NAMED_POINT::FreeName() { FreeAndNull(&name); }

GLYPH::GLYPH(int32_t masterCount) : CONTOUR(masterCount) {
  inlineName[0] = 0;
  advances = nullptr;
  bottoms = nullptr;
  Init(masterCount);
}

GLYPH::~GLYPH() {
  // Only the parts are freed: the empty glyph Clear would set up again is never read.
  FreeOwnedParts();
  FreeStrikes();
}

// Overwrites the pointers without freeing what they held, so it may run just on a new glyph or
// after FreeOwnedParts, as the constructor and Clear do.
void GLYPH::Init(int32_t masterCount) {
  masters = ClampMasterCount(masterCount);
  changeCallback = nullptr;
  name = note = extraText = nullptr;
  codeList = nullptr;
  hints = nullptr;
  guides = nullptr;
  components = nullptr;
  layout = nullptr;
  mask = nullptr;
  instanceOutline = nullptr;
  cachedBlock = nullptr;
  ttGlyph = nullptr;
  ttInstructions = nullptr;
  blockA = blockB = nullptr;
  reservedBlock = nullptr;
  firstValues = secondValues = nullptr;
  code = modified = 0;
  label = 0;
  userValue = 0;
  glyphClass = 0;
  cachedBlockSize = 0;
  ttInstructionCount = 0;
  blockASize = blockBSize = 0;
  maskFlag = 0;
  identityChanged = 1;
  autohintAllowed = 1;
  flags = kGlyphDefaultFlags;
  highlightNode = markerIndex = workF = workG = -1;
  highlightPart = 0;
  markerKind = markerSubIndex = 0;
  for (SHORTPOINT& o : maskOffsets) o = SHORTPOINT();
  maskOffsets[0].x = kMaskOffsetUnset;
  extraPoint = SHORTPOINT();
  cachedBox.SetEmpty();
  oneMasterAdvance = SHORTPOINT();
  oneMasterBottom = 0;
  // A single master uses the two members inside the glyph and needs no heap block. FreeOwnedParts
  // and FitAdvanceArrays depend on this choice to know what may be passed to std::free.
  if (masters == 1) {
    advances = &oneMasterAdvance;
    bottoms = &oneMasterBottom;
  } else {
    advances = ZeroedArray<SHORTPOINT>(masters);
    bottoms = ZeroedArray<int16_t>(masters);
    // If one allocation fails, the other is released too, and both pointers return to the members
    // before the error is raised. A later FreeOwnedParts then has no heap array to free.
    if (advances == nullptr || bottoms == nullptr) {
      std::free(advances);
      std::free(bottoms);
      advances = &oneMasterAdvance;
      bottoms = &oneMasterBottom;
      RaiseLibraryError(kArrayErrorNoMemory);
    }
  }
}

void GLYPH::FreeOwnedParts() {
  // Comparing addresses tells a heap array from the built-in member, which must not reach
  // std::free.
  if (advances != &oneMasterAdvance) std::free(advances);
  if (bottoms != &oneMasterBottom) std::free(bottoms);
  advances = &oneMasterAdvance;
  bottoms = &oneMasterBottom;
  FreeBlock(&blockA);
  FreeBlock(&blockB);
  FreeBlock(&reservedBlock);
  blockASize = blockBSize = 0;
  delete hints;
  delete guides;
  delete components;
  delete layout;
  hints = nullptr;
  guides = nullptr;
  components = nullptr;
  layout = nullptr;
  delete firstValues;
  delete secondValues;
  firstValues = secondValues = nullptr;
  firstPairs.Clear();
  secondPairs.Clear();
  FreeMask();
  FreeInstanceOutline();
  // The name may point into the glyph's own inlineName buffer, which is not a heap block.
  if (name != inlineName) FreeAndNull(&name);
  FreeAndNull(&note);
  FreeAndNull(&extraText);
  CONTOUR::Clear();
  // The names have to be released before the count drops to zero, because afterwards nothing leads
  // to them.
  for (int32_t i = 0; i < namedPoints.count; ++i) namedPoints.data[i].FreeName();
  namedPoints.count = 0;
  delete ttGlyph;
  ttGlyph = nullptr;
  FreeBlock(&ttInstructions);
  ttInstructionCount = 0;
  ClearDataBlock();
  std::free(codeList);
  codeList = nullptr;
}

// The order matters: Init nulls the pointers, so running it first would lose the blocks. The glyph
// ends with one master, whatever it had before.
void GLYPH::Clear() {
  FreeOwnedParts();
  Init(1);
}

// Moves the metrics between built-in and heap storage as the master count changes. Going from 1 to
// 4 gives zeroed arrays, while growing from 2 to 4 leaves the two added entries unset, so the
// caller must fill them. Values are not carried over between the two kinds of storage.
void GLYPH::FitAdvanceArrays(int32_t oldMasters, int32_t newMasters) {
  if (oldMasters > 1 && newMasters > 1) {
    // The result goes to a local first, because a failed realloc returns null while the old block
    // stays allocated and still belongs to the member.
    auto* a = static_cast<SHORTPOINT*>(std::realloc(advances, sizeof(SHORTPOINT) * newMasters));
    if (a == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
    advances = a;
    auto* b = static_cast<int16_t*>(std::realloc(bottoms, sizeof(int16_t) * newMasters));
    if (b == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
    bottoms = b;
  } else if (oldMasters > 1) {
    std::free(advances);
    std::free(bottoms);
    advances = &oneMasterAdvance;
    bottoms = &oneMasterBottom;
  } else if (newMasters > 1) {
    auto* a = ZeroedArray<SHORTPOINT>(newMasters);
    auto* b = ZeroedArray<int16_t>(newMasters);
    if (a == nullptr || b == nullptr) {
      std::free(a);
      std::free(b);
      RaiseLibraryError(kArrayErrorNoMemory);
    }
    advances = a;
    bottoms = b;
  }
}

// Makes this glyph a deep copy of the source, reusing objects it already owns where it can. A null
// source or the glyph itself changes nothing.
void GLYPH::Assign(const GLYPH* source) {
  if (source == nullptr || source == this) return;
  // A different master count makes the old per-master data useless. Clear also sets masters to 1,
  // so a 4-master glyph taking a 2-master source grows its arrays from 1 to 2.
  if (masters != source->masters) Clear();
  // Taken before the contour copy, since FitAdvanceArrays needs the count that the present arrays
  // were made for.
  int32_t before = masters;
  CONTOUR::CopyFrom(source);

  maskFlag = source->maskFlag;
  label = source->label;
  userValue = source->userValue;
  // The highlight is this glyph's own and is kept, unless its index lies beyond the nodes of the
  // new outline.
  if (highlightNode >= nodeCount) {
    highlightNode = -1;
    highlightPart = 0;
  }
  SetModified(source->modified);
  SetName(source->name, 0);
  SetNote(source->note);

  for (int32_t i = 0; i < namedPoints.count; ++i) namedPoints.data[i].FreeName();
  namedPoints.count = 0;
  namedPoints.Reserve(source->namedPoints.count);
  for (int32_t i = 0; i < source->namedPoints.count; ++i) {
    // Init gives the local entry a null name before SetString works on it. The copied name then
    // belongs to the list, which releases it through FreeName.
    NAMED_POINT point;
    point.Init();
    point.Assign(source->namedPoints.data[i]);
    namedPoints.Append(&point, 1);
  }
  SetString(&extraText, source->extraText);

  // Must come before the two memcpy calls, which write one entry for each master.
  FitAdvanceArrays(before, masters);
  std::memcpy(advances, source->advances, sizeof(SHORTPOINT) * masters);
  std::memcpy(bottoms, source->bottoms, sizeof(int16_t) * masters);

  int32_t n = masters;
  CopyOwned(hints, source->hints, [n] { return new HINTS(n); });

  ClearDataBlock();
  if (source->cachedBlock != nullptr && source->cachedBlockSize > 0) {
    cachedBlock = DupBlock(source->cachedBlock, static_cast<int32_t>(source->cachedBlockSize));
    // The size is set just when the duplicate exists, so it does not describe a block that could
    // not be allocated.
    if (cachedBlock != nullptr) cachedBlockSize = source->cachedBlockSize;
    cachedPoint = source->cachedPoint;
    cachedBox = source->cachedBox;
  }

  CopyOwned(guides, source->guides, [n] { return new HINTS2(n); });

  // The old layout is dropped first, so CopyOwned below builds a fresh object and does not assign
  // over the present one.
  delete layout;
  layout = nullptr;
  keyedClasses.CopyFrom(&source->keyedClasses);
  CopyOwned(layout, source->layout, [] { return new GLYPH_LAYOUT(); });
  glyphClass = source->glyphClass;

  extraPoint = source->extraPoint;

  if (source->components == nullptr) {
    delete components;
    components = nullptr;
  } else {
    if (components == nullptr) components = new GlyphComponents();
    components->CopyFrom(source->components);
  }

  firstPairs.CopyFrom(&source->firstPairs);
  secondPairs.CopyFrom(&source->secondPairs);
  CopyKernValues(firstValues, source->firstValues, masters);
  CopyKernValues(secondValues, source->secondValues, masters);

  if (source->bitmap.IsEmpty()) {
    bitmap.Free();
    bitmapBox.SetEmpty();
  } else {
    source->bitmap.CopyTo(&bitmap);
    bitmapBox = source->bitmapBox;
  }

  ClearTrueTypeData();
  if (source->ttGlyph != nullptr) {
    delete ttGlyph;
    ttGlyph = new TT_GLYPH_RECORD();
    ttGlyph->Assign(*source->ttGlyph);
  }
  if (source->ttInstructions != nullptr && source->ttInstructionCount > 0) {
    FreeBlock(&ttInstructions);
    ttInstructions = DupBlock(source->ttInstructions, source->ttInstructionCount);
    // Pointer and count are kept in agreement: a failed duplicate leaves a count of 0.
    ttInstructionCount = ttInstructions != nullptr ? source->ttInstructionCount : 0;
  }

  if (source->blockA != nullptr) {
    FreeBlock(&blockA);
    blockA = DupBlock(source->blockA, source->blockASize);
    blockASize = blockA != nullptr ? source->blockASize : 0;
  }
  FreeBlock(&blockB);
  blockB = DupBlock(source->blockB, source->blockBSize);
  blockBSize = blockB != nullptr ? source->blockBSize : 0;

  if (source->mask != nullptr) {
    if (mask != nullptr) {
      mask->CopyFrom(source->mask);
    } else {
      mask = new CONTOUR(source->mask);
    }
    // The weights and offsets belong to the mask, so they are taken over just when the source has
    // one.
    maskWeights = source->maskWeights;
    std::memcpy(maskOffsets, source->maskOffsets, sizeof maskOffsets);
  } else {
    FreeMask();
  }

  CopyStrikes(&source->strikes);

  flags = source->flags;
  CopyUnicodes(source);
  // Set after SetName and CopyUnicodes, so the source's values stand whatever those calls did to
  // them.
  identityChanged = source->identityChanged;
  autohintAllowed = source->autohintAllowed;
  // This block is not carried over from the source; the copy ends without one.
  FreeBlock(&reservedBlock);
}

// Takes over the x advances and the TrueType extra bytes, leaving the y advances alone. Glyphs
// with different master counts are left unchanged, as their entries would not correspond.
void GLYPH::CopyWidths(const GLYPH* source) {
  if (source == nullptr || source->masters != masters) return;
  for (int32_t m = 0; m < masters; ++m) advances[m].x = source->advances[m].x;
  // The old extra bytes go first, so they do not outlive the widths they came with when the source
  // has none.
  if (ttGlyph != nullptr) ttGlyph->SetExtraBytes(nullptr, 0);
  const TT_GLYPH_RECORD* from = source->ttGlyph;
  if (from != nullptr && from->extraBytes != nullptr && from->extraCount > 0) {
    if (ttGlyph == nullptr) ttGlyph = new TT_GLYPH_RECORD();
    ttGlyph->SetExtraBytes(from->extraBytes, from->extraCount);
  }
}

void GLYPH::CopyStrikes(const ITEMARRAY<BITMAP_STRIKE>* source) {
  // Without this test FreeStrikes would empty the very list that is about to be read.
  if (source == &strikes) return;
  FreeStrikes();
  if (source == nullptr) return;
  strikes.Reserve(source->count);
  for (int32_t i = 0; i < source->count; ++i) {
    const BITMAP_STRIKE& from = source->data[i];
    BITMAP_STRIKE copy;
    copy.Init();
    copy.size = from.size;
    copy.offset = from.offset;
    // The advance and the stored extra value travel with the strike: a copy that dropped
    // them would lose every strike's advance on the next glyph copy.
    copy.advance = from.advance;
    // Each strike gets an image of its own, an empty one if the source strike has none, so no
    // image is shared between glyphs.
    copy.image = new IMAGE();
    if (from.image != nullptr) from.image->CopyTo(copy.image);
    strikes.Append(&copy, 1);
  }
}

void GLYPH::ClearTrueTypeData() {
  ClearTrueTypeGlyph();
  ClearTrueTypeInstructions();
}

// Builds a separate outline for one master or a blend and drops the previous one, so pointers to
// the earlier outline become invalid.
void GLYPH::MakeInstanceOutline(int32_t master, const MM_WEIGHTS* weights) {
  FreeInstanceOutline();
  instanceOutline = new CONTOUR(*this, master, weights);
  instanceOutline->ClearSelection();
}

}  // namespace fontlib
