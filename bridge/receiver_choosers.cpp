// The document receiver's operations that involve the user: which fonts of a file to open,
// and which masters or which intermediate design of a Multiple Master font. The chooser runs
// on the main thread while the reader thread waits; its answer travels back on the selection
// stack, one map of selected indices per chooser, popped by WantsFont at its last index.
#include <cstring>

#include "bridge/document_receiver.h"
#include "bridge/library_open.h"
#include "bridge/open_host.h"
#include "bridge/receiver_state.h"

namespace bridge {
namespace {

constexpr size_t kAxisNameField = 259;  // characters shown of an axis name

}  // namespace

void ZT2QlmTransfer::ListFonts(int32_t count, const char* names) {
  _Impl& r = *impl_;
  const bool multipleMaster = !r.axisNames.empty();
  if (!multipleMaster && !(count > 1 && names != nullptr)) {
    r.selections.push_back({true});
    r.fontPosition = 0;
    return;
  }
  ZT2QLMTransferReaderThread* thread = r.readerThread;
  if (thread) thread->SetProgressShown(false);
  r.chooserCount = count > 0 ? count : 0;
  r.chooserNames.clear();
  for (int32_t i = 0; i < r.chooserCount; ++i) {
    const char* name = names != nullptr ? names : "";
    r.chooserNames.emplace_back(name);
    if (names != nullptr) names += std::strlen(names) + 1;
  }
  if (thread) {
    thread->Host().Post([&r] { r.ChooseFonts(); }, true);
  } else {
    r.ChooseFonts();
  }
  r.chooserCount = 0;
  r.chooserNames.clear();
  bool any = false;
  if (!r.selections.empty())
    for (bool selected : r.selections.back()) any |= selected;
  if (any && thread) {
    thread->ClearStop();
    thread->SetProgressShown(true);
  }
}

void ZT2QlmTransfer::_Impl::ChooseFonts() {
  OpenFontHost& host = readerThread ? readerThread->Host() : GetOpenFontHost();
  selections.emplace_back(static_cast<size_t>(chooserCount), true);
  std::vector<bool>& selected = selections.back();
  fontPosition = 0;
  if (!axisNames.empty()) {
    MasterChooserRequest request;
    request.masterNames = chooserNames;
    request.mastersChoosable = mastersChoosable;
    for (size_t i = 0; i < axisNames.size(); ++i)
      request.axes.push_back({axisNames[i].substr(0, kAxisNameField), axisLowest[i], axisHighest[i], axisCurrent[i]});
    const MasterChooserAnswer answer = host.ChooseMasters(request);
    if (!answer.ok) {
      selected.assign(selected.size(), false);
    } else if (answer.selectAllMasters) {
      // every master stays selected
    } else if (answer.openIntermediate) {
      selected.assign(selected.size(), false);
      instanceChosen = true;
      for (size_t i = 0; i < axisCurrent.size() && i < answer.axisValues.size(); ++i) axisCurrent[i] = answer.axisValues[i];
    } else {
      for (size_t i = 0; i < selected.size(); ++i) selected[i] = i < answer.checked.size() && answer.checked[i];
    }
    return;
  }
  std::vector<bool> checked;
  const int32_t chosen = host.ChooseFonts(chooserNames, mastersChoosable, &checked);
  if (chosen < 0 || chosen >= chooserCount) {
    selected.assign(selected.size(), false);
    return;
  }
  for (size_t i = 0; i < selected.size(); ++i)
    if (i >= checked.size() || !checked[i]) selected[i] = false;
}

bool ZT2QlmTransfer::WantsFont(int32_t index) {
  _Impl& r = *impl_;
  if (r.selections.empty()) return false;
  const std::vector<bool>& top = r.selections.back();
  const bool wanted = index >= 0 && static_cast<size_t>(index) < top.size() && top[index];
  if (index >= 0 && static_cast<size_t>(index) + 1 == top.size()) r.selections.pop_back();
  return wanted;
}

void ZT2QlmTransfer::AddAxis(const char* name, double lowest, double highest) {
  if (name == nullptr) return;
  _Impl& r = *impl_;
  r.axisNames.emplace_back(name);
  r.axisLowest.push_back(lowest);
  r.axisHighest.push_back(highest);
  r.axisCurrent.push_back(lowest);
}

void ZT2QlmTransfer::SetDesignWeights(const double* weights) {
  if (weights == nullptr) return;
  std::vector<double>& current = impl_->axisCurrent;
  for (size_t i = 0; i < current.size(); ++i) current[i] = weights[i];
}

bool ZT2QlmTransfer::GetInstanceWeights(double* weights) {
  _Impl& r = *impl_;
  const bool chosen = r.instanceChosen;
  if (chosen && weights != nullptr)
    for (size_t i = 0; i < r.axisCurrent.size(); ++i) weights[i] = r.axisCurrent[i];
  r.instanceChosen = false;
  r.axisNames.clear();
  r.axisLowest.clear();
  r.axisHighest.clear();
  r.axisCurrent.clear();
  return chosen;
}

}  // namespace bridge
