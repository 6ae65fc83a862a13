/*
 * Runs the propagations so that their changes become undoable commands. MetEquPropagate supplies
 * writers that build a command for each outline move or width change, while KernEquPropagate
 * gathers all copies of a pair in one command. DoFollowUp does a command at once, so later steps
 * of the metric walk read the new widths and paths. While a rule runs, g_rule_running makes rule
 * calls caused by its own commands return immediately.
 */
#include "app/metrics/equivalence_rules.h"

#include "app/metrics/equivalence_propagation.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/ps_objects.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace app::metrics {
namespace {

// The commands a rule performs send notices of their own; those run no rule again (the
// metric rule follows its chains itself, a kerning row's copies are not copied on).
bool g_rule_running = false;

// The destructor sets false instead of restoring the earlier value, so scopes must not nest; both
// rules test the flag before opening one.
struct RuleScope {
  RuleScope() { g_rule_running = true; }
  ~RuleScope() { g_rule_running = false; }
};

// Does `command` now and hands it to the command whose notice ran the rule; outside such a
// command the change simply stays made.
void DoFollowUp(ObjRef command) {
  WithCleanupOnFailure([&] { Send(command, kMsgDoIt); }, [&] { SendFree(command); });
  // AddFollowUp answering false means that no command took this one over, so it is still owned
  // here and has to be freed.
  if (!app::undo::AddFollowUp(command)) SendFree(command);
}

void RecordOutlineMove(ObjRef manager, ObjRef glyph, Fixed shift) {
  const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
  if (path == kNullObject) return;
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, 0);
  WithCleanupOnFailure(
      [&] {
        // The shift is applied to a clone, which is then handed over to the command, so the
        // glyph's present path stays untouched until the command is done.
        const auto moved = static_cast<ObjRef>(Send(path, kMsgClone));
        XformRecord move{};
        XformSetTranslate(move, shift, 0);
        PathTransform(moved, move);
        app::undo::TDCPutObj(command, glyph, kTagPath, kTagHandOver, moved);
        app::undo::TDCDictChanged(command, glyph, kTagPath);
      },
      [&] { SendFree(command); });
  // Stays outside the cleanup above because DoFollowUp frees the command itself when doing it
  // fails; inside, the command would be freed twice.
  DoFollowUp(command);
}

void RecordWidth(ObjRef manager, ObjRef glyph, Fixed advance) {
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, 0);
  WithCleanupOnFailure(
      [&] {
        app::undo::TDCPutMReal(command, glyph, kTagWidth, 0, advance);
        app::undo::TDCDictChanged(command, glyph, kTagWidth);
      },
      [&] { SendFree(command); });
  DoFollowUp(command);
}

}  // namespace

void MetEquPropagate(ObjRef list, ObjRef font, ObjRef manager, int32_t code) {
  if (g_rule_running) return;
  RuleScope scope;
  MetricEquWriter writer;
  writer.move_outline = [manager](ObjRef glyph, Fixed shift) { RecordOutlineMove(manager, glyph, shift); };
  writer.set_width = [manager](ObjRef glyph, Fixed advance) { RecordWidth(manager, glyph, advance); };
  ApplyMetricEquivalences(list, font, manager, code, writer);
}

void KernEquPropagate(ObjRef first_classes, ObjRef second_classes, ObjRef, ObjRef manager, ObjRef kerning,
                      uint16_t left, uint16_t right, int32_t value, int32_t option) {
  if (g_rule_running || kerning == kNullObject) return;
  RuleScope scope;
  // One command holds every copy of the pair; a pair that already has the value is left out.
  const ObjRef command = app::undo::NewCommand(kClassMDictCmd, manager, 0);
  WithCleanupOnFailure(
      [&] {
        KernEquPropagatePair(first_classes, second_classes, kerning, left, right, value, (option & 1) != 0,
                             [&](uint16_t a, uint16_t b, Fixed amount) {
                               const bool known = PairKnown(kerning, a, b);
                               // An amount of 0 stands for no pair, so an unknown pair with amount
                               // 0 has nothing to remove. A known pair at -50 is skipped for -50,
                               // removed for 0 and rewritten for -40.
                               if (known ? GetPair(kerning, a, b) == amount : amount == 0) return;
                               const ObjRef key = NewXInteger(int32_t(KerningKey(a, b)));
                               if (amount == 0) {
                                 app::undo::MDCRemove(command, kerning, key);
                               } else {
                                 app::undo::MDCPut(command, kerning, key, NewXInteger(amount));
                               }
                               app::undo::MDCDictChanged(command, kerning, key);
                             });
      },
      [&] { SendFree(command); });
  // When all copies already had the value, the command is dropped, so the edit gets no follow-up
  // that does nothing.
  if (app::undo::DictCommandCount(command) == 0) {
    SendFree(command);
    return;
  }
  DoFollowUp(command);
}

void InstallEquivalenceRules() {
  SetEquivalenceRules({MetEquPropagate, KernEquPropagate});
}

}  // namespace app::metrics
