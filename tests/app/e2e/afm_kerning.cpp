/*
 * Exports a font's AFM metrics by driving the program's menus, then reads the kerning back through
 * a short Python script. The script prints one pair a line as left glyph, right glyph and value,
 * and the C++ side splits those lines at white space to fill the map.
 */
#include "tests/app/e2e/afm_kerning.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/app/e2e/menu_file_dialog.h"
#include "tests/support/run_program.h"

namespace e2e {

bool ExportMetrics(quill::testing::XScreen& screen, Window frame, const std::string& path) {
  if (!ChooseThroughDialog(screen, frame, {{"Alt_L", "f"}, {"Up"}, {"Up"}, {"Up"}, {"Up"}, {"Right"}, {"m"}},
                           "Save As", path))
    return false;
  // Looks every 200 ms for up to 10 s. Existence is the only test, so `path` must be unused
  // beforehand for true to mean a new export.
  for (int waited = 0; waited < 10000 && !std::filesystem::exists(path); waited += 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return std::filesystem::exists(path);
}

AfmPairs ReadAfmPairs(const std::string& path, bool* ran) {
  constexpr const char* kDump =
      "import sys\n"
      "from fontTools.afmLib import AFM\n"
      "a = AFM(sys.argv[1])\n"
      "for (l, r), v in sorted(a._kerning.items()): print(l, r, v)\n";
  std::string output;
  AfmPairs pairs;
  *ran = std::filesystem::exists("/usr/bin/python3") &&
         quill::testing::RunProgram({"/usr/bin/python3", "-c", kDump, path}, &output) == 0;
  std::istringstream lines(output);
  std::string left, right;
  double value = 0;
  while (lines >> left >> right >> value) pairs[{left, right}] = value;
  return pairs;
}

}  // namespace e2e
