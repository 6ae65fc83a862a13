// The stored points and path flags of an outline's contours, kept aside so that an edit can
// change the kept copy and an undo record hold only what the edit changed: exchanging the kept
// points with the contours' own puts one state aside and brings the other in, and exchanging
// again restores the first exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "model/paths/cubic_path.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

class KeptContourPoints {
 public:
  KeptContourPoints() = default;
  KeptContourPoints(const KeptContourPoints&) = default;
  KeptContourPoints& operator=(const KeptContourPoints&) = default;
  // Gives the room of the points back for the next outline kept: an edit over many glyphs
  // keeps one outline per glyph, and their undo records are freed together.
  ~KeptContourPoints();

  // Keeps the points and flags of every contour of `outline` as they are now, when the
  // outline is a composite of distinct cubic contours alone (OutlinePlainCubicContours) that
  // nothing else holds: neither the outline, its list nor any contour is retained more than
  // once, so no other holder can see their points change in place. False, nothing kept,
  // otherwise.
  bool Keep(ObjRef outline);
  // OutlineTransformAndRefresh of the outline kept, given a flat record, done on the kept
  // points and flags alone: they take what its contours would hold after it, and `seen`, when
  // given, what its look would see (ContoursSeenBy). The outline is left as it is.
  void TransformAndRefresh(const XformRecord& t, CubicPointsSeen* seen);
  // Exchanges the kept points and flags with those of `outline`'s contours when it is the
  // outline kept and still lists the contours kept, each with the count kept. False, nothing
  // changed, otherwise.
  bool Exchange(ObjRef outline);
  // Stores the kept points and flags into the contours of `outline`, another outline of as
  // many contours of the same counts (a copy of the outline kept). False, nothing changed,
  // otherwise.
  bool StoreInto(ObjRef outline) const;

 private:
  struct Contour {
    ObjRef path = kNullObject;
    int32_t count = 0;
    uint32_t flags = 0;
  };
  struct Room {
    std::vector<Contour> contours;
    // The contours' points one after another from the start; the points past them are
    // spare room.
    std::vector<PathPoint> points;
  };
  // Rooms given back, emptied, for the next outlines kept.
  static std::vector<Room>& SpareRooms();

  ObjRef outline_ = kNullObject;
  Room room_;
};
