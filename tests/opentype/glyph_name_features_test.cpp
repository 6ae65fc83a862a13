// Features inferred from glyph names: the tag tables and script ranges, the name analysis,
// the feature-file statements, and a generated file compiled by feaLib against a font built
// with those glyph names.
#include <gtest/gtest.h>

#include <cstdarg>
#include <fstream>
#include <sstream>

#include "opentype/glyph_name_features.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace OTFeatures {
namespace {

using quill::testing::RunProgram;
using quill::testing::ScratchDir;

class RecordingHandler : public IErrorHandler {
 public:
  int Report(int severity, const char* format, ...) override {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages.push_back(std::to_string(severity) + " " + text);
    return 0;
  }
  std::vector<std::string> messages;
};

TEST(GlyphNameFeatures, TagTablesFollowTheRegistry) {
  EXPECT_EQ(TagTables::Scripts().size(), 90u);
  EXPECT_EQ(TagTables::Features().size(), 130u);
  const auto& languages = TagTables::Languages();
  ASSERT_EQ(languages.size(), 390u);
  const auto deu = std::find(languages.begin(), languages.end(), "DEU");
  ASSERT_NE(deu, languages.end());
  EXPECT_EQ(*(deu + 1), "dflt");
  EXPECT_EQ(languages.front(), "ABA");
  EXPECT_EQ(languages.back(), "ZUL");
  EXPECT_EQ(std::set<std::string>(languages.begin(), languages.end()).size(), 390u);

  TagTables tags;
  struct Case {
    const char* tag;
    bool script, language, feature;
  } cases[] = {{"latn", true, false, false}, {"lao ", true, false, false}, {"dflt", false, true, false},
               {"SRB", false, true, false},  {"SRB ", false, false, false}, {"HO", false, false, false},
               {"smcp", false, false, true}, {"ss20", false, false, true},   {"c2sc", false, false, true},
               {"2sc", false, false, false}, {"xyzw", false, false, false}};
  for (const Case& k : cases) {
    EXPECT_EQ(tags.IsScript(k.tag), k.script) << k.tag;
    EXPECT_EQ(tags.IsLanguage(k.tag), k.language) << k.tag;
    EXPECT_EQ(tags.IsFeature(k.tag), k.feature) << k.tag;
  }
}

TEST(GlyphNameFeatures, ScriptMapGivesTheScriptOfACodePoint) {
  ScriptMap map;
  struct Case {
    uint32_t code;
    const char* tag;
  } cases[] = {{0x41, "latn"}, {0x30, "unkn"}, {0x416, "cyrl"}, {0x4E00, "hani"}, {0x10000, "unkn"},
               {0x22, "unkn"}, {0x23, "latn"}, {0xFFFE, "unkn"}, {0x5D0, "hebr"}};
  for (const Case& k : cases) EXPECT_EQ(TagToString(map.Lookup(k.code)), k.tag) << std::hex << k.code;
  EXPECT_EQ(MakeTag("latn"), 0x6E74616Cu);
  map.Read("100=grek;\n200=cyrlic\n");
  EXPECT_EQ(TagToString(map.Lookup(50)), "grek");
  EXPECT_EQ(TagToString(map.Lookup(150)), "cyrl");
  EXPECT_EQ(TagToString(map.Lookup(250)), "unkn");
}

TEST(GlyphNameFeatures, GlyphSetFindsScriptsFromCodes) {
  GlyphRecord a{"a", {0x61}}, zhe{"uni0436", {0x436}}, alef{"alef", {0x5D0}}, none{"x.notdef", {-1}};
  GlyphSet set({&a, &zhe, &alef, &none});
  EXPECT_EQ(set.ScriptNames(), (std::vector<std::string>{"DFLT", "latn", "cyrl", "hebr"}));
  EXPECT_EQ(set.DefaultScript(), "DFLTlatncyrlhebr");
  EXPECT_EQ(set.LanguageSystems().size(), 4u);
  EXPECT_EQ(set.AcceptableNames().count("uni0436"), 1u);
}

struct Analysis {
  int result;
  std::vector<std::string> baseGlyphs;
  std::string features;  // "tag/digits tag/digits"
  std::string scripts, languages;
};

Analysis Analyse(const std::string& name, const std::set<std::string>& font, RecordingHandler* handler,
                 const StandardNames* names = nullptr, std::vector<std::string> codes = {"FFFFFFFF"}) {
  NameAnalyzer analyzer(handler);
  analyzer.SetDefaultScript("DFLTlatn");
  analyzer.SetAcceptableNames(font);
  analyzer.SetStandardNames(names);
  GlyphEntry entry;
  entry.codes = codes;
  Analysis a;
  a.result = analyzer.AnalyseGlyphName(name, &entry);
  a.baseGlyphs = entry.baseGlyphs;
  if (const FeatureSpec* spec = entry.suffix.spec.get()) {
    for (const auto& [tag, digits] : spec->features.value_or(std::vector<std::pair<std::string, std::string>>{})) {
      a.features += (a.features.empty() ? "" : " ") + tag + "/" + digits;
    }
    for (const auto& s : spec->scripts.value_or(std::vector<std::string>{})) a.scripts += s;
    for (const auto& l : spec->languages.value_or(std::vector<std::string>{})) a.languages += l;
  }
  return a;
}

TEST(GlyphNameFeatures, NamesAreAnalysedIntoBaseGlyphsAndFeatures) {
  const std::set<std::string> font = {"a", "f", "i", "f.sc", "i.sc", "uni0066", "uni0069", "a.smcp"};
  StandardNames names;
  names.Read("# code name\n0066 f\n0x0069 i\nzz comment line\n0061 a 0070 !p\n0062 a\n");
  EXPECT_EQ(names.Size(), 4u);
  std::vector<std::string> codes;
  EXPECT_TRUE(names.Lookup("a", &codes));
  EXPECT_TRUE(names.Lookup("!p", &codes));
  EXPECT_FALSE(names.Lookup("zz", &codes));
  EXPECT_EQ(codes, (std::vector<std::string>{"0061", "0070"}));
  struct Case {
    const char* name;
    int result;
    std::vector<std::string> base;
    const char* features;
    const char* scripts;
    const char* languages;
  } cases[] = {
      {"a.smcp", kUsable, {"a"}, "smcp/", "", ""},
      {"a.salt2", kUsable, {"a"}, "salt/2", "", ""},
      {"f_f_i", kUsable, {"f", "f", "i"}, "liga/", "", ""},
      {"uni00660069", kUsable, {"uni0066", "uni0069"}, "liga/", "", ""},
      {"a.cyrl", kUsable, {"a"}, "locl/", "cyrl", ""},
      {"a.SRB", kUsable, {"a"}, "locl/", "", "SRB"},
      {"f_i.sc_sc..dlig", kUsable, {"f.sc", "i.sc"}, "dlig/", "", ""},
      {"f_i.sc_sc_sc..dlig", kNotRecognised, {}, "dlig/", "", ""},
      {"a.", kNoFeature, {"a"}, "", "", ""},
      {"a.smcp.salt2", kUsable, {"a"}, "salt/2", "", ""},
      {"a.smcpsalt2", kUsable, {"a"}, "smcp/ salt/2", "", ""},
      {"b.smcp", kNotRecognised, {}, "smcp/", "", ""},
      {".notdef", kNotRecognised, {}, "", "", ""},
      {"_hidden.smcp", kNotRecognised, {}, "", "", ""},
      {"a;b.smcp", kNotRecognised, {}, "", "", ""},
  };
  for (const Case& k : cases) {
    RecordingHandler handler;
    Analysis a = Analyse(k.name, font, &handler, &names);
    EXPECT_EQ(a.result, k.result) << k.name;
    EXPECT_EQ(a.baseGlyphs, k.base) << k.name;
    EXPECT_EQ(a.features, k.features) << k.name;
    EXPECT_EQ(a.scripts, k.scripts) << k.name;
    EXPECT_EQ(a.languages, k.languages) << k.name;
  }
  RecordingHandler handler;
  Analyse("f_i.sc_sc_sc..dlig", font, &handler, &names);
  EXPECT_EQ(handler.messages, (std::vector<std::string>{"1 Numbers of base and compound elements are not equal.",
                                                        "2 Glyph f_i.sc_sc_sc..dlig is not recognized"}));
  handler.messages.clear();
  // A name with a format directive is reported through the constant format.
  EXPECT_EQ(Analyse("f_%s%n", font, &handler).result, kNotRecognised);
  EXPECT_EQ(handler.messages, (std::vector<std::string>{"2 Glyph f_%s%n is not recognized"}));
  handler.messages.clear();
  EXPECT_EQ(Analyse("x_y", {}, &handler, nullptr, {}).result, kNotReachable);
  handler.messages.clear();
  EXPECT_EQ(Analyse("a.zzzz", font, &handler).features, "");
  EXPECT_EQ(handler.messages, (std::vector<std::string>{"1 Unrecognized feature tag: zzzz\n"}));
}

std::unique_ptr<GlyphEntry> Entry(const std::string& name, std::vector<std::string> base,
                                  std::vector<std::pair<std::string, std::string>> features,
                                  std::optional<std::vector<std::string>> scripts = std::nullopt,
                                  std::optional<std::vector<std::string>> languages = std::nullopt) {
  auto e = std::make_unique<GlyphEntry>();
  e->name = name;
  e->baseGlyphs = std::move(base);
  e->suffix.spec = std::make_unique<FeatureSpec>();
  e->suffix.spec->features = std::move(features);
  e->suffix.spec->scripts = std::move(scripts);
  e->suffix.spec->languages = std::move(languages);
  return e;
}

TEST(GlyphNameFeatures, FeatureFileStatements) {
  std::vector<std::unique_ptr<GlyphEntry>> entries;
  entries.push_back(Entry("f_f_i", {"f", "f", "i"}, {{"liga", ""}}));
  entries.push_back(Entry("a.smcpsalt2", {"a"}, {{"smcp", ""}, {"salt", "2"}}));
  entries.push_back(Entry("b.smcp", {"b"}, {{"smcp", ""}}));
  entries.push_back(Entry("a.SRB", {"a"}, {{"locl", ""}}, std::vector<std::string>{"DFLT", "cyrl"},
                          std::vector<std::string>{"SRB", "MKD"}));
  std::ostringstream out;
  FeatureFileWriter writer(out, nullptr);
  EXPECT_EQ(writer.Write(entries, {{"DFLT", "dflt"}, {"latn", "dflt"}}, {"DFLT", "latn"}), 0);
  EXPECT_EQ(out.str(),
            "languagesystem DFLT dflt;\r\nlanguagesystem latn dflt;\r\n"
            "lookup liga1 {\r\n\tsub f f i by f_f_i;\r\n} liga1;\r\n"
            "feature liga {\r\n\tscript DFLT;\r\n\tlookup liga1;\r\n\tscript latn;\r\n\tlookup liga1;\r\n} liga;\r\n"
            "lookup smcp1 {\r\n\tsub a by a.smcpsalt2;\r\n} smcp1;\r\n"
            "feature smcp {\r\n\tscript DFLT;\r\n\tlookup smcp1;\r\n\tscript latn;\r\n\tlookup smcp1;\r\n} smcp;\r\n"
            "lookup salt1 {\r\n\tsub a from [ a.smcpsalt2 ];\r\n} salt1;\r\n"
            "feature salt {\r\n\tscript DFLT;\r\n\tlookup salt1;\r\n\tscript latn;\r\n\tlookup salt1;\r\n} salt;\r\n"
            "lookup smcp2 {\r\n\tsub b by b.smcp;\r\n} smcp2;\r\n"
            "feature smcp {\r\n\tscript DFLT;\r\n\tlookup smcp2;\r\n\tscript latn;\r\n\tlookup smcp2;\r\n} smcp;\r\n"
            "lookup locl1 {\r\n\tsub a by a.SRB;\r\n} locl1;\r\n"
            "feature locl {\r\n\tscript cyrl;\r\n\tlanguage SRB exclude_dflt;\r\n\tlookup locl1;\r\n"
            "\tlanguage MKD exclude_dflt;\r\n\tlookup locl1;\r\n} locl;\r\n");
  EXPECT_EQ(writer.LookupName({"c2sc", ""}), "c2sc1");
  EXPECT_EQ(writer.LookupName({"2abc", ""}), "u2abc1");

  std::ostringstream nothing;
  std::vector<std::unique_ptr<GlyphEntry>> none;
  none.push_back(Entry("a.x", {"a"}, {}));
  FeatureFileWriter empty(nothing, nullptr);
  EXPECT_EQ(empty.Write(none, {{"DFLT", "dflt"}}, {"DFLT"}), 1);
  EXPECT_EQ(nothing.str(), "languagesystem DFLT dflt;\r\n");

  std::ostringstream bad;
  bad.setstate(std::ios::badbit);
  RecordingHandler handler;
  FeatureFileWriter broken(bad, &handler);
  EXPECT_EQ(broken.Write(entries, {}, {}), 8);
  EXPECT_EQ(handler.messages, (std::vector<std::string>{"2 Feature stream is bad"}));
}

TEST(GlyphNameFeatures, GeneratedFileCompilesAgainstAFontOfThoseNames) {
  const std::vector<std::string> names = {"a", "f", "i", "a.smcp", "a.salt2", "f_f_i", "uni00660069", "a.cyrl",
                                          "uni0066", "uni0069", "zhe", "a.SRB"};
  std::vector<GlyphRecord> records;
  for (const std::string& n : names) records.push_back({n, {-1}});
  records[0].codes = {0x61};
  records[1].codes = {0x66};
  records[2].codes = {0x69};
  records[10].codes = {0x436};
  std::vector<const GlyphRecord*> pointers;
  for (const auto& r : records) pointers.push_back(&r);
  GlyphSet set(pointers);
  ScratchDir dir;
  std::ofstream(dir.Path("standard.nam")) << "0066 f\n0069 i\n";
  RecordingHandler handler;
  Generator* generator = Generator::Instance();
  ASSERT_EQ(generator->GenerateFeatureFile(dir.Path("out.fea"), set, dir.Path("standard.nam"), &handler), 0);
  Generator::Release();
  std::ofstream list(dir.Path("names.txt"));
  for (const std::string& n : names) list << n << "\n";
  list.close();
  std::string output;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", std::string(QUILL_SOURCE_DIR) + "/tests/opentype/glyph_features_judge.py",
                        dir.Path("names.txt"), dir.Path("out.fea")},
                       &output),
            0)
      << output;
  EXPECT_EQ(output, "liga locl salt smcp\n");

  // Nothing usable: no file, and an existing one stays as it was.
  std::ofstream(dir.Path("keep.fea")) << "kept";
  GlyphRecord plain{"a", {0x61}};
  GlyphSet nothing({&plain});
  EXPECT_EQ(Generator::Instance()->GenerateFeatureFile(dir.Path("keep.fea"), nothing, "", nullptr), 1);
  EXPECT_EQ(Generator::Instance()->GenerateFeatureFile(dir.Path("none.fea"), nothing, "", nullptr), 1);
  Generator::Release();
  std::ifstream kept(dir.Path("keep.fea"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_FALSE(std::ifstream(dir.Path("none.fea")).good());
}

}  // namespace
}  // namespace OTFeatures
