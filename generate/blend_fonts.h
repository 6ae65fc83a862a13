// Blend Fonts: glyphs made by interpolating or extrapolating between two source fonts. Every
// point of a destination glyph lies at the same fraction of the way from the first source's
// point to the second's; advance widths, stroke widths, component offsets and kerning are
// blended the same way. Characters whose outlines do not match are skipped and listed in the
// generation log under one header per run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace generate {

inline constexpr int16_t kErrCompositeNotReencoded = 11509;
// Glyph choices of the dialog: every glyph of the first source, or the destination's selection.
inline constexpr int16_t kBlendAllGlyphs = 17;
inline constexpr int16_t kBlendSelectedGlyphs = 18;
// Encoding slots of the three fonts while glyphs are matched by name.
inline constexpr int16_t kFirstSourceSlot = 999;
inline constexpr int16_t kSecondSourceSlot = 998;
inline constexpr int16_t kDestinationSlot = 997;

// The dialog's choices, kept as a preference record.
struct BlendSettings {
  Fixed amount = 50 << 16;  // percent, -100 to 200; 0 gives the first source, 100 the second
  uint8_t insert_points = 1;
  uint8_t correct_directions = 1;
  uint8_t reencode = 1;
  int16_t glyphs = kBlendAllGlyphs;
};

// One blend: the three fonts and what the run has done so far.
struct BlendRun {
  BlendSettings settings;
  ObjRef first = kNullObject, second = kNullObject, destination = kNullObject;
  bool new_destination = false;
  int32_t blended = 0;     // characters blended so far
  int16_t first_error = 0; // first incompatibility of the run, 0 while none
};

// Blends one character from two compatible source characters into `destination`; answers 0,
// or 11509 when a component's character has no counterpart in the destination's encoding.
int16_t BlendCharacter(const BlendRun& run, ObjRef first, ObjRef second, ObjRef destination);
// Checks and blends one character on edit copies of the sources (their documents' changed
// state kept); a mismatch is logged (the run's header first) and kept as the run's first error.
// The character counts as blended either way.
int16_t BlendCharAndReport(BlendRun& run, ObjRef first, ObjRef second, ObjRef destination);
// Blends the first source's kerning pairs into the destination (0 for pairs the second lacks).
void BlendKerning(const BlendRun& run);
// A new destination takes the shorter of the two sources' encodings (the first's when they are
// as long) and holds no characters.
void PrepareNewDestination(const BlendRun& run);
// Blends every character of the first source (or, with the selected-glyphs choice and an
// existing destination, the destination characters `selected`), finishes the destination's
// characters and blends the kerning; `progress` is told of each character. On a failure the
// characters blended so far are finished and the failure travels on.
void BlendFontGlyphs(BlendRun& run, const std::vector<int32_t>& selected, void (*progress)(void*), void* data);

// Interpolation links: each document of the three fonts of a blend keeps a list of links
// (destination, first source, second source).
bool HasInterpolationLink(ObjRef destination, ObjRef first, ObjRef second);
void RecordInterpolationLink(ObjRef destination, ObjRef first, ObjRef second);
// Removes every link that holds `font` from every document holding it; answers whether any
// was removed.
bool RemoveInterpolationLinks(ObjRef font);

}  // namespace generate
