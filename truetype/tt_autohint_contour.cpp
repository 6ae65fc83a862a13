// The TrueType autohinter: a visual hinting program for a glyph that has none, from its
// PostScript-style stem hints, the font's zones and stems and the shape of its outline.
// A vertical pass (zones and horizontal stems) and a horizontal pass (origin, advance and
// vertical stems) claim every point at most once per axis; an optional third pass
// interpolates outline extrema no command touched.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "truetype/tt_hint_commands.h"
#include "truetype/tt_interpreter.h"

namespace fontlib {

namespace {

// The autohint mask: the low byte is the alignment tolerance in thousandths of the em, and each
// higher bit switches on one optional step of the passes.
enum : int32_t {
  kMaskTolerance = 0xFF,
  kMaskThreeStems = 0x100,
  kMaskDeltas = 0x200,
  kMaskRightAnchor = 0x400,
  kMaskExtrema = 0x800,
  kMaskNested = 0x1000,
  kMaskAdvanceLink = 0x2000,
};
// Glyph flag that ThreeStems requires in addition to the mask bit.
constexpr uint32_t kGlyphThreeStems = 0x40000000;
// Stands in the stem slot of a link in place of a stem index. Being negative, it also makes
// TwoPixelSize answer 0.
constexpr int32_t kNoStemMinimum = -2;

// Two node numbers, one for each edge of a stem. A negative b marks a hint with a single edge,
// which the vertical pass aligns and the horizontal pass skips.
struct Link {
  int32_t a, b;
};

// The x-link record of the horizontal pass: both edges ordered by x.
struct XLink {
  int32_t left, leftX, right, rightX;
  int32_t Width() const { return rightX - leftX; }
};

int32_t Sign(int64_t v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Makes the program for one glyph: built, run once and dropped. The passes talk to each other
// through two things, the interpreter's command list, which they search to see what already holds
// a point, and the claim arrays, which keep a point from being placed twice on an axis.
class Autohinter {
 public:
  Autohinter(TTH_INTERPRETER& it, GLYPH* g, int32_t mask)
      : it_(it), g_(g), outline_(g), mask_(mask) {
    n_ = g->nodeCount;
    // Tolerance in font units: a low byte of 10 with 2048 units per em gives 20480 / 1000 = 20.
    t_ = static_cast<int32_t>((mask & kMaskTolerance) * static_cast<int64_t>(it.unitsPerEm) / 1000);
    bottoms_ = it.bottomZonesFU.count;
    // Two entries beyond the nodes: n_ stands for the origin and n_ + 1 for the advance point,
    // both of which horizontal links may name.
    claimedX_.assign(static_cast<size_t>(n_) + 2, 0);
    claimedY_.assign(static_cast<size_t>(n_) + 2, 0);
    ReadNodes();
  }

  void Run();

 private:
  // ---- coordinates and outline ----
  bool Valid(int32_t p) const { return p >= 0 && p < n_; }
  SHORTPOINT Node(int32_t p) const { return points_[static_cast<size_t>(p)]; }
  // Relative to the interpreter's origin. Point n_ + 1 answers the advance width; any other number
  // outside the outline, n_ among them, answers the position of x = 0.
  int32_t X(int32_t p) const {
    if (Valid(p)) return Node(p).x - it_.originX;
    return p == n_ + 1 ? g_->advances[0].x - it_.originX : -it_.originX;
  }
  int32_t Y(int32_t p) const { return Valid(p) ? Node(p).y - it_.originY : -it_.originY; }
  int32_t C(bool yAxis, int32_t p) const { return yAxis ? Y(p) : X(p); }
  bool OnCurve(int32_t p) const { return Valid(p) && onCurve_[static_cast<size_t>(p)]; }
  // The outline tests, given the contour ends found once for the glyph (a node outside the
  // outline leaves the tests to look them up).
  int32_t First(int32_t p) const { return Valid(p) ? contourFirst_[static_cast<size_t>(p)] : -1; }
  int32_t Last(int32_t p) const { return Valid(p) ? contourLast_[static_cast<size_t>(p)] : -1; }
  int32_t Step(int32_t p, int32_t q) const {
    return TTH_INTERPRETER::NodeStep(outline_, p, q, Valid(p) && Valid(q) ? Last(std::min(p, q)) : -1, -1);
  }
  bool RoundPoint(int32_t p) const { return TTH_INTERPRETER::IsRoundPoint(outline_, p, First(p), Last(p)) != 0; }
  bool Neighbours(int32_t p, int32_t q) const { return Valid(p) && Valid(q) && Step(p, q) == 1; }
  // Adjacent nodes within the tolerance on this axis count as one edge: once one of them is held,
  // the passes give the other no command of its own.
  bool NearNeighbour(bool yAxis, int32_t p, int32_t q) const {
    return Neighbours(p, q) && std::abs(C(yAxis, p) - C(yAxis, q)) <= t_;
  }
  bool EdgeTest(bool yAxis, int32_t q) const {
    return TTH_INTERPRETER::HasAlignedSegment(outline_, q, First(q), Last(q), yAxis ? 0 : 1) != 0;
  }
  std::vector<uint8_t>& Claims(bool yAxis) { return yAxis ? claimedY_ : claimedX_; }
  // Numbers outside the array read as unclaimed, and Claim ignores them, so callers need not test
  // for -1.
  bool Claimed(bool yAxis, int32_t p) {
    return p >= 0 && p < n_ + 2 && Claims(yAxis)[static_cast<size_t>(p)];
  }
  void Claim(bool yAxis, int32_t p) {
    if (p >= 0 && p < n_ + 2) Claims(yAxis)[static_cast<size_t>(p)] = 1;
  }
  int32_t Zone(int32_t y) const { return it_.FindZone(y); }
  bool DoubleLinkHolds(bool yAxis, int32_t q, int32_t tolerance) const;
  int32_t TwoPixelSize(bool yAxis, int32_t stem) const;
  void ReadNodes();

  // ---- commands ----
  void Append(TTH_COMMAND* c) { it_.AppendCommand(c); }
  // Searches the program as it stands at the moment, commands appended earlier in the same pass
  // included. The order in which points are visited therefore decides which of them get commands.
  template <typename F>
  bool AnyCommand(F f) const {
    for (int32_t i = 0; i < it_.CommandCount(); ++i)
      if (f(*it_.Command(i))) return true;
    return false;
  }
  // Parameter 0 is the reference r and parameter 1 the point p placed from it; the searches for
  // existing links rely on this order.
  void SingleLink(bool yAxis, int32_t r, int32_t p, int32_t stem, int32_t kind) {
    if (yAxis) {
      Append(new TTH_COMMAND_SINGLELINKV(r, p, stem, kind));
    } else {
      Append(new TTH_COMMAND_SINGLELINKH(r, p, stem, kind));
    }
  }
  // Moves p by amount at the sizes first to last, both included. Amounts are in eighths of a
  // pixel: ThreeStems passes 8 for one pixel.
  void Delta(bool yAxis, int32_t p, int32_t amount, int32_t first, int32_t last) {
    if (yAxis) {
      Append(new TTH_COMMAND_MIDDLEDELTAV(p, amount, first, last));
    } else {
      Append(new TTH_COMMAND_MIDDLEDELTAH(p, amount, first, last));
    }
  }
  void StemDeltas(bool yAxis, int32_t p, int32_t stem, int32_t a1, int32_t a2);

  // ---- passes ----
  void OneEdge(const Link& l);
  void ZoneStem(int32_t a, int32_t b, int32_t s, bool bottom, int32_t zone);
  void FreeStem(int32_t a, int32_t b, int32_t s);
  void SecondaryPoints(bool yAxis, int32_t r, int32_t a, int32_t b, bool strict);
  void VerticalPass(std::vector<Link> links);
  bool ThreeStems(std::vector<XLink>& x);
  bool TwoStems(std::vector<XLink>& x);
  void General(const std::vector<Link>& links);
  void Extrema();

  TTH_INTERPRETER& it_;
  GLYPH* g_;
  const CONTOUR* outline_;
  // Zone numbers below bottoms_ are bottom zones, the rest top zones, and a negative number is no
  // zone. The align commands take the index within the group: with 4 bottom zones, zone 6 is top
  // zone 2.
  int32_t mask_, n_ = 0, t_ = 0, bottoms_ = 0;
  std::vector<uint8_t> claimedX_, claimedY_;
  // The outline stays as it is while the program is made: what the passes read of each node
  // is read once.
  std::vector<SHORTPOINT> points_;                   // each node's point in master 0
  std::vector<uint8_t> onCurve_, move_;              // each node's kind
  std::vector<int32_t> contourFirst_, contourLast_;  // each node's contour: first and last node
};

// A contour runs from a move node to the node before the next one; nodes before the first
// move node belong to a contour starting at node 0.
void Autohinter::ReadNodes() {
  points_.resize(static_cast<size_t>(n_));
  onCurve_.resize(static_cast<size_t>(n_));
  move_.resize(static_cast<size_t>(n_));
  for (int32_t k = 0; k < n_; ++k) {
    const NODE* node = outline_->GetNode(k);
    points_[static_cast<size_t>(k)] = outline_->OnPoint(node, 0);
    // Every node that is not a quadratic control point counts as on the curve, move nodes
    // included.
    onCurve_[static_cast<size_t>(k)] = node->GetType() != kNodeQuadratic;
    move_[static_cast<size_t>(k)] = node->GetType() == kNodeMove;
  }
  contourFirst_.assign(static_cast<size_t>(n_), 0);
  contourLast_.assign(static_cast<size_t>(n_), n_ - 1);
  const auto isMove = [&](int32_t k) { return move_[static_cast<size_t>(k)] != 0; };
  // A move node opens its contour, so the start is updated before it is stored. With 7 nodes and
  // moves at 0 and 4, the starts become 0 0 0 0 4 4 4.
  for (int32_t k = 0, first = 0; k < n_; ++k) {
    if (isMove(k)) first = k;
    contourFirst_[static_cast<size_t>(k)] = first;
  }
  // Walking backwards, the end is stored before the move test, because the move node still belongs
  // to the contour it opens. In the same example the ends become 3 3 3 3 6 6 6.
  for (int32_t k = n_ - 1, last = n_ - 1; k >= 0; --k) {
    contourLast_[static_cast<size_t>(k)] = last;
    if (isMove(k)) last = k - 1;
  }
}

// Tells whether a double link already in the program accounts for point q on this axis. The
// matching itself is the interpreter's; this only hands it each command in turn.
bool Autohinter::DoubleLinkHolds(bool yAxis, int32_t q, int32_t tolerance) const {
  // Packs y into the high and x into the low 16 bits. The casts through uint16_t keep the sign
  // bits of a negative x out of y: (-2, 3) becomes 0x0003FFFE.
  const auto pack = [](int32_t x, int32_t y) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
  };
  const int32_t c = pack(X(q), Y(q)), d = pack(it_.originX, it_.originY);
  return AnyCommand([&](const TTH_COMMAND& cmd) {
    return yAxis ? TTH_INTERPRETER::MatchDoubleLinkV(&cmd, outline_, tolerance, q, c, d, -1) != 0
                 : TTH_INTERPRETER::MatchDoubleLinkH(&cmd, outline_, tolerance, q, c, d, -1) != 0;
  });
}

// The first size stored with a font stem. Without a font, or with an index outside the stem list,
// the answer is 0, which StemDeltas takes as nothing to correct.
int32_t Autohinter::TwoPixelSize(bool yAxis, int32_t stem) const {
  if (it_.font == nullptr || stem < 0) return 0;
  const ITEMARRAY<TT_STEM>& stems = yAxis ? it_.font->ttInfo.hStems : it_.font->ttInfo.vStems;
  return stem < stems.count ? stems.data[stem].ppm[0] : 0;
}

// Middle deltas at small sizes for a round point linked by a stem.
void Autohinter::StemDeltas(bool yAxis, int32_t p, int32_t stem, int32_t a1, int32_t a2) {
  const int32_t n = stem >= 0 ? TwoPixelSize(yAxis, stem) - 1 : 23;
  // A stem whose 2-pixel size is not set (or below 10) leaves no sizes to correct.
  if (n < 9) return;
  // Long ranges are split so that the two largest sizes get a2. A 2-pixel size of 20 gives n = 19:
  // a1 at 9 to 17, a2 at 18 and 19. A size of 13 gives n = 12 and a1 alone at 9 to 12. Without a
  // stem index n is 23.
  if (n - 9 > 4) {
    Delta(yAxis, p, a1, 9, n - 2);
    Delta(yAxis, p, a2, n - 1, n);
  } else {
    Delta(yAxis, p, a1, 9, n);
  }
}

// Handles a hint with one edge: every free on-curve point at the height of l.a gets its own align
// command, unless an align command already holds the point or a near neighbour of it. The command
// depends on whether that height falls in a bottom zone, a top zone or none.
void Autohinter::OneEdge(const Link& l) {
  const int32_t e = Y(l.a);
  const int32_t z = Zone(e);
  const int32_t k = z >= bottoms_ ? z - bottoms_ : z;
  for (int32_t q = 0; q < n_; ++q) {
    if (!OnCurve(q) || Claimed(true, q) || std::abs(Y(q) - e) > t_ || Neighbours(l.a, q)) continue;
    const bool held = AnyCommand([&](const TTH_COMMAND& c) {
      const bool kind =
          c.code == kTthALIGNV ||
          ((c.code == kTthALIGNTOP || c.code == kTthALIGNBOTTOM) && c.parameters[1] == k);
      const int32_t p = c.parameters[0];
      return kind && (p == q || NearNeighbour(true, p, q));
    });
    if (held) continue;
    if (z < 0) {
      Append(new TTH_COMMAND_ALIGNV(q, 0));
    } else if (z < bottoms_) {
      Append(new TTH_COMMAND_ALIGNBOTTOM(q, z));
    } else {
      Append(new TTH_COMMAND_ALIGNTOP(q, z - bottoms_));
    }
    Claim(true, q);
  }
}

// A stem with one edge in a zone: the zone edge's points are aligned, the other edge's
// points linked from the nearest aligned point (bottom: a in the zone, b above it).
void Autohinter::ZoneStem(int32_t a, int32_t b, int32_t s, bool bottom, int32_t zone) {
  const uint16_t alignCode = bottom ? kTthALIGNBOTTOM : kTthALIGNTOP;
  int32_t anchor = bottom ? a : b;
  const int32_t zoneEdge = bottom ? Y(a) : Y(b), otherEdge = bottom ? Y(b) : Y(a);
  for (int32_t q = 0; q < n_; ++q) {
    if (!OnCurve(q) || Claimed(true, q) || std::abs(Y(q) - zoneEdge) > t_) continue;
    int32_t found = -1;
    for (int32_t i = 0; i < it_.CommandCount() && found < 0; ++i) {
      const TTH_COMMAND& c = *it_.Command(i);
      if (c.code == alignCode && c.parameters[1] == zone &&
          (c.parameters[0] == q || NearNeighbour(true, c.parameters[0], q)))
        found = c.parameters[0];
    }
    // The point is, or lies beside, one already aligned to this zone, so it needs no command, and
    // the links below may start from the aligned point instead of the stem's own edge.
    if (found >= 0) {
      anchor = found;
    } else {
      if (bottom) {
        Append(new TTH_COMMAND_ALIGNBOTTOM(q, zone));
      } else {
        Append(new TTH_COMMAND_ALIGNTOP(q, zone));
      }
      Claim(true, q);
    }
  }
  // The first point on the other edge is linked from the zone edge and carries the stem. Each
  // later one hangs from the point before it without a stem, so the whole edge moves with the
  // first.
  int32_t previous = -1;
  const int32_t start = anchor;
  for (int32_t q = 0; q < n_; ++q) {
    if (!OnCurve(q) || Claimed(true, q) || std::abs(Y(q) - otherEdge) > t_ || !EdgeTest(true, q))
      continue;
    // Picks the point aligned to this zone that is nearest in x, the earlier command winning a
    // tie. The anchor stays the source when none is found.
    int32_t from = start, best = 10000;
    for (int32_t i = 0; i < it_.CommandCount(); ++i) {
      const TTH_COMMAND& c = *it_.Command(i);
      if (c.code != alignCode || c.parameters[1] != zone || !Valid(c.parameters[0])) continue;
      const int32_t d = std::abs(X(c.parameters[0]) - X(q));
      if (d < best) from = c.parameters[0], best = d;
    }
    if (DoubleLinkHolds(true, q, t_)) continue;
    // Skips q when it is already the end of a vertical link, or when a near neighbour is linked
    // from the same source or from the previous point of the chain.
    const bool linked = AnyCommand([&](const TTH_COMMAND& c) {
      if (c.code != kTthSINGLELINKV) return false;
      const int32_t p0 = c.parameters[0], p1 = c.parameters[1];
      return p1 == q ||
             ((p0 == from || (previous >= 0 && p0 == previous)) && NearNeighbour(true, p1, q));
    });
    if (linked || q == from) continue;
    if (previous < 0) {
      SingleLink(true, from, q, s, -1);
      Claim(true, q);
      // The signs move the point towards the zone edge: down for a stem standing on a bottom zone,
      // up for one hanging from a top zone. This thins round stems at small sizes.
      if ((mask_ & kMaskDeltas) && RoundPoint(q))
        StemDeltas(true, q, s, bottom ? -1 : 1, bottom ? -2 : 2);
    } else {
      SingleLink(true, previous, q, -1, Y(q) == otherEdge ? -1 : 0);
      Claim(true, q);
    }
    previous = q;
  }
}

// Places a stem that ZoneStem does not take. The first command in the program that already holds
// one of its edges decides: the other edge is linked from there. Only when neither edge is held or
// claimed does the stem get a double link of its own. Other points at the height of either edge
// follow in any case.
void Autohinter::FreeStem(int32_t a, int32_t b, int32_t s) {
  const auto linkFrom = [&](int32_t from, int32_t to) {
    if (from != to && !Claimed(true, to)) {
      SingleLink(true, from, to, s, -1);
      Claim(true, to);
    }
  };
  // True when the command fixes p itself, as the end of a single link or as an aligned point. Ends
  // of double links are left to matched, which also accepts a neighbour at exactly the same
  // height.
  const auto holds = [](const TTH_COMMAND& c, int32_t p) {
    if (c.code == kTthSINGLELINKV) return c.parameters[1] == p;
    return (c.code == kTthALIGNTOP || c.code == kTthALIGNBOTTOM || c.code == kTthALIGNV) &&
           c.parameters[0] == p;
  };
  bool settled = false;
  for (int32_t i = 0; i < it_.CommandCount() && !settled; ++i) {
    const TTH_COMMAND& c = *it_.Command(i);
    const auto matched = [&](int32_t p) {
      if (c.code != kTthDOUBLELINKV) return -1;
      for (int j = 0; j < 2; ++j) {
        const int32_t q = c.parameters[j];
        if (Valid(q) && Step(q, p) <= 1 && Y(q) == Y(p))
          return q;
      }
      return -1;
    };
    int32_t m = matched(a);
    if (m >= 0) {
      linkFrom(m, b);
      settled = true;
    } else if (holds(c, a)) {
      linkFrom(a, b);
      settled = true;
    } else if ((m = matched(b)) >= 0) {
      linkFrom(m, a);
      settled = true;
    } else if (holds(c, b)) {
      linkFrom(b, a);
      settled = true;
    }
  }
  // Reached with an edge claimed but not found by the search above, nothing is added, since a
  // second command for that edge would break the rule of one claim per axis.
  if (!settled && !Claimed(true, a) && !Claimed(true, b)) {
    Append(new TTH_COMMAND_DOUBLELINKV(a, b, s));
    Claim(true, a);
    Claim(true, b);
  }
  SecondaryPoints(true, a, a, b, false);
  SecondaryPoints(true, b, a, b, false);
}

// Links the remaining points that share the coordinate of r to it, so that separate parts of one
// edge move together. Points next to a or b are left out, as are points a double link or an
// existing single link already accounts for. The chain layouts of the horizontal pass call it
// strict: no aligned segment is needed, and a near neighbour linked from anywhere is enough to
// skip a point.
void Autohinter::SecondaryPoints(bool yAxis, int32_t r, int32_t a, int32_t b, bool strict) {
  const int32_t c = C(yAxis, r);
  const uint16_t linkCode = yAxis ? kTthSINGLELINKV : kTthSINGLELINKH;
  for (int32_t q = 0; q < n_; ++q) {
    if (!OnCurve(q) || Claimed(yAxis, q) || q == a || q == b) continue;
    // The tests only read the outline: the cheap one on the coordinate goes first.
    if (std::abs(C(yAxis, q) - c) > t_) continue;
    if (Step(q, a) <= 1 || Step(q, b) <= 1)
      continue;
    if ((yAxis || !strict) && !EdgeTest(yAxis, q)) continue;
    if (DoubleLinkHolds(yAxis, q, t_)) continue;
    const bool linked = AnyCommand([&](const TTH_COMMAND& cmd) {
      if (cmd.code != linkCode) return false;
      const int32_t p0 = cmd.parameters[0], p1 = cmd.parameters[1];
      if (strict) return p1 == q || NearNeighbour(yAxis, p1, q);
      return p1 == q || (p0 == q && p1 == r) || (p0 == r && NearNeighbour(yAxis, p1, q));
    });
    if (linked) continue;
    // No stem is named, since both points lie on the same edge. The last argument is -1 when the
    // coordinates are equal and 0 when they differ within the tolerance.
    SingleLink(yAxis, r, q, -1, C(yAxis, q) == c ? -1 : 0);
    Claim(yAxis, q);
  }
}

void Autohinter::VerticalPass(std::vector<Link> links) {
  // The candidate order of the font's autohinting; equal ranks keep their order.
  std::stable_sort(links.begin(), links.end(), [](const Link& l, const Link& r) {
    return CompareCandidates({l.a, l.b}, {r.a, r.b}) < 0;
  });
  for (Link l : links) {
    if (!Valid(l.a)) continue;
    if (l.b < 0) {
      OneEdge(l);
      continue;
    }
    if (!Valid(l.b) || Y(l.b) == Y(l.a)) continue;
    // ZoneStem and its delta signs expect a to be the lower edge.
    if (Y(l.b) < Y(l.a)) std::swap(l.a, l.b);
    // Axis 0 asks for the font's horizontal stems; the horizontal pass asks with 1 for the
    // vertical ones.
    int32_t s = it_.FindNearestStem(0, l.a, l.b);
    if (s < 0) s = kNoStemMinimum;
    const int32_t zLow = Zone(Y(l.a)), zHigh = Zone(Y(l.b));
    // The bottom zone is tested first, so a stem with both edges in zones is held by its lower
    // edge. A lower edge in a top zone or an upper edge in a bottom zone does not count by itself.
    if (zLow >= 0 && zLow < bottoms_) {
      ZoneStem(l.a, l.b, s, true, zLow);
    } else if (zHigh >= bottoms_) {
      ZoneStem(l.a, l.b, s, false, zHigh - bottoms_);
    } else {
      FreeStem(l.a, l.b, s);
    }
  }
}

// Three equal, equally spaced vertical stems (an m): one chain from the origin.
bool Autohinter::ThreeStems(std::vector<XLink>& x) {
  if (!(mask_ & kMaskThreeStems) || !(g_->flags & kGlyphThreeStems) || x.size() != 3) return false;
  // Twice the centre of the middle stem, so that no half units are lost. For stems 100–180,
  // 300–380 and 500–580 it is 680; the gaps compare as 680 - 360 = 320 and 1000 - 680 = 320, and
  // the layout is accepted. Widths are compared for the outer two stems only.
  const int64_t mid = static_cast<int64_t>(x[1].leftX) + x[1].rightX;
  if (x[0].Width() != x[2].Width() || mid - 2LL * x[0].rightX != 2LL * x[2].leftX - mid)
    return false;
  int32_t s0 = it_.FindNearestStem(1, x[0].left, x[0].right),
          s1 = it_.FindNearestStem(1, x[1].left, x[1].right);
  // Point n_ is the origin and o + 1 the advance point.
  const int32_t o = n_;
  Append(new TTH_COMMAND_ALIGNH(o, 0));
  SingleLink(false, o, x[0].left, -1, 0);
  SingleLink(false, x[0].left, x[0].right, s0, -1);
  SingleLink(false, x[2].left, x[2].right, s0, -1);
  SingleLink(false, x[1].left, x[1].right, s1, -1);
  SingleLink(false, x[0].left, x[1].left, kNoStemMinimum, -1);
  SingleLink(false, x[1].left, x[2].left, kNoStemMinimum, -1);
  if (mask_ & kMaskAdvanceLink) SingleLink(false, x[2].right, o + 1, kNoStemMinimum, -1);
  // Claimed before SecondaryPoints runs below, which would otherwise link the six edges a second
  // time.
  for (const XLink& l : x) Claim(false, l.left), Claim(false, l.right);
  // Where the third stem strays by more than 51/64 pixel, pull the inner stems one pixel.
  // The outline and the font's hints stay as they are from size to size: the first run
  // loads them, the later ones sort the program and scale what is loaded.
  for (int32_t m = 9; m <= 24; ++m) {
    if (m == 9) {
      it_.Run(m, 1);
    } else {
      // Deltas appended for the previous size have changed the program, so it is sorted again
      // before it runs.
      it_.SortProgram();
      it_.RunLoaded(m);
    }
    if (!it_.HasPoint(x[2].left)) break;
    // Hinted minus unhinted position in 1/64 pixel. With d = 60 both inner left edges get a delta
    // of -8, valid at this one size m.
    const int32_t d = it_.Current(x[2].left).x - it_.Unhinted(x[2].left).x;
    if (std::abs(d) > 51) {
      Delta(false, x[1].left, -8 * Sign(d), m, m);
      Delta(false, x[2].left, -8 * Sign(d), m, m);
    }
  }
  for (const XLink& l : x) {
    SecondaryPoints(false, l.left, l.left, l.right, true);
    SecondaryPoints(false, l.right, l.left, l.right, true);
  }
  return true;
}

// Handles two separate stems of similar width, as in an n: the first is tied to the origin, the
// second is placed on its own. It relies on Run having sorted x by left edge, and each refusal
// comes before the first command is appended.
bool Autohinter::TwoStems(std::vector<XLink>& x) {
  if (x.size() != 2) return false;
  const int32_t w0 = x[0].Width(), w1 = x[1].Width();
  // The widths may differ by at most half the smaller one: 80 and 110 pass, since 30 is within 40,
  // while 80 and 130 do not. Stems that touch or overlap are refused too.
  if (std::abs(w0 - w1) > std::min(w0, w1) / 2 || x[1].leftX <= x[0].rightX) return false;
  const int32_t o = n_;
  const bool deltas = (mask_ & kMaskDeltas) != 0;
  const auto round = [&](int32_t p) {
    return RoundPoint(p);
  };
  const int32_t s0 = it_.FindNearestStem(1, x[0].left, x[0].right);
  Append(new TTH_COMMAND_ALIGNH(o, 0));
  SingleLink(false, o, x[0].left, -1, 0);
  SingleLink(false, x[0].left, x[0].right, s0, -1);
  if (deltas && round(x[0].left) && round(x[0].right)) StemDeltas(false, x[0].right, s0, -2, -3);
  const int32_t s1 = it_.FindNearestStem(1, x[1].left, x[1].right);
  // With the right anchor the advance point is aligned and the second stem hangs from it by its
  // right edge. Otherwise the stem's left edge is aligned by itself, and the advance follows the
  // right edge if that lies beyond three quarters of the advance: past 750 for a width of 1000.
  if (mask_ & kMaskRightAnchor) {
    Append(new TTH_COMMAND_ALIGNH(o + 1, 0));
    SingleLink(false, o + 1, x[1].right, kNoStemMinimum, -1);
    SingleLink(false, x[1].right, x[1].left, s1, -1);
  } else {
    Append(new TTH_COMMAND_ALIGNH(x[1].left, 0));
    SingleLink(false, x[1].left, x[1].right, s1, -1);
    if ((mask_ & kMaskAdvanceLink) && x[1].rightX > g_->advances[0].x * 3 / 4)
      SingleLink(false, x[1].right, o + 1, kNoStemMinimum, -1);
  }
  if (deltas && round(x[1].left) && round(x[1].right)) StemDeltas(false, x[1].left, s1, 2, 3);
  for (const XLink& l : x) Claim(false, l.left), Claim(false, l.right);
  for (const XLink& l : x) {
    SecondaryPoints(false, l.left, l.left, l.right, true);
    SecondaryPoints(false, l.right, l.left, l.right, true);
  }
  return true;
}

// Handles vertical stems in any number and arrangement. Each link is first joined to an earlier
// command that shares one of its edges. Failing that it is nested with a double link it overlaps,
// if the mask allows, or gets a double link of its own.
void Autohinter::General(const std::vector<Link>& links) {
  const int64_t advance = std::abs(static_cast<int64_t>(g_->advances[0].x));
  int32_t rightmost = -1, rightmostX = 0;
  const auto track = [&](int32_t p) {
    if (rightmost < 0 || X(p) > rightmostX) rightmost = p, rightmostX = X(p);
  };
  for (Link l : links) {
    if (!Valid(l.a) || !Valid(l.b) || X(l.a) == X(l.b)) continue;
    int32_t a = l.a, b = l.b, I = X(a), J = X(b);
    const int32_t lo = std::min(I, J), hi = std::max(I, J);
    // A link almost as wide as the glyph is not taken as a stem: with advance and em both 1000, a
    // width of 850 misses the advance by 150, less than 200, and is dropped. Glyphs no wider than
    // a third of the em are exempt.
    if (std::abs(hi - lo - advance) < advance / 5 && advance > it_.unitsPerEm / 3) continue;
    const int32_t s = it_.FindNearestStem(1, a, b);
    // Compared after the link is handled: secondary points are sought only if the link added
    // commands.
    const int32_t before = it_.CommandCount();
    bool shared = false;
    int32_t enclosing = -1;  // index of a DLH overlapping the link
    for (int32_t i = 0; i < it_.CommandCount() && !shared; ++i) {
      const TTH_COMMAND& c = *it_.Command(i);
      if (c.code != kTthSINGLELINKH && c.code != kTthDOUBLELINKH) continue;
      const int32_t p0 = c.parameters[0], p1 = c.parameters[1];
      const int32_t x0 = X(p0), x1 = X(p1);
      const auto link = [&](int32_t from, int32_t to) {
        if (!Claimed(false, to)) {
          SingleLink(false, from, to, s, -1);
          Claim(false, to);
        }
        shared = true;
      };
      // One edge coincides with an end of an earlier link. If the other edge differs, it is linked
      // from that shared point; if both coincide, nothing is added. Either way the link counts as
      // handled and the search stops.
      if (std::abs(J - x0) <= t_) {
        if (std::abs(I - x1) > t_) link(p0, a);
        shared = true;
      } else if (std::abs(I - x0) <= t_) {
        if (std::abs(J - x1) > t_) link(p0, b);
        shared = true;
      } else if (std::abs(I - x1) <= t_) {
        if (std::abs(J - x0) > t_) link(p1, b);
        shared = true;
      } else if (std::abs(J - x1) <= t_) {
        if (std::abs(I - x0) > t_) link(p1, a);
        shared = true;
      } else if (c.code == kTthDOUBLELINKH && Valid(p0) && Valid(p1) && std::min(x0, x1) <= hi &&
                 lo <= std::max(x0, x1)) {
        // The search goes on, because a later command may still share an edge; otherwise the last
        // overlapping double link is used.
        enclosing = i;
      }
    }
    if (!shared && !Claimed(false, a) && !Claimed(false, b)) {
      const TTH_COMMAND* d = enclosing >= 0 ? it_.Command(enclosing) : nullptr;
      if ((mask_ & kMaskNested) && d != nullptr) {
        const int32_t d0 = d->parameters[0], d1 = d->parameters[1], dStem = d->parameters[2];
        const int32_t dLo = std::min(X(d0), X(d1)), dHi = std::max(X(d0), X(d1));
        // The new stem surrounds the old one, as 100–500 does 200–400. The roles change: the outer
        // stem takes the double link, the inner one is interpolated between its edges by d0, and
        // d1 follows d0 with the old stem. The old double link is deleted last, after its points
        // have new commands.
        if (lo < dLo && dHi < hi) {
          Append(new TTH_COMMAND_DOUBLELINKH(a, b, s));
          Claim(false, a), Claim(false, b);
          it_.AddSmallSizeDeltas(outline_, s, a, b, I, J, 1, 1);
          Append(new TTH_COMMAND_INTERPOLATEH(d0, a, b, 0));
          Claim(false, d0);
          Append(new TTH_COMMAND_SINGLELINKH(d0, d1, dStem, -1));
          Claim(false, d1);
          it_.DeleteCommand(enclosing);
        } else {
          // The edge to interpolate must lie within the old stem. With the old stem at 200–400 and
          // a new link from 100 to 300, the edges are swapped, so that 300 is interpolated and 100
          // is linked from it.
          if (I < dLo || I > dHi) std::swap(a, b), std::swap(I, J);
          Append(new TTH_COMMAND_INTERPOLATEH(a, d0, d1, 0));
          Claim(false, a);
          it_.AddSmallSizeDeltas(outline_, s, a, b, I, J, 1, 0);
          SingleLink(false, a, b, s, -1);
          Claim(false, b);
        }
      } else {
        Append(new TTH_COMMAND_DOUBLELINKH(a, b, s));
        Claim(false, a), Claim(false, b);
        it_.AddSmallSizeDeltas(outline_, s, a, b, I, J, 1, 1);
      }
      // Only edges placed here compete for the rightmost point; edges joined to an earlier link do
      // not.
      track(a);
      track(b);
    }
    if (it_.CommandCount() != before) {
      SecondaryPoints(false, a, a, b, false);
      SecondaryPoints(false, b, a, b, false);
    }
  }
  if ((mask_ & kMaskAdvanceLink) && rightmost > 0 && rightmostX > g_->advances[0].x * 3 / 4)
    SingleLink(false, rightmost, n_ + 1, kNoStemMinimum, -1);
}

// Gives sharp turning points of the outline an interpolation on each axis where no command holds
// them. A link that spans the point is preferred; failing that, the outermost held points of the
// axis serve as references.
void Autohinter::Extrema() {
  struct Candidate {
    int32_t p;
    bool doneX, doneY;
  };
  std::vector<Candidate> candidates;
  for (int32_t c = 0; c < n_;) {
    const int32_t first = outline_->GetContourStart(c), last = outline_->GetContourEnd(c);
    if (first < 0 || last < first) break;
    int32_t b = last;
    for (int32_t a = first; a <= last; ++a) {
      const int32_t next = a < last ? a + 1 : first;
      const double cx = X(next) - X(a), cy = Y(next) - Y(a);
      // Segments of 6 units or less are passed over, and b stays where it was, so the direction
      // into the next node is measured across the short piece.
      if (cx * cx + cy * cy <= 36) continue;
      const double bx = X(a) - X(b), by = Y(a) - Y(b);
      // The quotient tested below is the cosine between the incoming and outgoing directions.
      // Below -0.25 the outline turns back by more than about 104 degrees: directions (10, 0) and
      // (-10, 2) give about -0.98 and pass, a right-angle corner gives 0 and does not.
      const double lb = std::hypot(bx, by), lc = std::hypot(cx, cy);
      // A zero-length incoming segment has no direction: the node is no extremum.
      if (lb > 0 && (bx * cx + by * cy) / (lb * lc) < -0.25 && OnCurve(a))
        candidates.push_back({a, Claimed(false, a), Claimed(true, a)});
      b = a;
    }
    c = last + 1;
  }
  if (candidates.empty()) return;
  // Fixed before the loop, so that the interpolations appended inside it are not scanned.
  const int32_t count = it_.CommandCount();
  for (int32_t i = 0; i < count; ++i) {
    const TTH_COMMAND& c = *it_.Command(i);
    const bool horizontal = c.code == kTthSINGLELINKH || c.code == kTthDOUBLELINKH;
    const bool vertical = c.code == kTthSINGLELINKV || c.code == kTthDOUBLELINKV;
    if (!horizontal && !vertical) continue;
    const int32_t p0 = c.parameters[0], p1 = c.parameters[1];
    // A link spanning 2 units or less on its axis is too narrow to interpolate between.
    if (!Valid(p0) || !Valid(p1) || std::abs(C(vertical, p0) - C(vertical, p1)) <= 2) continue;
    for (Candidate& q : candidates) {
      // A neighbour of a linked point counts as held on that link's axis and gets no interpolation
      // there.
      if (Neighbours(q.p, p0) || Neighbours(q.p, p1)) {
        (horizontal ? q.doneX : q.doneY) = true;
        continue;
      }
      const auto between = [&](bool yAxis) {
        const int32_t v = C(yAxis, q.p);
        return std::min(C(yAxis, p0), C(yAxis, p1)) < v && v < std::max(C(yAxis, p0), C(yAxis, p1));
      };
      if (!q.doneX && horizontal && between(false)) {
        Append(new TTH_COMMAND_INTERPOLATEH(q.p, p0, p1, -1));
        q.doneX = true;
      } else if (!q.doneY && vertical && between(true)) {
        Append(new TTH_COMMAND_INTERPOLATEV(q.p, p0, p1, -1));
        q.doneY = true;
      }
    }
  }
  // Extents: the aligned points for y, the linked points for x (first found wins ties).
  int32_t lowest = -1, highest = -1, leftmost = -1, rightmost = -1;
  for (int32_t i = 0; i < it_.CommandCount(); ++i) {
    const TTH_COMMAND& c = *it_.Command(i);
    if (c.code == kTthALIGNTOP || c.code == kTthALIGNBOTTOM || c.code == kTthALIGNV) {
      const int32_t p = c.parameters[0];
      if (!Valid(p)) continue;
      if (lowest < 0 || Y(p) < Y(lowest)) lowest = p;
      if (highest < 0 || Y(p) > Y(highest)) highest = p;
    } else if (c.code == kTthSINGLELINKH || c.code == kTthDOUBLELINKH) {
      int32_t p0 = c.parameters[0], p1 = c.parameters[1];
      if (!Valid(p0) || !Valid(p1)) continue;
      if (X(p1) < X(p0)) std::swap(p0, p1);
      if (leftmost < 0 || X(p0) < X(leftmost)) leftmost = p0;
      if (rightmost < 0 || X(p1) > X(rightmost)) rightmost = p1;
    }
  }
  // The comparisons are strict, so a point level with or beyond the outermost held points stays
  // untouched, and so does every point when both references are the same node.
  for (const Candidate& q : candidates) {
    if (!q.doneX && leftmost >= 0 && X(leftmost) < X(q.p) && X(q.p) < X(rightmost))
      Append(new TTH_COMMAND_INTERPOLATEH(q.p, leftmost, rightmost, -1));
    if (!q.doneY && lowest >= 0 && Y(lowest) < Y(q.p) && Y(q.p) < Y(highest))
      Append(new TTH_COMMAND_INTERPOLATEV(q.p, lowest, highest, -1));
  }
}

// Gathers the hints of both directions, replaces the interpreter's program and runs the passes in
// order: vertical, horizontal, then extrema, which needs the claims and commands of the other two.
void Autohinter::Run() {
  std::vector<Link> yLinks, xLinks;
  HINTS* hints = g_->hints;
  for (int32_t direction : {kHorizontal, kVertical}) {
    // Horizontal stems fix heights, so their links drive the y pass; vertical stems drive the x
    // pass. Explicit links are put before those derived from stems.
    std::vector<Link>& into = direction == kHorizontal ? yLinks : xLinks;
    if (const HintLinks* own = hints->Links(direction)) {
      for (int32_t i = 0; i < own->count; ++i)
        into.push_back({own->data[i].first, own->data[i].second});
    }
    const HINTS_STEMS* stems = hints->Stems(direction);
    for (int32_t i = 0; stems != nullptr && i < stems->count; ++i) {
      HINT_LINK link;
      if (link.FromStem(g_, stems->Get(i), direction, 0))
        into.push_back({link.first, link.second < 0 ? -1 : link.second});
    }
  }
  it_.ClearProgram();
  VerticalPass(yLinks);
  std::vector<XLink> x;
  // The chain layouts need every link to have two valid edges and at most three links in all; a
  // single faulty or one-edged link sends the glyph to General, which skips just that link.
  bool special = xLinks.size() <= 3;
  for (const Link& l : xLinks) {
    if (!Valid(l.a) || !Valid(l.b)) {
      special = false;
      continue;
    }
    XLink r{l.a, X(l.a), l.b, X(l.b)};
    if (r.rightX < r.leftX) r = {l.b, X(l.b), l.a, X(l.a)};
    x.push_back(r);
  }
  bool applied = false;
  if (special) {
    std::stable_sort(x.begin(), x.end(),
                     [](const XLink& l, const XLink& r) { return l.leftX < r.leftX; });
    // ThreeStems refuses before it appends anything, so TwoStems, and after it General, start with
    // an untouched horizontal program.
    applied = ThreeStems(x) || TwoStems(x);
  }
  if (!applied) General(xLinks);
  if (mask_ & kMaskExtrema) Extrema();
}

}  // namespace

// Entry point for one glyph. Without outline nodes or hints, or with a marked contour, it returns
// before the program is cleared, so an existing program is kept.
void TTH_INTERPRETER::AutoHintContour(GLYPH* g, int32_t autohintMask) {
  if (g == nullptr || g->hints == nullptr || g->nodeCount == 0 || g->HasMarkedContour()) return;
  HINTS* hints = g->hints;
  const bool anyHints = (hints->horizontal != nullptr && hints->horizontal->count > 0) ||
                        (hints->vertical != nullptr && hints->vertical->count > 0) ||
                        (hints->horizontalLinks != nullptr && hints->horizontalLinks->count > 0) ||
                        (hints->verticalLinks != nullptr && hints->verticalLinks->count > 0);
  if (!anyHints) return;
  // The shared state must describe this glyph before the passes start, and it is reset after them
  // so that no pointer to the glyph or interpreter outlives the call.
  TTH_AUTOHINT_STATE& state = AutohintState();
  state.interpreter = this;
  state.outline = g;
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int32_t i = 0; i < g->nodeCount; ++i) {
    const SHORTPOINT p = g->OnPoint(g->GetNode(i), 0);
    if (i == 0 || p.x < x0) x0 = p.x;
    if (i == 0 || p.x > x1) x1 = p.x;
    if (i == 0 || p.y < y0) y0 = p.y;
    if (i == 0 || p.y > y1) y1 = p.y;
  }
  // Middle of the box around all nodes, control points included, relative to the origin: x from 50
  // to 450 with origin 0 gives 250.
  state.centreX = (x0 + x1) / 2 - originX;
  state.centreY = (y0 + y1) / 2 - originY;
  Autohinter(*this, g, autohintMask).Run();
  ResetAutohintState();
}

}  // namespace fontlib
