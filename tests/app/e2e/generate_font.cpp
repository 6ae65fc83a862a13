/*
 * Has the program generate an OpenType font through its keyboard shortcut and dialog, and
 * recognises the result by comparing the folder's .otf files before and after. An empty string
 * means that the dialog or the file did not appear in time.
 */
#include "tests/app/e2e/generate_font.h"

#include <filesystem>
#include <set>

#include "tests/app/e2e/wait.h"

namespace e2e {
namespace {

std::set<std::string> FontsIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".otf") names.insert(e.path().string());
  return names;
}

}  // namespace

std::string GenerateOpenTypeFont(quill::testing::XScreen& screen, Window frame, const std::string& folder) {
  // Must be taken before the keys are sent; a font written over a name already listed here is not
  // noticed.
  const std::set<std::string> before = FontsIn(folder);
  screen.Focus(frame);
  Settle(300);
  screen.KeyChord({"Control_L", "Alt_L", "g"});
  if (screen.WaitForWindow("Generate Font Files", 10000) == 0) return "";
  Settle(500);
  screen.KeyChord({"Return"});
  for (int waited = 0; waited < 60000; waited += 250) {
    for (const std::string& name : FontsIn(folder))
      if (!before.count(name) && std::filesystem::file_size(name) > 0) {
        Settle(500);  // the file written to its end
        return name;
      }
    Settle(250);
  }
  return "";
}

}  // namespace e2e
