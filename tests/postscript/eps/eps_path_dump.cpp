#include "tests/postscript/eps/eps_path_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "model/paths/path_messages.h"
#include "tests/support/run_program.h"

namespace eps_testing {
namespace {

void Add(std::vector<Subpath>& out, char kind, std::initializer_list<double> values) {
  if (kind == 'M') out.emplace_back();
  if (out.empty()) out.emplace_back();
  out.back().kinds.push_back(kind);
  out.back().coordinates.insert(out.back().coordinates.end(), values);
}

std::vector<Subpath>& WalkOut(PathWalkContext& c) { return *static_cast<std::vector<Subpath>*>(c.user); }
double D(Fixed v) { return v / 65536.0; }

// The subpaths of a read, a closing line back to the start left out (closed and open
// contours that end on their start compare alike).
std::vector<Subpath> Normalised(std::vector<Subpath> subpaths) {
  for (Subpath& s : subpaths) {
    const size_t n = s.coordinates.size();
    if (s.kinds.size() > 1 && s.kinds.back() == 'L' && n >= 4 && s.coordinates[n - 2] == s.coordinates[0] &&
        s.coordinates[n - 1] == s.coordinates[1]) {
      s.kinds.pop_back();
      s.coordinates.resize(n - 2);
    }
  }
  std::erase_if(subpaths, [](const Subpath& s) { return s.kinds.size() < 2; });
  return subpaths;
}

// Ghostscript's path dump: "M x y", "L x y", "C x1 y1 x2 y2 x3 y3", "Z" lines.
std::vector<Subpath> ParseDump(const std::string& dump) {
  std::vector<Subpath> out;
  std::istringstream in(dump);
  std::string word;
  while (in >> word) {
    if (word == "M" || word == "L") {
      double x, y;
      in >> x >> y;
      Add(out, word[0], {x, y});
    } else if (word == "C") {
      double v[6];
      for (double& x : v) in >> x;
      Add(out, 'C', {v[0], v[1], v[2], v[3], v[4], v[5]});
    }
  }
  // The same shape painted twice (filled, then stroked) is one outline.
  std::vector<Subpath> unique;
  for (const Subpath& s : Normalised(out)) {
    const bool seen = std::any_of(unique.begin(), unique.end(), [&](const Subpath& u) {
      return u.kinds == s.kinds && u.coordinates == s.coordinates;
    });
    if (!seen) unique.push_back(s);
  }
  return unique;
}

}  // namespace

std::vector<Subpath> SubpathsOf(ObjRef path) {
  std::vector<Subpath> out;
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.moveto = [](Fixed x, Fixed y, PathWalkContext& w) { Add(WalkOut(w), 'M', {D(x), D(y)}); };
  c.lineto = [](Fixed x, Fixed y, PathWalkContext& w) { Add(WalkOut(w), 'L', {D(x), D(y)}); };
  c.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& w) {
    Add(WalkOut(w), 'C', {D(x1), D(y1), D(x2), D(y2), D(x3), D(y3)});
  };
  c.closepath = nullptr;
  c.user = &out;
  PathForAll(path, c);
  return Normalised(out);
}

// Each subpath of one list matches one of the other's, kinds equal and coordinates within
// 1/65536 (and the two lists are as long).
bool SameMultiset(const std::vector<Subpath>& ours, std::vector<Subpath> theirs, std::string* why) {
  if (ours.size() != theirs.size()) {
    *why = "counts " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size());
    return false;
  }
  for (const Subpath& s : ours) {
    const auto match = std::find_if(theirs.begin(), theirs.end(), [&](const Subpath& t) {
      if (t.kinds != s.kinds || t.coordinates.size() != s.coordinates.size()) return false;
      for (size_t i = 0; i < s.coordinates.size(); ++i) {
        if (std::fabs(t.coordinates[i] - s.coordinates[i]) > 1.0 / 65536 + 1e-9) return false;
      }
      return true;
    });
    if (match == theirs.end()) {
      std::ostringstream text;
      text << "no match for a subpath starting at " << s.coordinates[0] << " " << s.coordinates[1];
      *why = text.str();
      return false;
    }
    theirs.erase(match);
  }
  return true;
}


// Ghostscript keeps paths in device units of 1/256 pixel: at 72 × 256 pixels an inch they
// hold a point to well within 1/65536.
// What ghostscript draws for the file, run after a prolog that prints every painted or
// clipped path in default user space instead of painting it.
std::vector<Subpath> GhostscriptSubpaths(const std::string& text, const quill::testing::ScratchDir& scratch) {
  const std::string prolog_path = scratch.Path("dump.ps");
  const std::string file_path = scratch.Path("art.eps");
  const std::string prolog =
      "/__numbers { {20 string cvs print ( ) print} forall (\\n) print } bind def\n"
      "/__dump { gsave matrix defaultmatrix setmatrix\n"
      "  { (M ) print 2 array astore __numbers }\n"
      "  { (L ) print 2 array astore __numbers }\n"
      "  { (C ) print 6 array astore __numbers }\n"
      "  { (Z\\n) print } pathforall grestore } bind def\n"
      "/fill { __dump newpath } bind def /eofill { __dump newpath } bind def\n"
      "/stroke { __dump newpath } bind def /clip { newpath } bind def /eoclip { newpath } bind def\n";
  quill::testing::WriteFileBytes(prolog_path, std::vector<uint8_t>(prolog.begin(), prolog.end()));
  quill::testing::WriteFileBytes(file_path, std::vector<uint8_t>(text.begin(), text.end()));
  const auto run = quill::testing::RunProgram(
      {{"gs", "-q", "-dSAFER", "-sDEVICE=nullpage", "-r18432", "-dBATCH", "-dNOPAUSE", prolog_path, file_path}, "", "", true});
  EXPECT_EQ(run.status, 0) << run.errors;
  return ParseDump(run.output);
}

}  // namespace eps_testing
