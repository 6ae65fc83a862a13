#include "app/fontio/open_font_host.h"

#include <algorithm>

#include "app/fontio/feature_export.h"
#include "app/fontio/open_dialogs.h"
#include "ui/framework/dialogs/choose_font.h"
#include "ui/platform/services/program_files.h"

namespace fontio {

bridge::MasterChooserAnswer DialogOpenFontHost::ChooseMasters(const bridge::MasterChooserRequest& request) {
  MMOpenRequest shown;
  const size_t masters = std::min<size_t>(request.masterNames.size(), kMaxSelectableMasters);
  shown.masterCount = static_cast<uint16_t>(masters);
  shown.masterNames.assign(request.masterNames.begin(), request.masterNames.begin() + static_cast<long>(masters));
  // The dialog has rows for four axes; a font with more shows its first four.
  const size_t axes = std::min<size_t>(request.axes.size(), kMaxAxes);
  shown.axisCount = static_cast<int16_t>(axes);
  for (size_t i = 0; i < axes; ++i) {
    shown.axisNames[i] = request.axes[i].name;
    shown.designMin[i] = request.axes[i].lowest;
    shown.designMax[i] = request.axes[i].highest;
    shown.designValue[i] = request.axes[i].current;
  }
  bridge::MasterChooserAnswer answer;
  answer.ok = ChooseMMMasters(shown, request.mastersChoosable);
  if (!answer.ok) return answer;
  answer.selectAllMasters = shown.allMasters != 0;
  answer.openIntermediate = shown.intermediateDesign != 0;
  for (size_t m = 0; m < masters; ++m) answer.checked.push_back(shown.masterSelected[m] != 0);
  // Axes beyond the dialog's rows keep their current value.
  for (size_t i = 0; i < request.axes.size(); ++i)
    answer.axisValues.push_back(i < axes ? shown.designValue[i] : request.axes[i].current);
  return answer;
}

int32_t DialogOpenFontHost::ChooseFonts(const std::vector<std::string>& names, bool selectAllPreset,
                                        std::vector<bool>* checked) {
  namespace fw = ui::framework;
  fw::ChooseFontState state;
  fw::NewChooseFontState(state, std::string());
  for (size_t i = 0; i < names.size(); ++i) fw::AddChooseFontEntry(&state, names[i].c_str(), static_cast<uint32_t>(i));
  // Check boxes; with the preset every font starts checked and "Select All" with them.
  state.checkBoxes = true;
  state.multiple = selectAllPreset;
  const int32_t answer = fw::RunChooseFontDialog(state);
  checked->assign(names.size(), false);
  for (size_t i = 0; i < names.size() && i < state.flags.size(); ++i) (*checked)[i] = (state.flags[i] & 1) != 0;
  fw::FreeChooseFontState(state);
  return answer;
}

std::string DialogOpenFontHost::GlyphNameMappingPath() { return fontio::GlyphNameMappingPath(); }

DialogOpenFontHost& ProgramOpenFontHost() {
  static DialogOpenFontHost host;
  return host;
}

}  // namespace fontio
