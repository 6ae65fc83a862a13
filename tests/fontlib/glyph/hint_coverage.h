// Whether a glyph's hint-replacement program holds each node's stems where the node is drawn,
// and outlines to ask it of: boxes and a round-ended bar, their paths running either way.
#pragma once

#include <string>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/node.h"

namespace fontlib::testing {

struct Box {
  int16_t left, bottom, right, top;
};

inline void AppendNode(CONTOUR& c, uint16_t type, std::initializer_list<SHORTPOINT> points) {
  NODE_BUFFER node;
  node.Set(1, type, points.begin());
  c.AppendNode(node);
}

// A closed box path, counter-clockwise or clockwise.
inline void AddBox(CONTOUR& c, const Box& b, bool clockwise) {
  AppendNode(c, kNodeMove, {{b.left, b.bottom}});
  if (clockwise) {
    AppendNode(c, kNodeLine, {{b.left, b.top}});
    AppendNode(c, kNodeLine, {{b.right, b.top}});
    AppendNode(c, kNodeLine, {{b.right, b.bottom}});
  } else {
    AppendNode(c, kNodeLine, {{b.right, b.bottom}});
    AppendNode(c, kNodeLine, {{b.right, b.top}});
    AppendNode(c, kNodeLine, {{b.left, b.top}});
  }
}

// A bar from y 0 to 80 between x 100 and 400, each end a curve bulging 40 units out.
inline void AddRoundBar(CONTOUR& c, bool clockwise) {
  AppendNode(c, kNodeMove, {{100, 0}});
  if (clockwise) {
    AppendNode(c, kNodeCubic, {{100, 80}, {60, 0}, {60, 80}});
    AppendNode(c, kNodeLine, {{400, 80}});
    AppendNode(c, kNodeCubic, {{400, 0}, {440, 80}, {440, 0}});
  } else {
    AppendNode(c, kNodeLine, {{400, 0}});
    AppendNode(c, kNodeCubic, {{400, 80}, {440, 0}, {440, 80}});
    AppendNode(c, kNodeCubic, {{100, 0}, {60, 80}, {60, 0}});
  }
}

// Outlines whose horizontal stems meet, so that their hints need several groups: boxes, or
// a round-ended bar and a box, with the stems the groups are made of.
struct HintedShape {
  const char* label;
  std::vector<Box> boxes;
  bool roundBar;
  std::vector<STEM> stems;  // horizontal

  void AddTo(CONTOUR& c, bool clockwise) const {
    if (roundBar) AddRoundBar(c, clockwise);
    for (const Box& b : boxes) AddBox(c, b, clockwise);
  }
};

inline const std::vector<HintedShape>& HintedShapes() {
  static const std::vector<HintedShape> shapes = {
      {"two boxes", {{0, 0, 100, 60}, {300, 40, 400, 100}}, false, {{0, 60}, {40, 60}}},
      {"three boxes, the middle one higher",
       {{0, 0, 100, 60}, {300, 40, 400, 100}, {600, 0, 700, 60}}, false, {{0, 60}, {40, 60}}},
      {"three boxes stepping up",
       {{0, 0, 100, 60}, {300, 40, 400, 100}, {600, 80, 700, 140}}, false, {{0, 60}, {40, 60}, {80, 60}}},
      {"a round bar and a box", {{500, 40, 700, 120}}, true, {{0, 80}, {40, 80}}},
      {"a stem across one box's height, another's bottom", {{0, 0, 100, 100}, {300, 50, 400, 150}}, false,
       {{0, 100}, {50, 100}, {150, 20}}},
  };
  return shapes;
}

// The nodes of a one-master glyph lying on an edge of one of its stems while its program has
// no stem with that edge in force, as "node h" or "node v". The group in force at a node is
// the last one keyed at or before it (a key naming a closepath: the one after it); without a
// program every stem is in force.
inline std::vector<std::string> UncoveredNodes(const GLYPH& g) {
  std::vector<std::string> out;
  if (g.hints == nullptr || g.hints->program.count == 0) return out;
  const HintProgram& program = g.hints->program;
  for (int32_t i = 0; i < g.nodeCount; ++i) {
    std::vector<HINTSTEP> inForce;
    for (int32_t k = 0; k < program.count; ++k) {
      const HINTSTEP& s = program.data[k];
      if (s.code != kStepGroup) {
        inForce.push_back(s);
      } else if ((s.value < 0 ? 1 - s.value : s.value) > i) {
        break;
      } else {
        inForce.clear();
      }
    }
    const SHORTPOINT p = g.GetNode(i)->Point(1, 0, 0);
    for (const int16_t code : {kStepHorizontal, kStepVertical}) {
      const HINTS_STEMS* stems = code == kStepHorizontal ? g.hints->horizontal : g.hints->vertical;
      const int32_t at = code == kStepHorizontal ? p.y : p.x;
      const auto onEdge = [&](int32_t index) {
        const STEM& s = *stems->Get(index);
        return at == s.position || at == s.position + s.width;
      };
      bool onSome = false, covered = false;
      for (int32_t k = 0; k < stems->count; ++k) onSome = onSome || onEdge(k);
      for (const HINTSTEP& s : inForce) covered = covered || (s.code == code && onEdge(s.value));
      if (onSome && !covered) out.push_back(std::to_string(i) + (code == kStepHorizontal ? " h" : " v"));
    }
  }
  return out;
}

inline std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& s : parts) text += " [" + s + "]";
  return text;
}

}  // namespace fontlib::testing
