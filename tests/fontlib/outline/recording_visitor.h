// A visitor that writes every event it receives as a line of text, for comparing event
// sequences in tests.
#pragma once

#include <string>

#include "fontlib/outline/contour_iterator.h"

namespace fontlib::test {

inline std::string Pt(const POINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Each event appends one newline-terminated line, so a test can compare a whole sequence with one
// string. Begin does not clear the log; outlines sent one after another pile up in it.
class RecordingVisitor : public CONTOUR_ITERATOR {
 public:
  std::string log;
  void Begin() override { log += "Begin\n"; }
  void MoveTo(const POINT& p, int mark) override {
    log += "MoveTo " + Pt(p) + (mark ? " marked" : "") + "\n";
  }
  void QuadTo(const SHORTSPLINE& q, int endsAtNode) override {
    log += "QuadTo " + Pt(q.p0) + " " + Pt(q.p1) + " " + Pt(q.p2) + " " + std::to_string(endsAtNode) + "\n";
  }
  void CurveTo(const CURVE& c) override {
    log += "CurveTo " + Pt(c.p0) + " " + Pt(c.p1) + " " + Pt(c.p2) + " " + Pt(c.p3) + "\n";
  }
  void LineSegment(const VECTOR& l) override { log += "LineSegment " + Pt(l.p0) + " " + Pt(l.p1) + "\n"; }
  void LineTo(const POINT& p) override { log += "LineTo " + Pt(p) + "\n"; }
  // Close returns 7 and End returns 9, so a test can tell which of the two results a caller passed
  // on.
  int Close() override {
    log += "Close\n";
    return 7;
  }
  int End() override {
    log += "End\n";
    return 9;
  }
};

}  // namespace fontlib::test
