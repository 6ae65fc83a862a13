// Installed fonts: the families and faces EnumFontFamiliesExA reports against what fc-list
// says, and the read-only installed-font key of the registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "winapi/font_enumeration.h"
#include "winapi/font_resources.h"
#include "winapi/registry.h"

namespace {

// family → styles of the faces fontconfig lists, through the fc-list program.
std::map<std::string, std::set<std::string>> FcListFaces(const std::string& pattern) {
  std::map<std::string, std::set<std::string>> faces;
  // The doubled backslash leaves \n for fc-list itself to expand, so each face prints as one line
  // such as "DejaVu Sans|Bold". The [0] keeps just the first family and style name of a face that
  // has several. The pattern is placed between single quotes as it is, so it must not contain a
  // single quote.
  const std::string command = "fc-list --format '%{family[0]}|%{style[0]}\\n' '" + pattern + "'";
  // The deleter closes the pipe on every way out; unique_ptr skips it when popen gave null, and
  // the caller then gets an empty map.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return faces;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const auto bar = text.find('|');
    // The line is split at the first bar, and a line without one is skipped. Faces that share a
    // family and style merge into one set entry.
    if (bar != std::string::npos) faces[text.substr(0, bar)].insert(text.substr(bar + 1));
  }
  return faces;
}

// What one enumeration reported. Record fills it through the LPARAM, so it must outlive the call
// that is given its address.
struct Listing {
  std::map<std::string, std::set<std::string>> styles;  // family → elfStyle
  std::map<std::string, DWORD> types;
  int calls = 0;
  // High enough to mean no limit.
  int stopAfter = 1 << 30;
};

// The font callback. The cast to ENUMLOGFONTEXA relies on the enumeration passing the extended
// structure, whose first member is the LOGFONTA; that is where the style name comes from.
int Record(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM lParam) {
  auto* listing = reinterpret_cast<Listing*>(lParam);
  const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(font);
  listing->styles[font->lfFaceName].insert(elf->elfStyle);
  listing->types[font->lfFaceName] = fontType;
  // Zero ends the walk. With stopAfter 2, the first call compares 1 < 2 and goes on, the second
  // compares 2 < 2 and stops.
  return ++listing->calls < listing->stopAfter;
}

// Runs one walk and returns what Record gathered; the API's own result is dropped here. An empty
// face asks for all families, and a name longer than LF_FACESIZE - 1 characters is cut.
Listing Enumerate(const char* face, BYTE charset, int stopAfter = 1 << 30) {
  LOGFONTA lf{};
  lf.lfCharSet = charset;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  Listing listing;
  listing.stopAfter = stopAfter;
  EnumFontFamiliesExA(nullptr, &lf, Record, reinterpret_cast<LPARAM>(&listing), 0);
  return listing;
}

TEST(InstalledFonts, DejaVuFamiliesAndTheirFacesAsFontconfigReportsThem) {
  // Limited to TrueType because each family found here must later be reported as
  // TRUETYPE_FONTTYPE.
  const auto expected = FcListFaces(":fontformat=TrueType");
  std::set<std::string> dejaVu;
  for (const auto& [family, styles] : expected) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (family.rfind("DejaVu", 0) == 0) dejaVu.insert(family);
  }
  // Without this check an empty fc-list answer would let the loop below pass with nothing
  // compared.
  ASSERT_GE(dejaVu.size(), 3u) << "fonts-dejavu-core is installed by scripts/setup";

  const Listing families = Enumerate("", ANSI_CHARSET);
  for (const std::string& family : dejaVu) {
    ASSERT_EQ(families.styles.count(family), 1u) << family;
    EXPECT_EQ(families.styles.at(family).size(), 1u) << "one call per family when no face is named";
    EXPECT_EQ(families.types.at(family), TRUETYPE_FONTTYPE) << family;

    // Naming the family turns the walk from one call per family into its separate faces, so the
    // style set can be compared whole with fc-list's.
    const Listing faces = Enumerate(family.c_str(), ANSI_CHARSET);
    ASSERT_EQ(faces.styles.size(), 1u) << "only the named family: " << family;
    EXPECT_EQ(faces.styles.begin()->second, expected.at(family)) << family;
  }
  // The named family is matched ignoring case; an unknown one calls nothing.
  EXPECT_EQ(Enumerate("dejavu sans", ANSI_CHARSET).styles.count("DejaVu Sans"), 1u);
  EXPECT_EQ(Enumerate("No Such Family", DEFAULT_CHARSET).calls, 0);
}

TEST(InstalledFonts, TheCallbackStopsTheWalkAndItsAnswerIsReturned) {
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  Listing listing;
  listing.stopAfter = 2;
  // The result is the callback's last answer: 0 from the second call.
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, Record, reinterpret_cast<LPARAM>(&listing), 0), 0);
  EXPECT_EQ(listing.calls, 2);
  // The same listing can be reused, since no call reaches Record this time.
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "No Such Family");
  EXPECT_EQ(EnumFontFamiliesExA(nullptr, &lf, Record, reinterpret_cast<LPARAM>(&listing), 0), 1)
      << "a walk that called nothing answers 1";
}

TEST(InstalledFonts, PrivateFontsComeAndGo) {
  // A font of the tests' own (family "Crafted Notice"), made by fontTools.
  const std::string path = ::testing::TempDir() + "/private_font.ttf";
  // The script writes the font to the quoted path; the exit status is checked before the font is
  // used.
  const std::string command =
      "/usr/bin/python3 " QUILL_SOURCE_DIR "/tests/ui/framework/truetype_judge.py craft '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Taken before adding, so that the later count of 1 can come only from the private font.
  EXPECT_EQ(Enumerate("Crafted Notice", DEFAULT_CHARSET).calls, 0);
  EXPECT_EQ(AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr), 1);
  EXPECT_EQ(Enumerate("Crafted Notice", DEFAULT_CHARSET).calls, 1);
  EXPECT_TRUE(RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr));
  EXPECT_EQ(Enumerate("Crafted Notice", DEFAULT_CHARSET).calls, 0);
  EXPECT_FALSE(RemoveFontResourceExA(path.c_str(), FR_PRIVATE, nullptr)) << "removed once";
  EXPECT_EQ(AddFontResourceExA("/nonexistent.fon", FR_PRIVATE, nullptr), 0);
  std::remove(path.c_str());
}

TEST(InstalledFontKey, ValuesNameTheFacesAndHoldTheirFiles) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstalledFontsKey, 0, KEY_READ, &key), ERROR_SUCCESS);

  // A query ignores the case of the value name; sizes count the terminating zero.
  DWORD type = 0, size = 0;
  // A null data pointer asks just for the type and the size, which then sizes the buffer.
  ASSERT_EQ(RegQueryValueExA(key, "dejavu sans (truetype)", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  std::string path(size, '\0');
  // Four bytes are too few for the path, so the call fails but replaces small with the size
  // needed.
  DWORD small = 4;
  EXPECT_EQ(RegQueryValueExA(key, "DejaVu Sans (TrueType)", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(path.data()), &small), ERROR_MORE_DATA);
  EXPECT_EQ(small, size);
  ASSERT_EQ(RegQueryValueExA(key, "DejaVu Sans (TrueType)", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(path.data()), &size), ERROR_SUCCESS);
  // Drops the terminating zero that size counted, so the string comparison below sees only the
  // path.
  path.resize(size - 1);
  EXPECT_EQ(path.substr(path.rfind('/')), "/DejaVuSans.ttf");
  // The "(TrueType)" suffix is part of the value name; the bare family name finds nothing.
  EXPECT_EQ(RegQueryValueExA(key, "DejaVu Sans", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // Enumeration visits every value once and ends with ERROR_NO_MORE_ITEMS.
  std::set<std::string> names;
  // Declared outside the loop because it ends as the number of values visited, which is compared
  // with the set below.
  DWORD index = 0;
  for (;; ++index) {
    char name[512];
    // Goes in as the buffer's capacity and comes back as the name's length without the terminator,
    // so it is reset for each value.
    DWORD nameSize = sizeof name;
    const LSTATUS status = RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(nameSize, std::string(name).size());
    names.insert(name);
  }
  // A name returned twice would leave the set smaller than the index.
  EXPECT_EQ(names.size(), index);
  EXPECT_EQ(names.count("DejaVu Sans Mono Bold (TrueType)"), 1u);
  // Room for three characters and the terminator, too little for the first value's name.
  char tiny[4];
  DWORD tinySize = sizeof tiny;
  EXPECT_EQ(RegEnumValueA(key, 0, tiny, &tinySize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closed once";
  EXPECT_EQ(RegQueryValueExA(key, "DejaVu Sans (TrueType)", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST(InstalledFontKey, OnlyTheFontKeyExistsAndItIsReadOnly) {
  // Starts as a non-null dummy so that the check below shows the failed open set it to null.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kInstalledFontsKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstalledFontsKey, 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
  // The key path is matched ignoring case, and KEY_QUERY_VALUE alone is enough to open it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows nt\\currentversion\\fonts", 0,
                          KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
