#include "tests/app/e2e/menu_file_dialog.h"

#include "tests/app/e2e/wait.h"

namespace e2e {

bool ChooseThroughDialog(quill::testing::XScreen& screen, Window frame, const std::vector<std::vector<std::string>>& keys,
                         const char* title, const std::string& path) {
  screen.Focus(frame);
  // The pointer out of the way: a menu follows the pointer as well as the keys.
  screen.MoveTo(screen.width() - 5, screen.height() - 5);
  for (const auto& chord : keys) {
    screen.KeyChord(chord);
    Settle(300);
  }
  return AnswerFileDialog(screen, title, path);
}

bool AnswerFileDialog(quill::testing::XScreen& screen, const char* title, const std::string& path) {
  const Window dialog = screen.WaitForWindow(title, 10000);
  if (dialog == 0) return false;
  screen.Focus(dialog);
  Settle(300);
  screen.TypeText(path);
  screen.KeyChord({"Return"});
  return screen.WaitUntilGone(title, 10000);
}

}  // namespace e2e
