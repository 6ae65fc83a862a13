// Paths of EPS artwork as lists of subpaths, for comparing what the reader builds with what
// ghostscript draws: the reader's composite path walked, ghostscript's painted paths printed
// by a prolog run before the file, both without closing lines back to the start and without
// single points, compared as multisets within 1/65536.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "tests/support/test_files.h"

namespace eps_testing {

// One subpath as its points in order, each tagged with its segment kind ('M', 'L', 'C').
struct Subpath {
  std::vector<char> kinds;
  std::vector<double> coordinates;
};

std::vector<Subpath> SubpathsOf(ObjRef path);
// What ghostscript draws running `text` (its own procset included), repeats dropped.
std::vector<Subpath> GhostscriptSubpaths(const std::string& text, const quill::testing::ScratchDir& scratch);
bool SameMultiset(const std::vector<Subpath>& ours, std::vector<Subpath> theirs, std::string* why);

}  // namespace eps_testing
