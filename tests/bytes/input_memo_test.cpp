#include "bytes/input_memo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An entry lives through the round that met it and the next one; a round that meets it again
// carries it on, one that does not lets it go at the round after.
TEST(RoundMemo, EntriesLastTheRoundThatMetThemAndTheNext) {
  RoundMemo<int> memo;
  memo.Put("kept", 1);
  memo.Put("dropped", 2);
  memo.BeginRound();
  ASSERT_NE(memo.Find("kept"), nullptr);
  memo.BeginRound();
  EXPECT_EQ(memo.Find("dropped"), nullptr);
  ASSERT_NE(memo.Find("kept"), nullptr);
  EXPECT_EQ(*memo.Find("kept"), 1);
  memo.BeginRound();
  memo.BeginRound();
  EXPECT_EQ(memo.Find("kept"), nullptr);
}

// Put keeps a value this round already holds and replaces one only the last round met;
// Entry makes an empty value once and hands the same one back; Forget empties both rounds.
TEST(RoundMemo, PutEntryAndForget) {
  RoundMemo<std::string> memo;
  memo.Put("a", "first");
  memo.Put("a", "second");
  EXPECT_EQ(*memo.Find("a"), "first");
  memo.BeginRound();
  memo.Put("a", "third");
  EXPECT_EQ(*memo.Find("a"), "third");
  std::string& made = memo.Entry("b");
  EXPECT_TRUE(made.empty());
  made = "filled";
  EXPECT_EQ(&memo.Entry("b"), &made);
  memo.Forget();
  EXPECT_EQ(memo.Find("a"), nullptr);
  EXPECT_EQ(memo.Find("b"), nullptr);
}

}  // namespace
