// The simple stem finder: opposite straight edges paired into stems of one direction, within
// 1 % … 50 % of the em, overlapping along the other axis, at most 16.
#include "model/hints/stem_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "tests/model/hints/hint_test_support.h"

namespace {

using Edge = std::vector<double>;  // x0, y0, x1, y1

// A vector object whose list of type t holds the edges given for t.
ObjRef Vectors(const std::vector<std::vector<Edge>>& byType) {
  const ObjRef vectors = ObjectNew(kClassCharVect);
  for (size_t t = 0; t < byType.size(); ++t) {
    const ObjRef list = ObjectNewSetCap(kClassHintVect, 4);
    for (size_t i = 0; i < byType[t].size(); ++i) {
      HintVector v;
      for (int k = 0; k < 4; ++k) v.v[k] = U(byType[t][i][static_cast<size_t>(k)]);
      PutNdxVector(list, static_cast<int32_t>(i), v);
    }
    ArrayEnsureIndex(vectors, static_cast<int32_t>(t));
    const uint32_t handle = list;
    std::memcpy(ArrayItemPtr(HandleData(vectors), static_cast<int32_t>(t)), &handle, sizeof handle);
  }
  return vectors;
}

std::vector<std::pair<double, double>> Found(ObjRef set, int32_t kind) {
  std::vector<std::pair<double, double>> out;
  const ObjRef list = GetHintOfType(set, kind, 1);
  Hint h;
  for (int32_t i = 0; list != kNullObject && GetNdxHint(list, i, &h); ++i)
    out.emplace_back(h.v[0] / 65536.0, h.v[1] / 65536.0);
  return out;
}

class StemFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = NewFontWithEm(1000);
    bool created = false;
    character_ = Retain(FontGetChar(font_, 65, &created, true));
    AddRectangle(character_, 0, 0, 600, 700);
    set_ = Retain(ObjectNew(kClassCharHint));
  }
  void TearDown() override {
    Release(set_);
    Release(character_);
    Release(font_);
  }
  ObjRef font_ = kNullObject, character_ = kNullObject, set_ = kNullObject;
};

TEST_F(StemFinderTest, PairsOppositeEdgesWithinTheWidthLimits) {
  struct Case {
    const char* what;
    Edge b;
    std::vector<std::pair<double, double>> found;
  };
  const Edge a = {100, 0, 100, 700};
  const std::vector<Case> cases = {
      {"a stem (the edge farther from the left goes first)", {180, 600, 180, 100}, {{180, 100}}},
      {"0.5 % of the em apart", {105, 600, 105, 100}, {}},
      {"50 % of the em apart", {600, 600, 600, 100}, {{600, 100}}},
      {"no overlap", {180, 900, 180, 800}, {}},
  };
  for (const Case& c : cases) {
    SetCharHintDefaults(set_, 1);
    const ObjRef vectors = Vectors({{a}, {c.b}});
    FindStemHints(character_, vectors, 0, set_);
    EXPECT_EQ(Found(set_, 0), c.found) << c.what;
    SendFree(vectors);
  }
  // Defaults without bit 0 empty the list.
  SetCharHintDefaults(set_, 0);
  const ObjRef vectors = Vectors({{a}, {cases[0].b}});
  FindStemHints(character_, vectors, 0, set_);
  EXPECT_TRUE(Found(set_, 0).empty());
  SendFree(vectors);
}

TEST_F(StemFinderTest, NeverMoreThanSixteenAndHorizontalStemsFromHorizontalEdges) {
  std::vector<Edge> lefts;
  for (int i = 0; i < 20; ++i) lefts.push_back({100.0 + 3 * i, 0, 100.0 + 3 * i, 700});
  SetCharHintDefaults(set_, 1);
  const ObjRef vectors = Vectors({lefts, {{400, 600, 400, 100}}});
  FindStemHints(character_, vectors, 0, set_);
  EXPECT_EQ(Found(set_, 0).size(), 16u);
  SendFree(vectors);
  const ObjRef horizontal = Vectors({{}, {}, {{500, 0, 100, 0}}, {{0, 80, 600, 80}}});
  FindStemHints(character_, horizontal, 1, set_);
  const auto found = Found(set_, 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::minmax(found[0].first, found[0].second), std::minmax(0.0, 80.0));
  SendFree(horizontal);
}

}  // namespace
