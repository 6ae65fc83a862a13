/*
 * Checks the locale table read from a tab-separated file, the search for program data files, a few
 * platform constants, and the rules for when a sound is played. The services lean on process-wide
 * state: the locale table, environment variables, the preference store and the alert hooks. Tests
 * that depend on such state set it first and mostly undo it at the end. Input files live in
 * temporary folders that disappear with their helper object, and sounds are counted by the
 * headless window layer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/platform/platform_context.h"
#include "ui/platform/services/locales.h"
#include "ui/platform/services/program_files.h"
#include "ui/platform/services/sounds.h"
#include "winapi/headless.h"

namespace ui::platform {
namespace {

// Owns a fresh directory and deletes it with all its contents on destruction. Do not copy an
// instance: both would hold the same path, and the first to go would remove the folder under the
// other.
class TempFolder {
 public:
  TempFolder() {
    // Must be a writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/quill_ui_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  // The name may contain slashes; the folders on the way are created. Binary mode keeps line ends
  // exactly as given, and the temporary stream closes at the end of its statement, so the file is
  // complete on return.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::string path_;
};

// With nothing loaded, lookups answer 0 or null, yet the current locale is already 1033 (0x409). A
// load that fails returns -1.
TEST(Locales, EmptyUntilLoaded) {
  ResetPlatformState();
  EXPECT_EQ(LocaleCount(), 0u);
  EXPECT_EQ(LocaleIdAt(0), 0u);
  EXPECT_EQ(LocaleIdByName("English"), 0u);
  EXPECT_EQ(LocaleNameById(1033), nullptr);
  EXPECT_EQ(CurrentLocaleId(), 1033u);
  EXPECT_EQ(LoadLocales(nullptr), -1);
  EXPECT_EQ(LoadLocales("/nonexistent/locales.txt"), -1);
}

TEST(Locales, LanguageFile) {
  ResetPlatformState();
  TempFolder folder;
  const std::string file = folder.Write("locales.txt",
                                        "409\tEnglish\tEnglish (United States)\n"
                                        "40c\tFrench\tFrançais\textra\n"
                                        "807\n"                 // no name: dropped
                                        "0\tNothing\tNone\n"    // no identifier: dropped
                                        "40C\tFrench (France)\n"  // same id as French
                                        "1\tEnglish\tAgain\n");  // same name as 409
  EXPECT_EQ(LoadLocales(file.c_str()), 0);
  // Six lines less the two dropped ones leave four. The repeated 40C counts again by position,
  // although lookup by identifier keeps a single entry for it.
  ASSERT_EQ(LocaleCount(), 4u);
  EXPECT_EQ(LocaleIdAt(1), 0x40Cu);
  EXPECT_EQ(LocaleIdAt(4), 0u);
  EXPECT_STREQ(LocaleNameById(0x40C), "French (France)");  // the later line takes the entry
  EXPECT_STREQ(LocaleSecondNameById(0x409), "English (United States)");
  // The later 40C line has no third field and replaces the whole entry, so "Français" does not
  // survive from the earlier one.
  EXPECT_STREQ(LocaleSecondNameById(0x40C), "");
  EXPECT_EQ(LocaleIdByName("English"), 1u);
  // The name index is separate: the replaced name "French" still leads to its identifier.
  EXPECT_EQ(LocaleIdByName("French"), 0x40Cu);
  ResetPlatformState();
  EXPECT_EQ(LocaleCount(), 0u);
}

// The line end falls after a second name, after a first name, and is absent on the last line. A
// carriage return left behind would store "German\r" and make the lookup by name miss.
TEST(Locales, LineEndsAreNotPartOfTheNames) {
  for (const char* end : {"\n", "\r\n"}) {
    ResetPlatformState();
    TempFolder folder;
    const std::string file = folder.Write("locales.txt", std::string("40c\tFrench\tFrançais") + end +
                                                             "407\tGerman" + end + "409\tEnglish");
    ASSERT_EQ(LoadLocales(file.c_str()), 0);
    ASSERT_EQ(LocaleCount(), 3u) << "line end " << int(end[0]);
    EXPECT_STREQ(LocaleNameById(0x40C), "French") << "line end " << int(end[0]);
    EXPECT_STREQ(LocaleSecondNameById(0x40C), "Français") << "line end " << int(end[0]);
    EXPECT_STREQ(LocaleNameById(0x407), "German") << "line end " << int(end[0]);
    EXPECT_EQ(LocaleIdByName("German"), 0x407u) << "line end " << int(end[0]);
    EXPECT_STREQ(LocaleSecondNameById(0x407), "") << "line end " << int(end[0]);
  }
}

TEST(ProgramFiles, DataFilesComeOnlyFromDataFolders) {
  TempFolder system, user, documents;
  system.Write("quillamander/Encodings/Standard.enc", "system");
  user.Write("quillamander/Encodings/Standard.enc", "user");
  user.Write("quillamander/Encodings/Custom.enc", "user");
  user.Write("quillamander/Top.txt", "user");
  documents.Write("Zentrak/Quillamander 5/Encodings/Planted.enc", "planted");
  // The search reads these variables, so they must be set before the first lookup.
  setenv("XDG_DATA_DIRS", system.path().c_str(), 1);
  setenv("XDG_DATA_HOME", user.path().c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
  // Standard.enc exists in both places and the system copy is found, so the system folder takes
  // precedence over the user's.
  EXPECT_EQ(FindProgramDataFile("Standard.enc", "Encodings"),
            system.path() + "/quillamander/Encodings/Standard.enc");
  EXPECT_EQ(FindProgramDataFile("Custom.enc", "Encodings"), user.path() + "/quillamander/Encodings/Custom.enc");
  EXPECT_EQ(FindProgramDataFile("Top.txt", ""), user.path() + "/quillamander/Top.txt");
  EXPECT_FALSE(FindProgramDataFile("Planted.enc", "Encodings"));
  // Confirms that the documents folder was really in force, so the miss just above means it is not
  // searched.
  EXPECT_EQ(GetSpecialFolder(kFolderPersonal), documents.path());
  EXPECT_FALSE(GetSpecialFolder(0x7777));
  unsetenv("XDG_DATA_DIRS");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
}

// Kinds 1 and 4 share line-end mode 0, kinds 0 and 3 share mode 1, and kind 2 has its own.
TEST(ProgramFiles, PlatformKindsAndLineEnds) {
  EXPECT_EQ(CurrentPlatformKind(), 3);
  EXPECT_EQ(LineEndModeForPlatform(1), 0);
  EXPECT_EQ(LineEndModeForPlatform(4), 0);
  EXPECT_EQ(LineEndModeForPlatform(0), 1);
  EXPECT_EQ(LineEndModeForPlatform(2), 2);
  EXPECT_EQ(LineEndModeForPlatform(3), 1);
  EXPECT_TRUE(FileExists("/"));
  EXPECT_FALSE(FileExists(""));
}

TEST(Sounds, PlayedOnlyWithTheSoundPreference) {
  winapi::headless::UseHeadless();
  ResetPlatformState();
  auto started = [] { return winapi::headless::Sounds().started; };
  std::uint8_t general[900] = {};
  // The store hands out a pointer to the local buffer for number 47, so it must be removed before
  // the buffer goes out of scope.
  SetPreferenceStore({nullptr, [&](int n) -> void* { return n == 47 ? general : nullptr; }, nullptr});
  PlayResourceSound(1);
  EXPECT_EQ(started(), 0);
  // Changing the buffer in place is enough for the next call, so the preference is read at the
  // time of playing and not remembered.
  general[17] = 1;
  PlayResourceSound(1);
  EXPECT_EQ(started(), 1);
  EXPECT_GT(winapi::headless::Sounds().lastBytes, 0u);
  PlayResourceSound(77);  // no such sound, and no default sound instead
  EXPECT_EQ(started(), 1);
  PlayResourceSound(kStopSound);
  EXPECT_EQ(winapi::headless::Sounds().stopped, 1);
  SetPreferenceStore({});
  PlayResourceSound(1);  // no preferences: silent, no failure
  EXPECT_EQ(started(), 1);

  // The runtime's warning beep is the system's exclamation sound once installed.
  InstallWarningSound();
  // The preference store was emptied above, yet this sound is counted: the warning beep does not
  // depend on the sound preference.
  WarningBeep();
  EXPECT_EQ(started(), 2);
  ResetAlertHooks();
  // Resetting the alert hooks leaves sounds off until they are enabled again.
  EXPECT_FALSE(SoundsEnabled());
  EnableSounds();
  EXPECT_TRUE(SoundsEnabled());
}

}  // namespace
}  // namespace ui::platform
