// Copying chosen parts from another glyph, exchanging the outline with the mask outline, and
// the glyph's state bits for hints and mask.
#include <cstring>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

// Left and right side bearings of master i, from the box or, with `level`, from the extent
// of the outline at that height where one is found.
void SideBearings(const GLYPH& g, int32_t i, const GLYPH_LIST* list, bool useLevel, int32_t level,
                  int32_t* left, int32_t* right) {
  BOX box;
  g.GetBounds(i, &box, list, 0.0, 0);
  *left = box.min.x;
  *right = g.advances[i].x - box.max.x;
  // The box gives the starting answer: with an advance of 600 and a box from 40 to 550 the
  // bearings are 40 and 50. They stand unless a level is asked for and GetBarExtent finds the
  // outline there.
  int32_t min = 0, max = 0;
  if (useLevel && g.GetBarExtent(i, level, &min, &max, list)) {
    *left = min;
    *right = g.advances[i].x - max;
  }
}

}  // namespace

// Each bit of `what` picks one part or modifies another, and the parts are copied in a fixed
// order: the outline and components come before the bearings are measured, and the plain metrics
// come last. A null source answers 0. A source with a different master count copies nothing and
// still answers 1.
int GLYPH::Merge(GLYPH* g, uint32_t what, int32_t a, const GLYPH_LIST* list, const GLYPH_LIST* otherList,
                 int32_t b, int32_t c) {
  if (g == nullptr) return 0;
  if (g->masters != masters) return 1;
  // While maskFlag is set, the glyph's own outline sits in the mask slot. Swapping it back first
  // makes the steps below write each part to its proper place; the matching swap at the end
  // restores the state the caller had.
  const bool swapped = maskFlag != 0;
  if (swapped) SwapMask(0);

  if (what & 0x0001) {
    if (what & 0x2000) {
      ClearTrueTypeGlyph();
    } else {
      RefreshAfterEdit();
    }
    CONTOUR::CopyFrom(g);
    if (g->components == nullptr) {
      delete components;
      components = nullptr;
    } else {
      if (components == nullptr) components = new GlyphComponents();
      components->CopyFrom(g->components);
    }
  }
  if (what & 0x0400) {
    if (g->mask == nullptr) {
      FreeMask();
    } else {
      if (mask == nullptr) mask = new CONTOUR(g->masters);
      mask->CopyFrom(g->mask);
      maskWeights = g->maskWeights;
      std::memcpy(maskOffsets, g->maskOffsets, sizeof maskOffsets);
    }
  }
  if (what & 0x0040) {
    if (g->guides == nullptr) {
      delete guides;
      guides = nullptr;
    } else {
      if (guides == nullptr) guides = new HINTS2(masters);
      guides->Assign(g->guides);
    }
  }
  if (what & 0x0080) {
    FreeBlock(&blockB);
    blockB = DupBlock(g->blockB, g->blockBSize);
    // The size follows the copy that was really made, so a null result from DupBlock leaves a size
    // of 0.
    blockBSize = blockB != nullptr ? g->blockBSize : 0;
  }
  if (what & 0x0200) {
    if (g->bitmap.IsEmpty()) {
      bitmap.Free();
    } else {
      g->bitmap.CopyTo(&bitmap);
    }
    bitmapBox = g->bitmapBox;
  }
  if (what & 0x0100) CopyStrikes(&g->strikes);
  if ((what & 0x0800) && a >= 0 && list == otherList) AddComponent(nullptr, a, list, nullptr, 0);
  if (what & 0x8000) label = g->label;
  if (what & 0x0006) {
    const bool useLevel = (what & 0x1000) != 0;
    for (int32_t i = 0; i < masters; ++i) {
      int32_t leftOther = 0, rightOther = 0, leftOwn = 0, rightOwn = 0;
      SideBearings(*g, i, otherList, useLevel, b, &leftOther, &rightOther);
      SideBearings(*this, i, list, useLevel, c, &leftOwn, &rightOwn);
      // Both glyphs are measured before anything moves. With a left bearing of 50 in the source
      // and 30 here, d is 20: the parts shift by 20 and an advance of 500 becomes 520, so the
      // right bearing is unchanged and rightOwn still holds for the next step.
      const int32_t d = leftOther - leftOwn;
      if ((what & 0x0002) && d != 0) {
        Shift(i, SHORTPOINT(d, 0), 0, nullptr, nullptr);
        advances[i].x = LowShort(advances[i].x + d);
      }
      if (what & 0x0004) advances[i].x = LowShort(advances[i].x + rightOther - rightOwn);
    }
  }
  // Runs after the bearing step, so the copied advances replace whatever that step worked out when
  // both are asked for.
  if (what & 0x0008) {
    std::memcpy(advances, g->advances, sizeof(SHORTPOINT) * masters);
    std::memcpy(bottoms, g->bottoms, sizeof(int16_t) * masters);
  }
  if (swapped) SwapMask(0);
  return 1;
}

// With flag 0 this is a toggle: outline and mask trade places and maskFlag records it. With flag 1
// the change is final, with the hints carried over and maskFlag left at 0.
void GLYPH::SwapMask(int flag) {
  if (flag == 1 && maskFlag) {
    if (hints != nullptr && HasParts(0x300)) {
      // The hints name nodes of the outline in the mask slot; carry them over to the one
      // in place.
      GLYPH scratch(masters);
      if (mask != nullptr) scratch.CONTOUR::CopyFrom(mask);
      scratch.hints = hints;
      hints->BeginOutlineEdit(&scratch);
      // The hints are only lent to the scratch glyph, so they are taken back before it goes out of
      // scope.
      scratch.hints = nullptr;
      hints->EndOutlineEdit(this);
    }
    maskFlag = 0;
    return;
  }
  CONTOUR kept(masters);
  kept.CopyFrom(this);
  const LIBRARY_OPTIONS* options = LibraryOptions();
  if (options != nullptr && options->maskOwnAdvances) {
    SHORTPOINT oldAdvances[16];
    std::memcpy(oldAdvances, advances, sizeof(SHORTPOINT) * masters);
    // An unset first offset means the mask has no advances yet: the current ones stay in use and
    // are also stored for the mask. Later swaps exchange the two sets.
    if (maskOffsets[0].x != kMaskOffsetUnset) std::memcpy(advances, maskOffsets, sizeof(SHORTPOINT) * masters);
    std::memcpy(maskOffsets, oldAdvances, sizeof(SHORTPOINT) * masters);
  }
  // Must come before the outline is replaced, and EndOutlineEdit after it, because the hints name
  // nodes of the outline.
  if (flag == 1 && hints != nullptr) hints->BeginOutlineEdit(this);
  // A mask with another master count is rebuilt from its master 0, so that it matches the glyph
  // before it becomes the outline.
  if (!maskFlag && mask != nullptr && mask->masters != masters) {
    CONTOUR spread(masters);
    spread.AssignMaster(mask, 0);
    mask->CopyFrom(&spread);
  }
  if (mask != nullptr) {
    CONTOUR::CopyFrom(mask);
    mask->CopyFrom(&kept);
  } else {
    CONTOUR::Clear();
    mask = new CONTOUR(masters);
    mask->CopyFrom(&kept);
  }
  if (flag == 0) maskFlag = maskFlag ? 0 : 1;
  // The highlight and marker refer to the outline that has just left, so they are reset.
  highlightNode = -1;
  highlightPart = 0;
  markerIndex = -1;
  markerKind = 0;
  if (flag == 1 && hints != nullptr) hints->EndOutlineEdit(this);
}

void GLYPH::ApplyMask(int flag) {
  // Without this test SwapMask would create a mask and leave the outline empty.
  if (mask != nullptr) SwapMask(flag);
}

GLYPH* GLYPH::UpdateHintFlags() {
  flags &= ~(kGlyphStemConflict | kGlyphHasProgram);
  if (hints == nullptr) return this;
  // At most one of the two bits is set: a stem conflict hides the presence of a program.
  if (HasConflictingHints(this)) {
    flags |= kGlyphStemConflict;
  } else if (hints->program.count > 0) {
    flags |= kGlyphHasProgram;
  }
  return this;
}

GLYPH* GLYPH::UpdateMaskFlags() {
  flags &= ~(kGlyphMaskCompared | kGlyphMaskCompatible);
  const CONTOUR* own = maskFlag ? mask : this;
  const CONTOUR* other = maskFlag ? static_cast<const CONTOUR*>(this) : mask;
  // With either outline missing or empty both bits stay clear, which tells "not compared" apart
  // from "compared and incompatible".
  if (own == nullptr || other == nullptr || own->nodeCount == 0 || other->nodeCount == 0) return this;
  flags |= own->IsCompatible(other, 0) ? (kGlyphMaskCompared | kGlyphMaskCompatible) : kGlyphMaskCompared;
  return this;
}

}  // namespace fontlib
