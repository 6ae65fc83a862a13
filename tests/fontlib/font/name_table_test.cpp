#include "fontlib/font/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/fontlib/font/temp_folder.h"

namespace fontlib {
namespace {

NAMETABLE Loaded(const TempFolder& folder, const std::string& lines, int* result = nullptr) {
  NAMETABLE table;
  int r = table.Load(folder.Write("t.nam", "%%ZENTRAK NAMETABLE extra\r\n" + lines));
  if (result != nullptr) *result = r;
  return table;
}

std::string NameOf(const NAMETABLE& t, uint32_t code) {
  std::string name;
  return t.GetName(&name, code) ? name : "(none)";
}

TEST(NameTable, HeaderMustBeComplete) {
  TempFolder folder;
  NAMETABLE table;
  EXPECT_EQ(table.Load(folder.Write("a.nam", "%%ZENTRAK NAMETABL\n65 A\n")), 0);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Load(folder.Write("b.nam", "%%ZENTRAK NAMETABLE\n65 A\n")), 1);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Load(folder.Path() + "/missing.nam"), 0);
  EXPECT_EQ(table.Count(), 0);
}

TEST(NameTable, CodesReadAsCIntegers) {
  TempFolder folder;
  for (const char* line : {"0x0041 A", "65 A", "0101 A", "  0X41\tA"}) {
    NAMETABLE t = Loaded(folder, std::string(line) + "\n");
    EXPECT_EQ(t.UnicodeOfName("A"), 0x41) << line;
  }
  NAMETABLE skipped = Loaded(folder, "-1 minus\n% comment\n66 \n! \n0x42 !\n0x43 C extra words\n");
  EXPECT_EQ(skipped.Count(), 1);
  EXPECT_EQ(skipped.UnicodeOfName("C"), 0x43);
}

// The same lines read alike whatever ends them, the last one too; each line is parsed up to
// its own end only: a blank line never takes the next line's code, a code at the very end of
// the file is a line without a name, and a NUL ends a line's name.
TEST(NameTable, LinesAreReadUpToTheirOwnEnds) {
  TempFolder folder;
  const std::map<std::string, uint32_t> ac = {{"A", 0x41}, {"C", 0x43}};
  const struct {
    const char* what;
    std::string file;
    int result;
    std::map<std::string, uint32_t> entries;
  } cases[] = {
      {"LF", "%%ZENTRAK NAMETABLE\n0x41 A\n \n0x43 C\n", 1, ac},
      {"CR LF", "%%ZENTRAK NAMETABLE\r\n0x41 A\r\n \r\n0x43 C\r\n", 1, ac},
      {"no end after the last line", "%%ZENTRAK NAMETABLE\n0x41 A\n \n0x43 C", 1, ac},
      {"a CR ends the last line", "%%ZENTRAK NAMETABLE\n0x41 A\n \n0x43 C\r", 1, ac},
      {"tab-blank line", "%%ZENTRAK NAMETABLE\n0x41 A\n\t\n0x43 C\n", 1, ac},
      {"code alone at the end", "%%ZENTRAK NAMETABLE\n0x41 A\n0x43", 1, {{"A", 0x41}}},
      {"NUL in a name", std::string("%%ZENTRAK NAMETABLE\n0x41 A\0B\n0x43 C\n", 36), 1, ac},
      {"header alone without an end", "%%ZENTRAK NAMETABLE", 1, {}},
      {"empty file", "", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NAMETABLE t;
    EXPECT_EQ(t.Load(folder.Write("lines.nam", c.file)), c.result);
    std::map<std::string, uint32_t> got;
    for (int32_t i = 0; i < t.Count(); ++i) got.emplace(t.Entry(i).name, t.Entry(i).code);
    EXPECT_EQ(got, c.entries);
    EXPECT_EQ(t.Count(), static_cast<int32_t>(c.entries.size()));
  }
}

TEST(NameTable, AlternatesAndNamingRules) {
  TempFolder folder;
  NAMETABLE t = Loaded(folder, "0x20 space\n0x20 !spacealt\n0xA0 space\n0x2206 !Delta\n0x1F600 grinning\n");
  EXPECT_EQ(NameOf(t, 0x20), "space");
  EXPECT_EQ(NameOf(t, 0xA0), "space");
  EXPECT_EQ(t.UnicodeOfName("spacealt"), 0x20);
  EXPECT_EQ(NameOf(t, 0x2206), "uni2206");  // an alternate is never given out
  EXPECT_EQ(NameOf(t, 0x1F600), "grinning");
  EXPECT_EQ(NameOf(t, 0x1F601), "u1F601");
  EXPECT_EQ(NameOf(t, 0xFFFF), "(none)");
  std::vector<int32_t> codes;
  EXPECT_EQ(t.UnicodesOfName("space", &codes), 2);
  EXPECT_EQ(std::set<int32_t>(codes.begin(), codes.end()), (std::set<int32_t>{0x20, 0xA0}));
  EXPECT_EQ(t.UnicodesOfName("uniFFFF", &codes), 0);
  EXPECT_EQ(t.UnicodesOfName("uni0041", &codes), 1);
  EXPECT_EQ(codes, (std::vector<int32_t>{0x41}));
  EXPECT_EQ(t.UnicodeOfName(nullptr), -1);

  struct Case {
    const char* name;
    int32_t value;
  } cases[] = {{"uni0041", 0x41}, {"u1F600", 0x1F600}, {"uni1D400", -1}, {"union", -1},
               {"uFFFFFFFF", -1}, {"u0041", 0x41},     {"u004", -1},      {"uniZZZZ", -1}};
  for (const Case& c : cases) EXPECT_EQ(ParseUniName(c.name), c.value) << c.name;

  // Names made for codes: four digits below 0x10000, the digits alone beyond; each reads back.
  const std::pair<uint32_t, const char*> made[] = {{0, "uni0000"},       {0x41, "uni0041"},     {0xABC, "uni0ABC"},
                                                   {0xFFFE, "uniFFFE"},  {0x10000, "u10000"},   {0x1F600, "u1F600"},
                                                   {0x10FFFF, "u10FFFF"}, {0xFFFFFFFF, "uFFFFFFFF"}};
  for (const auto& [code, name] : made) {
    EXPECT_EQ(UniNameOf(code), name);
    if (code != 0xFFFFFFFF) {
      EXPECT_EQ(ParseUniName(name), static_cast<int32_t>(code)) << name;
    }
  }

  NAMETABLE empty;
  EXPECT_EQ(empty.UnicodeOfName("A"), -1);
  EXPECT_EQ(empty.UnicodeOfName("u0041"), 0x41);
}

// The code index answers what was entered last for a code, -1 for codes never entered in a
// block with entries, in a block without any, and beyond 0x10000; cleared, it answers -1.
TEST(NameTable, CodeIndexAnswersByBlock) {
  BMP_CODE_INDEX index;
  const std::pair<uint32_t, int32_t> entered[] = {{0x41, 3}, {0x42, 4}, {0x41, 5}, {0xFFFF, 6}, {0x2000, 7}, {0x42, -1}};
  for (const auto& [code, e] : entered) index.Set(code, e);
  const std::pair<uint32_t, int32_t> answers[] = {{0x41, 5},    {0x42, -1},    {0x43, -1},    {0xFFFF, 6},
                                                  {0xFF00, -1}, {0x2000, 7},   {0x1FFF, -1},  {0x0100, -1},
                                                  {0x10000, -1}, {0x10041, -1}, {0xFFFFFFFF, -1}};
  for (const auto& [code, e] : answers) EXPECT_EQ(index.At(code), e) << std::hex << code;
  index.Clear();
  for (const auto& [code, e] : entered) EXPECT_EQ(index.At(code), -1) << std::hex << code;
}

TEST(NameTable, SecondLoadReplacesEverything) {
  TempFolder folder;
  NAMETABLE t;
  t.Load(folder.Write("1.nam", "%%ZENTRAK NAMETABLE\n0x1F600 grinning\n"));
  t.Load(folder.Write("2.nam", "%%ZENTRAK NAMETABLE\n0x41 A\n"));
  EXPECT_EQ(t.FindHighCode(0x1F600), -1);
  EXPECT_EQ(t.FindByName("grinning"), -1);
  EXPECT_EQ(t.FindByName("A"), 0);
}

TEST(NameTable, SaveWritesCodeOrderWithAlternates) {
  TempFolder folder;
  NAMETABLE t = Loaded(folder, "0xA0 !nbspace\n0x41 A\n0x20 space\n");
  SetLibraryFolder(1, folder.Path() + "/");
  std::filesystem::create_directories(folder.Path() + "/mapping");
  ASSERT_TRUE(t.Save("out.nam"));
  std::ifstream in(folder.Path() + "/mapping/out.nam", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "%%ZENTRAK NAMETABLE\r\n0x0020 space\r\n0x0041 A\r\n0x00A0 !nbspace\r\n");
  NAMETABLE back;
  EXPECT_EQ(back.LoadFromMappingFolder("out.nam"), 1);
  EXPECT_EQ(back.UnicodeOfName("nbspace"), 0xA0);
  SetLibraryFolder(1, "");
}

TEST(NameTable, GeneratedStandardTable) {
  NAMETABLE t;
  ASSERT_EQ(t.Load(QUILL_STANDARD_NAM), 1);
  EXPECT_GT(t.Count(), 4000);
  EXPECT_EQ(t.UnicodeOfName("A"), 0x41);
  EXPECT_EQ(t.UnicodeOfName("quotesingle"), 0x27);
  EXPECT_EQ(t.UnicodeOfName("nbspace"), 0xA0);
  EXPECT_EQ(NameOf(t, 0x20), "space");
  EXPECT_EQ(NameOf(t, 0x2206), "Delta");
  EXPECT_EQ(NameOf(t, 0x0394), "Deltagreek");
  EXPECT_EQ(NameOf(t, 0xE000), "uniE000");
}

// The name search finds every name of the table at an entry holding that name (the entry
// itself for a name held once), before and after thousands of names are added, and nothing
// for names the table lacks.
TEST(NameTable, EveryNameIsFoundAndNoOther) {
  NAMETABLE t;
  ASSERT_EQ(t.Load(QUILL_STANDARD_NAM), 1);
  auto expectEveryNameFound = [&t] {
    std::multiset<std::string> names;
    for (int32_t i = 0; i < t.Count(); ++i) names.insert(t.Entry(i).name);
    int32_t wrong = 0;
    for (int32_t i = 0; i < t.Count(); ++i) {
      const std::string& name = t.Entry(i).name;
      const int32_t found = t.FindByName(name.c_str());
      wrong += found < 0 || t.Entry(found).name != name || (names.count(name) == 1 && found != i);
    }
    EXPECT_EQ(wrong, 0);
    // Every entry of a name, those of shared names included, and no other: the entry the
    // name search finds first, then the others outward from it by entry number.
    std::map<std::string, std::vector<int32_t>> entriesOf;
    for (int32_t i = 0; i < t.Count(); ++i) entriesOf[t.Entry(i).name].push_back(i);
    int32_t shared = 0, inside = 0, differing = 0;
    for (const auto& [name, held] : entriesOf) {
      const int32_t found = t.FindByName(name.c_str());
      std::vector<int32_t> expected = {-1, found};
      std::copy_if(held.rbegin(), held.rend(), std::back_inserter(expected), [found](int32_t e) { return e < found; });
      std::copy_if(held.begin(), held.end(), std::back_inserter(expected), [found](int32_t e) { return e > found; });
      std::vector<int32_t> got = {-1};  // appended to, never cleared
      EXPECT_EQ(t.AppendEntriesNamed(name.c_str(), &got), static_cast<int32_t>(held.size()));
      differing += got != expected;
      shared += held.size() > 1;
      // A shared name found at neither end of its entries has others on both sides.
      inside += found != held.front() && found != held.back();
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(shared, 0) << "the standard table shares some names";
    EXPECT_GT(inside, 0) << "some shared name is found between two of its entries";
  };
  expectEveryNameFound();
  for (const char* absent : {"", "a.", "Aa", "AE ", "uni0041", "zzzzzz", "Eur", "Euroo"}) {
    EXPECT_EQ(t.FindByName(absent), -1) << absent;
  }
  EXPECT_EQ(t.FindByName(nullptr), -1);
  std::vector<int32_t> none;
  EXPECT_EQ(t.AppendEntriesNamed("zzzzzz", &none), 0);
  EXPECT_EQ(t.AppendEntriesNamed(nullptr, &none), 0);
  EXPECT_TRUE(none.empty());
  const int32_t loaded = t.Count();
  for (int32_t n = 0; n < 5000; ++n) t.AddName(("added" + std::to_string(n)).c_str(), 0xF0000 + static_cast<uint32_t>(n));
  EXPECT_EQ(t.Count(), loaded + 5000);
  expectEveryNameFound();
  EXPECT_EQ(t.FindByName("added4999"), loaded + 4999);
  EXPECT_EQ(t.FindByName("added5000"), -1);
  // An empty table finds nothing.
  EXPECT_EQ(NAMETABLE().FindByName("A"), -1);
}

// The table's order and answers are those of sorting the entries themselves, stably by
// code (main names before alternates) and then the entry numbers stably by name: the
// shipped table (in code order, with alternates listed before the main name of their code
// and names shared between codes), and the same lines reversed.
TEST(NameTable, IndexIsThatOfStableSortsOfTheEntries) {
  TempFolder folder;
  std::vector<NAMEENTRY> lines;
  std::ifstream in(QUILL_STANDARD_NAM);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '%') continue;
    std::istringstream fields(line);
    std::string code, name;
    fields >> code >> name;
    const bool alternate = name[0] == '!';
    lines.push_back(NAMEENTRY{alternate ? name.substr(1) : name,
                              static_cast<uint32_t>(std::stoul(code, nullptr, 0)),
                              static_cast<uint16_t>(alternate ? 1 : 0)});
  }
  ASSERT_GT(lines.size(), 4000u);
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "file order");
    // Reversed, the lines are out of code order and equal keys come in reversed file order.
    if (reversed) std::reverse(lines.begin(), lines.end());
    std::string text;
    for (const NAMEENTRY& e : lines)
      text += std::to_string(e.code) + " " + (e.flags ? "!" : "") + e.name + "\n";
    NAMETABLE t = Loaded(folder, text);

    std::vector<NAMEENTRY> expected = lines;
    std::stable_sort(expected.begin(), expected.end(), [](const NAMEENTRY& a, const NAMEENTRY& b) {
      return a.code != b.code ? a.code < b.code : (a.flags & 1) < (b.flags & 1);
    });
    ASSERT_EQ(t.Count(), static_cast<int32_t>(expected.size()));
    int32_t misplaced = 0;
    for (int32_t i = 0; i < t.Count(); ++i) {
      const NAMEENTRY& e = expected[static_cast<size_t>(i)];
      misplaced +=
          t.Entry(i).name != e.name || t.Entry(i).code != e.code || t.Entry(i).flags != e.flags;
    }
    EXPECT_EQ(misplaced, 0);
    // A shared name answers with the entry a binary search over the stably name-sorted entry
    // numbers meets first.
    std::vector<int32_t> byName(expected.size());
    for (size_t i = 0; i < byName.size(); ++i) byName[i] = static_cast<int32_t>(i);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int32_t a, int32_t b) { return expected[a].name < expected[b].name; });
    int32_t wrong = 0, shared = 0;
    for (const NAMEENTRY& e : expected) {
      int32_t low = 0, high = static_cast<int32_t>(byName.size()) - 1, hit = -1;
      while (low <= high && hit < 0) {
        const int32_t mid = (low + high) / 2;
        const int c =
            expected[static_cast<size_t>(byName[static_cast<size_t>(mid)])].name.compare(e.name);
        if (c == 0)
          hit = byName[static_cast<size_t>(mid)];
        else if (c < 0)
          low = mid + 1;
        else
          high = mid - 1;
      }
      wrong += t.FindByName(e.name.c_str()) != hit;
      shared += std::count_if(expected.begin(), expected.end(),
                              [&](const NAMEENTRY& o) { return o.name == e.name; }) > 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(shared, 0);
    // Every code's name is its first main entry in that order.
    int32_t misnamed = 0;
    for (uint32_t code : {0x20u, 0x41u, 0xA0u, 0x394u, 0x2206u, 0xF6BEu, 0x1D400u}) {
      std::string want;
      for (const NAMEENTRY& e : expected) {
        if (e.code == code && !(e.flags & 1)) {
          want = e.name;
          break;
        }
      }
      if (want.empty()) continue;
      misnamed += NameOf(t, code) != want;
    }
    EXPECT_EQ(misnamed, 0);
  }
}

// Registering names one after another: a new name becomes an entry of its own, a known one
// (alternates too) moves to the new code, and the code lookups follow each change.
TEST(NameTable, AddNameRegistersNewNamesAndMovesKnownOnes) {
  TempFolder folder;
  NAMETABLE t = Loaded(folder, "0x41 A\n0x20 space\n0x20 !spacealt\n0x1F600 grinning\n0x42 B\n");
  struct Case {
    const char* name;
    uint32_t code;
    uint32_t probe;         // a code looked up afterwards
    const char* probeName;  // the name it then gives
  } cases[] = {
      {"Aring.alt", 0xE000, 0xE000, "Aring.alt"},  // new, at a free code
      {"AA", 0x41, 0x41, "A"},                     // new, at a code that keeps its name
      {"A", 0xE001, 0x41, "AA"},                   // moved: its old code takes the other name
      {"A", 0xE001, 0xE001, "A"},                  // registered again at the same code
      {"grinning", 0x1F601, 0x1F600, "u1F600"},    // moved above the plane: the old code has none
      {"grinning", 0x1F601, 0x1F601, "grinning"},
      {"mathA", 0x1D400, 0x1D400, "mathA"},
      {"spacealt", 0x3000, 0x3000, "uni3000"},  // an alternate moves but never names a code
      {"spacealt", 0x3000, 0x20, "space"},
      {"", 0x43, 0x43, "uni0043"},  // an empty name is no name
  };
  for (const Case& c : cases) {
    t.AddName(c.name, c.code);
    if (*c.name != 0) {
      EXPECT_EQ(t.UnicodeOfName(c.name), static_cast<int32_t>(c.code)) << c.name;
    }
    EXPECT_EQ(NameOf(t, c.probe), c.probeName) << c.name << " at " << std::hex << c.code;
  }
  // Every name is still found by the name search, new ones among the loaded ones.
  for (const char* name : {"A", "AA", "Aring.alt", "B", "grinning", "mathA", "space", "spacealt"}) {
    EXPECT_GE(t.FindByName(name), 0) << name;
  }
  EXPECT_EQ(t.Count(), 8);
}

TEST(Library, InitAndShutdown) {
  InitLibrary(QUILL_STANDARD_NAM);
  ASSERT_NE(LibraryNameTable(), nullptr);
  EXPECT_EQ(LibraryNameTable()->UnicodeOfName("Euro"), 0x20AC);
  InitLibrary(nullptr);  // already initialised: nothing changes
  EXPECT_EQ(LibraryNameTable()->UnicodeOfName("Euro"), 0x20AC);
  ShutdownLibrary();
  EXPECT_EQ(LibraryNameTable(), nullptr);
}

}  // namespace
}  // namespace fontlib
