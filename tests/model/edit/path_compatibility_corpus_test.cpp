// The compatibility matching on a real family: for every glyph that has the same number of
// contours in the regular and the bold weight, the contours are matched (by features, then
// pairwise where that leaves the counts apart) and must end with equal point counts, every
// point of the result lying on the contour it was added to.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "glyph_outline_paths.h"
#include "model/edit/path_compatibility.h"
#include "model/edit/path_matching.h"
#include "model/edit/segment_insertion.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

namespace path_compatibility_corpus_test {
namespace {

constexpr Fixed kHalfUnit = 0x8000;
constexpr const char* kRegular = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
constexpr const char* kBold = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-bold.otf";

// Whether every on-curve point of `path` lies within half a unit of `original`.
bool OnItsOldOutline(ObjRef path, ObjRef original) {
  PathTriple t{};
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathGetTriple(path, i, t);
    if (PathNearestSegment(original, t.on.x, t.on.y, kHalfUnit, nullptr) < 0) return false;
  }
  return true;
}

TEST(PathCompatibilityCorpus, RegularAndBoldContoursEndWithEqualCounts) {
  const std::vector<GlyphOutline> regular = LoadGlyphOutlines(kRegular), bold = LoadGlyphOutlines(kBold);
  if (regular.empty() || bold.empty()) GTEST_SKIP() << "the font package is not installed";
  std::map<unsigned, const GlyphOutline*> bold_by_index;
  for (const GlyphOutline& g : bold) bold_by_index[g.index] = &g;
  int pairs = 0, equal = 0, declined = 0, off_outline = 0;
  for (const GlyphOutline& r : regular) {
    const auto found = bold_by_index.find(r.index);
    if (found == bold_by_index.end() || found->second->contours.size() != r.contours.size()) continue;
    const ObjRef a = OutlineOfGlyph(r), b = OutlineOfGlyph(*found->second);
    const ObjRef old_a = static_cast<ObjRef>(Send(a, kMsgClone)), old_b = static_cast<ObjRef>(Send(b, kMsgClone));
    const ObjRef la = CompPathList(a), lb = CompPathList(b);
    for (int32_t k = 0; k < MListSize(la) && k < MListSize(lb); ++k) {
      const ObjRef pa = MListAt(la, k), pb = MListAt(lb, k);
      ++pairs;
      if (!PathsMakeCompatible({pa, pb}, {})) ++declined;
      if (PathCountTriples(pa) != PathCountTriples(pb)) PathPairMakeCompatible(pa, pb);
      if (PathCountTriples(pa) == PathCountTriples(pb)) {
        ++equal;
      } else {
        ADD_FAILURE() << "glyph " << r.index << " contour " << k << ": " << PathCountTriples(pa) << " and "
                      << PathCountTriples(pb) << " points, from " << PathCountTriples(MListAt(CompPathList(old_a), k))
                      << " and " << PathCountTriples(MListAt(CompPathList(old_b), k));
      }
      if (!OnItsOldOutline(pa, MListAt(CompPathList(old_a), k)) || !OnItsOldOutline(pb, MListAt(CompPathList(old_b), k))) {
        ++off_outline;
      }
    }
    for (ObjRef o : {a, b, old_a, old_b}) SendFree(o);
  }
  std::printf("contour pairs %d, equal counts %d, declined by the feature match %d, off their outline %d\n", pairs,
              equal, declined, off_outline);
  EXPECT_GT(pairs, 100);
  EXPECT_EQ(equal, pairs);
  EXPECT_EQ(off_outline, 0);
}

}  // namespace
}  // namespace path_compatibility_corpus_test
