// The kerning and metrics classes file written and read back, the assistance files and the
// plain class list, the answers to glyphs the font lacks, and names that break the
// feature-file rules kept out of the class list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/classes_file.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

struct ClassFont {
  testing::LibraryScope library;
  FONT font{1};
  ClassFont() {
    for (const char* name : {"A", "B", "O", "Q", "dieresis"}) testing::AppendNamed(font, name);
  }
  int32_t Read(std::string text, FONT::MissingGlyphsCallback ask = nullptr, void* context = nullptr) {
    return font.ReadClassesFile(256, text.data(), ask, context);
  }
  std::vector<std::string> Classes() const {
    std::vector<std::string> out;
    for (int32_t c = 0; c < font.classes.count; ++c) out.emplace_back(font.classes.data[c]);
    return out;
  }
  // The flags of class c as the font keeps them.
  template <class Record>
  Record Flags(void (FONT::*load)(ITEMARRAY<Record>*) const, int32_t c) {
    ITEMARRAY<Record> records;
    (font.*load)(&records);
    const Record r = records.data[c];
    records.Clear();
    return r;
  }
  KERN_CLASS_INFO Kerning(int32_t c) { return Flags(&FONT::LoadKerningClassFlags, c); }
  METRICS_CLASS_INFO Metrics(int32_t c) { return Flags(&FONT::LoadMetricsClassFlags, c); }
};

TEST(ClassesFile, BlocksWithFlagsReadWriteAndReadBack) {
  ClassFont t;
  ASSERT_EQ(t.Read("%%ZENTRAK CLASSES\n"
                   "%%CLASS _O\n%%GLYPHS O' Q\n%%KERNING LR 3\n%%metrics lrw 50 3\n%%END\n"
                   "%%CLASS plain\r\n%%GLYPHS A B\r\n%%END\r\n"
                   "%%CLASS _lost\n%%GLYPHS A\n"),
            0);
  ASSERT_EQ(t.Classes(), (std::vector<std::string>{"_O: O' Q", "plain: A B"})) << "a class without its end is lost";
  const KERN_CLASS_INFO k = t.Kerning(0);
  EXPECT_EQ(k.left, 1);
  EXPECT_EQ(k.right, 1);
  EXPECT_EQ(k.tag, 3);
  const METRICS_CLASS_INFO m = t.Metrics(0);
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.right, 1);
  EXPECT_EQ(m.width, 1);
  EXPECT_EQ(m.value, 50);
  EXPECT_EQ(m.tag, 3);
  EXPECT_EQ(m.mode, 0);
  EXPECT_EQ(t.font.GetGlyph(2)->keyedClasses.count, 1) << "O is the key glyph of _O";

  std::ostringstream written;
  EXPECT_EQ(t.font.WriteClassesFile(written), 0);
  EXPECT_EQ(written.str(),
            "%%ZENTRAK CLASSES\n%%CLASS _O\n%%GLYPHS  O' Q\n%%KERNING LR 3\n%%METRICS LRW 50 3\n%%END\n"
            "%%CLASS plain\n%%GLYPHS  A B\n%%END\n");
  ClassFont u;
  ASSERT_EQ(u.Read(written.str()), 0);
  EXPECT_EQ(u.Classes(), t.Classes());
  EXPECT_EQ(u.Metrics(0).value, 50);
  // A class of the same name is replaced, its flags with it.
  ASSERT_EQ(u.Read("%%ZENTRAK CLASSES\n%%CLASS _O\n%%GLYPHS Q\n%%METRICS W% 20 0\n%%END"), 0);
  EXPECT_EQ(u.Classes(), (std::vector<std::string>{"_O: Q", "plain: A B"}));
  EXPECT_EQ(u.Kerning(0).left, 0);
  EXPECT_EQ(u.Metrics(0).mode, 1);
  EXPECT_EQ(u.Metrics(0).width, 1);
}

TEST(ClassesFile, MetricsValueWithoutFlagsIsNotWritten) {
  ClassFont t;
  ASSERT_EQ(t.Read("%%ZENTRAK CLASSES\n%%CLASS m %%GLYPHS A %%METRICS - 40 2 %%END"), 0);
  ASSERT_EQ(t.Classes(), (std::vector<std::string>{"m: A"}));
  EXPECT_EQ(t.Metrics(0).value, 40);
  std::ostringstream written;
  t.font.WriteClassesFile(written);
  EXPECT_EQ(written.str().find("%%METRICS"), std::string::npos);
}

int AnswerWith(const std::vector<std::string>& names, void* context) {
  auto* seen = static_cast<std::pair<int, std::vector<std::string>>*>(context);
  seen->second = names;
  return seen->first;
}

TEST(ClassesFile, GlyphsTheFontLacksByTheAnswer) {
  const std::string file =
      "%%ZENTRAK CLASSES\n%%CLASS mixed\n%%GLYPHS A Adieresis\n%%END\n%%CLASS gone\n%%GLYPHS Zed Adieresis\n%%END\n";
  {
    ClassFont t;
    std::pair<int, std::vector<std::string>> seen{kClassesKeepKnownGlyphs, {}};
    ASSERT_EQ(t.Read(file, AnswerWith, &seen), 0);
    EXPECT_EQ(seen.second, (std::vector<std::string>{"Adieresis", "Zed"})) << "each name once";
    EXPECT_EQ(t.Classes(), (std::vector<std::string>{"mixed: A"})) << "a class of unknown glyphs disappears";
  }
  {
    ClassFont t;
    std::pair<int, std::vector<std::string>> seen{kClassesBuildMissingGlyphs, {}};
    ASSERT_EQ(t.Read(file, AnswerWith, &seen), 0);
    EXPECT_EQ(t.Classes().size(), 2u);
    GLYPH* built = t.font.FindGlyphNamed("Adieresis");
    ASSERT_NE(built, nullptr) << "made from A and dieresis";
    EXPECT_EQ(built->label, kClassesBuiltGlyphMark);
  }
  {
    ClassFont t;
    std::pair<int, std::vector<std::string>> seen{1, {}};
    ASSERT_EQ(t.Read(file, AnswerWith, &seen), 0);
    EXPECT_EQ(t.Classes(), (std::vector<std::string>{"mixed: A Adieresis", "gone: Zed Adieresis"}));
  }
}

TEST(ClassesFile, NamesOutsideTheFeatureFileRulesAndLongLines) {
  ClassFont t;
  std::string longGlyphs;
  for (int i = 0; i < 20000; ++i) longGlyphs += " A";
  ASSERT_EQ(t.Read("%%ZENTRAK CLASSES\n"
                   "%%CLASS bad];@x\n%%GLYPHS A\n%%END\n"
                   "%%CLASS ok\n%%GLYPHS A B];sub 9lives\n%%END\n"
                   "%%CLASS long\n%%GLYPHS" + longGlyphs + "\n%%END\n"),
            0);
  ASSERT_EQ(t.Classes().size(), 2u);
  EXPECT_EQ(t.Classes()[0], "ok: A") << "glyph names outside the rules are passed over";
  EXPECT_EQ(t.Classes()[1].size(), std::string("long:").size() + longGlyphs.size());
  EXPECT_EQ(t.Read("%%SOMETHING ELSE\n"), -1);
}

TEST(ClassesFile, AssistanceFilesAndPlainList) {
  ClassFont t;
  ASSERT_EQ(t.Read("%%ZENTRAK METRICS ASSISTANCE\n%%CLASSES\n_O: O Q\t\n bad: A\nx];y: A\n%%CLASSES_END\n"
                   "_O 20 1025 0\nmissing 1 1 1\n_O 30\n"),
            0);
  ASSERT_EQ(t.Classes(), (std::vector<std::string>{"_O: O Q"}));
  EXPECT_EQ(t.Metrics(0).value, 20);
  EXPECT_EQ(t.Metrics(0).left, 1);
  EXPECT_EQ(t.Metrics(0).mode, 0) << "absolute";
  ASSERT_EQ(t.font.ReadMetricsClasses(256, "%%ZENTRAK METRICS ASSISTANCE\n_O 20 1026 4\n"), 0);
  EXPECT_EQ(t.Metrics(0).mode, 1) << "a percentage";
  EXPECT_EQ(t.Metrics(0).tag, 4);

  ASSERT_EQ(t.Read("%%ZENTRAK KERNING ASSISTANCE\n\n_O 2048 7\n"), 0);
  EXPECT_EQ(t.Kerning(0).left, 0);
  EXPECT_EQ(t.Kerning(0).right, 1);
  EXPECT_EQ(t.Kerning(0).tag, 7);
  EXPECT_EQ(t.font.ReadKerningClasses(256, ""), -1);
  EXPECT_EQ(t.font.ReadKerningClasses(256, "%%ZENTRAK METRICS ASSISTANCE\n"), -1);

  ASSERT_EQ(t.Read("_O: A\n% a comment: here\nsecond: B\nno colon\nthird: A\n"), 0);
  EXPECT_EQ(t.Classes(), (std::vector<std::string>{"_O: O Q", "_O: A", "second: B"})) << "a list adds, even twice";
}

}  // namespace
}  // namespace fontlib
