// The metrics window on the blackboards. While in front it posts the facts of its line (the
// glyphs, the selection, whether kerning and vertical metrics are shown, the selected glyph as
// the character selection) and follows the same facts posted by others; for its whole life it
// follows the font's changes ("DictChanged", "EmChanged") so that an edit made anywhere,
// undone or redone, shows in the line and the table.
#include <algorithm>
#include <span>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/metrics/metric_edits.h"
#include "app/metrics/metrics_window.h"
#include "bytes/word_halves.h"
#include "model/document/doc_manager.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

using app::facts::Fact;
using app::facts::FactName;

constexpr Fact kKeyFacts[] = {Fact::kKernChars, Fact::kKernSelection, Fact::kUseKerning, Fact::kKernString};
constexpr Fact kDocumentFacts[] = {Fact::kDictChanged, Fact::kEmChanged};
constexpr int32_t kColumnWidth = 121 * 65536;  // the table's columns, for "KernSelectedXPos"
constexpr UINT kRefreshMessage = WM_APP + 86;

ObjRef YesNo(bool on) { return FactName(on ? Fact::kYes : Fact::kNo); }

}  // namespace

UINT MetricsRefreshMessage() { return kRefreshMessage; }

// The requests are removed with the keys and the blackboard they were made with, so that a
// window closed late (the names already gone) still leaves none behind.
void MetricsWindow::Follow(FollowedFacts& followed, std::span<const Fact> facts, bool on) {
  if (on) {
    if (manager_ == kNullObject || !followed.keys.empty()) return;
    followed.board = DMAttachFontBB(manager_);
    if (followed.board == kNullObject) return;
    for (Fact fact : facts) {
      followed.keys.push_back(FactName(fact));
      app::facts::RPAddReceiver(followed.board, followed.keys.back(), object_, kMsgBBReceiver);
    }
    return;
  }
  for (const ObjRef key : followed.keys) app::facts::RPRemoveReceiver(followed.board, key, object_);
  followed.keys.clear();
  followed.board = kNullObject;
}

void MetricsWindow::TakeTools(bool on) {
  const ObjRef app = app::facts::FactApplication();
  // At the end of the program the names may be gone before the last window.
  if (app == kNullObject || (!on && !app::facts::FactNamesReady())) return;
  const ObjRef key_view = FactName(Fact::kKeyView), cur_tool = FactName(Fact::kCurTool);
  const ObjRef board = app::facts::AAppGetBlackBoard(app);
  if (!on) {
    app::facts::AppRequestRemove(cur_tool, object_);
    if (app::facts::PeekAppFact(key_view) == line_view_) app::facts::BlackBoardPut(board, key_view, kNullObject);
    current_tool_ = kNullObject;
    return;
  }
  app::facts::BlackBoardPut(board, key_view, line_view_);
  app::facts::AppRequestAdd(cur_tool, object_, kMsgBBReceiver);
  current_tool_ = app::facts::PeekAppFact(cur_tool);
  ModifiersChanged(0);
}

void MetricsWindow::FollowDocument(bool on) { Follow(document_facts_, kDocumentFacts, on); }
void MetricsWindow::FollowKeyFacts(bool on) { Follow(key_facts_, kKeyFacts, on); }

void MetricsWindow::PostLineFacts() {
  if (!font_bb_pushed_ || posting_) return;
  posting_ = true;
  WithCleanupOnFailure(
      [&] {
        app::facts::PostAppFact(FactName(Fact::kKernChars), characters_);
        app::facts::PostAppFactNumber(FactName(Fact::kKernSelection),
                                      static_cast<int32_t>(bytes::JoinHalves(static_cast<uint16_t>(selected_), selected_row_)));
        app::facts::PostAppFactReal(FactName(Fact::kKernSelectedXPos), std::max(selected_, 0) * kColumnWidth);
        app::facts::PostAppFact(FactName(Fact::kUseKerning), YesNo(use_kerning_));
        const ObjRef mode = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
        WithCleanupOnFailure(
            [&] {
              MListInsLast(mode, object_);
              MListInsLast(mode, YesNo(vertical_));
              app::facts::PostAppFact(FactName(Fact::kVerticalMode), mode);
            },
            [&] { Release(mode); });
        Release(mode);
        app::facts::PostAppFact(FactName(Fact::kKeyViewType), FactName(Fact::kMetricView));
        app::facts::PostAppFactTop(FactName(Fact::kFont), font_);
        const bool selected = selected_ >= 0 && selected_ < MListSize(characters_);
        app::facts::PostCharSelection(selected ? MListAt(characters_, selected_) : kNullObject);
      },
      [&] { posting_ = false; });
  posting_ = false;
}

void MetricsWindow::PostKernString(const std::string& text) {
  if (!font_bb_pushed_ || key_facts_.keys.empty()) {
    ShowTextLine(text);
    return;
  }
  const ObjRef string = Retain(NewMString(kClassMString, text));
  WithCleanupOnFailure([&] { app::facts::PostAppFact(FactName(Fact::kKernString), string); },
                       [&] { Release(string); });
  Release(string);
}

void MetricsWindow::ReceiveFact(ObjRef key, ObjRef value) {
  if (posting_) return;  // the window's own facts coming back
  if (key == FactName(Fact::kKernChars)) {
    if (value != characters_ && value != kNullObject && IsKindOf(value, kClassMList)) SetCharacters(value);
  } else if (key == FactName(Fact::kKernSelection)) {
    const uint32_t selection = uint32_t(app::facts::GetIntegerValue(value));
    const int32_t index = static_cast<int16_t>(bytes::HighHalf(selection));
    const uint16_t row = bytes::LowHalf(selection);
    if (index != selected_ || row != selected_row_) SelectWithRow(index, row);
  } else if (key == FactName(Fact::kCurTool)) {
    current_tool_ = value;
    ShowToolCursor();
  } else if (key == FactName(Fact::kKernString)) {
    // A text handed to the text line (a line of the button bar's text file).
    ShowTextLine(value != kNullObject && IsKindOf(value, kClassMString) ? std::string(MStrView(value)) : std::string());
  } else if (key == FactName(Fact::kUseKerning)) {
    const bool on = value == FactName(Fact::kYes);
    if (on != use_kerning_) SetUseKerning(on);
  } else if (key == FactName(Fact::kDictChanged) || key == FactName(Fact::kEmChanged)) {
    // A change of a glyph of the line, of the font or of its kerning: the line and the table
    // read the metrics again once the command that changed them has finished.
    const bool ours = value == font_ || value == KerningDictionaryOf(font_, vertical_) ||
                      (characters_ != kNullObject && value != kNullObject && MListIndex(characters_, value) >= 0);
    if (ours && hwnd_ != nullptr) PostMessageW(hwnd_, kRefreshMessage, 0, 0);
  }
}

}  // namespace app::metrics
