// The graphics state's clip on a device context: blits drawn through GDI onto the canvas's
// DC keep inside the clip the state's path drawing keeps inside.
#pragma once

#include "postscript/graphics/graphics_objects.h"
#include "winapi/gdi_types.h"

namespace bitmaps {

// The clip as a region of canvas pixels (each part's area, intersected; curves flattened);
// null when the clip has no parts (unclipped).
HRGN RegionOfClip(const graphics::GraphicsClip& clip);

// Narrows the DC's clip to the graphics state's current clip for the scope's lifetime and
// then gives the DC back its own clip.
class StateClipOnDc {
 public:
  explicit StateClipOnDc(HDC dc);
  ~StateClipOnDc();
  StateClipOnDc(const StateClipOnDc&) = delete;
  StateClipOnDc& operator=(const StateClipOnDc&) = delete;

 private:
  HDC dc_ = nullptr;
  HRGN saved_ = nullptr;  // the DC's own clip, null when it had none
  bool narrowed_ = false;
};

}  // namespace bitmaps
