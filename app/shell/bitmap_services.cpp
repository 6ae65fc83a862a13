#include "app/shell/bitmap_services.h"

#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "ui/framework/work/progress_window.h"

namespace app::shell {
namespace {

constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;

// An already open progress window is taken over for the strike work and given back after it.
struct Reuse {
  bool taken_over = false;
  std::string text;
};
std::vector<Reuse>& Nesting() {
  static std::vector<Reuse> nesting;
  return nesting;
}

void Open(int32_t steps, const char* text) {
  Reuse reuse;
  if (ui::framework::ProgressIsOpen()) {
    reuse.taken_over = true;
    ui::framework::ProgressGetText(reuse.text, ui::framework::kProgressTextUnits);
    ui::framework::PushProgressState();
    ui::framework::ProgressSetMax(0, steps, true);
  } else {
    ui::framework::ProgressOpen(kProgressDialog, kProgressCountMode, steps, 0, 0, false, false);
  }
  Nesting().push_back(reuse);
  ui::framework::ProgressSetText(text);
}

void Step() { ui::framework::ProgressAdvance(0, 1); }

void Close() {
  if (Nesting().empty()) return;
  const Reuse reuse = Nesting().back();
  Nesting().pop_back();
  if (!reuse.taken_over) return ui::framework::ProgressClose();
  ui::framework::PopProgressState();
  ui::framework::ProgressSetText(reuse.text);
}

// The numbers of the characters of the application's "CharSelection".
std::vector<int32_t> Selection() {
  std::vector<int32_t> numbers;
  const ObjRef list = facts::PeekAppFact(facts::FactName(facts::Fact::kCharSelection));
  if (list == kNullObject || !IsKindOf(list, kClassMList)) return numbers;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (const ObjRef ch = MListAt(list, i)) numbers.push_back(TagLong(ch, kTagCharNum));
  }
  return numbers;
}

}  // namespace

void AttachBitmapClassMethods() {
  bitmaps::InstallStrikeMethods();
  bitmaps::InstallStrikeUpdate();
}

void InstallBitmapServices() {
  bitmaps::SetStrikeProgressHost({&Open, &Step, &Close, &Selection});
}

void ReleaseBitmapServices() {
  bitmaps::SetStrikeProgressHost({});
  Nesting().clear();
}

}  // namespace app::shell
