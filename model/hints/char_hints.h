// A character's hint set (`CharHint`, under its `hints` tag): up to four hint lists by hint
// type (0, 1 stems; 2, 3 serifs) with the hint options in force for the character, the
// derivation of fresh hints through the autohinter, and the bookkeeping that keeps the
// widths of each character's current hints in the font's width clusters 0 to 3.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Hint types: the index of each list in a set. The stem lists' hints carry kHintMeasuresX
// (vertical stems) or kHintMeasuresY (horizontal stems) among their flags.
inline constexpr int32_t kVerticalStemList = 0;    // both edges are x positions
inline constexpr int32_t kHorizontalStemList = 1;  // both edges are y positions
// Types 2 and 3 hold the four-edge hints (serifs), x positions and y positions; a set has this
// many lists.
inline constexpr int32_t kVerticalSerifList = 2;
inline constexpr int32_t kHorizontalSerifList = 3;
inline constexpr int32_t kHintTypeCount = 4;

// Bits of a hint set's flags.
inline constexpr uint16_t kHintSetDerived = 1;  // made by HintsFromCharacter
inline constexpr uint16_t kHintSetFixed = 2;    // CharUpdateHints leaves it alone

// Bits of the options of FontUpdateGlyphHints.
inline constexpr uint16_t kUpdateApplyOptions = 1;
inline constexpr uint16_t kUpdateMerge = 2;
inline constexpr uint16_t kUpdateAlignment = 4;

uint16_t GetCharHintFlags(ObjRef set);
void SetCharHintFlags(ObjRef set, uint16_t flags);
int32_t GetCharHintDefaults(ObjRef set);
void SetCharHintDefaults(ObjRef set, int32_t options);
// The list of the type; made (stem lists for 0 and 1, serif lists for 2 and 3) unless
// bit 0 of `no_create` is set. Null for a null set.
ObjRef GetHintOfType(ObjRef set, int32_t type, int32_t no_create);
ObjRef CharHintClone(ObjRef set);

int32_t CharGetHintDefaults(ObjRef character);
int32_t CharHintCount(ObjRef set, int32_t type);
void CharHintCopy(ObjRef source, ObjRef destination);
int32_t CharHintCountSelected(ObjRef set);
bool CharHintFirstSelected(ObjRef set, int32_t* type, int32_t* index);
void CharCleanupHints(ObjRef set, int32_t flags);
// The position a stem's two edges are ordered by (type 0 on x, 1 on y) for the options, from
// the character's box; `nearer_last` tells whether the nearer edge goes second.
struct Rect;
Fixed StemOrderReference(const Rect& box, int32_t options, int32_t type, bool* nearer_last);
void ApplyHintDefaults(ObjRef set, ObjRef character, int32_t options);
ObjRef HintsFromCharacter(ClassId cls, ObjRef character, int32_t options);

void CopyHintSet(ObjRef font, ObjRef set, int32_t type, int32_t cluster_type, bool skip_flagged);
void CopyHintSetsAll(ObjRef font, ObjRef set);
void RemoveHintSet(ObjRef font, ObjRef set, int32_t type, int32_t cluster_type, bool skip_flagged);
void RemoveHintSetsAll(ObjRef font, ObjRef set);

void CharUpdateHints(ObjRef character);
// Brings a character's hint set-up up to date before it is drawn or rendered: a character
// whose hints are out of date gets fresh hints (and alignment clusters where the font keeps
// them current), then the hint options in force for it are applied to its set. A character
// whose hints are up to date is left as it is.
void FontSetupHintDefaults(ObjRef character);
void CharMergeHints(ObjRef character);
void FontUpdateGlyphHints(ObjRef font, uint16_t options);

// The hint finder of the hinting subsystem: the character's direction vectors (which also
// set the minimum segment length) and the autohinter that appends the stems it finds to the
// set's stem lists. Installed by the font library bridge.
struct AutohintService {
  ObjRef (*char_vectors)(ObjRef character) = nullptr;
  bool (*autohint_character)(ObjRef character, ObjRef set) = nullptr;
};
void SetAutohintService(const AutohintService& service);

void InstallCharHintMethods();
