// Walks over a character and the characters its components refer to, visiting each once, as
// font generation walks the glyphs it writes: a mark bit in each character's atom flags says
// it was visited, and a second walk takes the marks off again.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

struct CharTreeWalk {
  // The atom flag bits that mark a visited character.
  uint16_t mark = 0;
  // The generation step, handed the number of every character visited.
  std::function<void(int32_t number)> step;
};

// When the character carries the mark: clears it and walks its components from last to first
// with UnmarkComponentChar.
void UnmarkCharTree(ObjRef character, CharTreeWalk& walk);
// When the character is not marked: hands its number to the step, marks it and walks its
// components with VisitComponentChar. A failure takes the mark off again and is passed on.
void VisitCharTreeOnce(ObjRef character, CharTreeWalk& walk);

// The component walks' callbacks: each applies its tree walk to the character the component
// refers to, when there is one, and answers false so that every component is visited.
bool UnmarkComponentChar(ObjRef component, CharTreeWalk& walk);
bool VisitComponentChar(ObjRef component, CharTreeWalk& walk);
