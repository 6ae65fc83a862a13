/*
 * Turns the dialog's settings and the open fonts into a filled setup, then into a Multiple Master
 * object attached to its masters. BuildMMSetupFromDialog works from its arguments and the
 * catalogue texts; MakeMultiMasterFromDialog then logs the finished setup, detaches the fonts from
 * their earlier objects and builds the new one. Both calls need the same fonts in the same order,
 * since master i of the setup is font i of the list.
 */
#include "generate/mm_dialog_setup.h"

#include <algorithm>

#include "app/fontio/generation_log.h"
#include "generate/mm_setup_file.h"
#include "generate/multiple_master.h"
#include "generate/template_fields.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"

namespace generate {
namespace {

std::string Text(std::string_view key) { return fontio::LogText(key); }

// Falls back from the family name to the font name, then to an empty string; a null font gives the
// empty string too.
std::string FamilyName(ObjRef font) {
  const ObjRef name = font != kNullObject ? TagObjectIfKnown(font, kTagFamilyName) : kNullObject;
  if (name != kNullObject) return std::string(MStrView(name));
  const ObjRef plain = font != kNullObject ? TagObjectIfKnown(font, kTagName) : kNullObject;
  return plain != kNullObject ? std::string(MStrView(plain)) : std::string();
}

std::string FontTitle(ObjRef font) {
  const ObjRef name = font != kNullObject ? TagObjectIfKnown(font, kTagName) : kNullObject;
  return name != kNullObject ? std::string(MStrView(name)) : std::string();
}

void LogSetup(std::string_view text) {
  // The empty handler drops a failure to open the log, so that failure alone does not stop the
  // font from being made.
  if (!fontio::LogFileIsOpen()) TryWithFrame([] { fontio::LogFileOpen(); }, [](int16_t, int32_t) {});
  fontio::LogWrite(text);
}

}  // namespace

MMAxisTexts StandardAxisTexts(int16_t kind) {
  switch (kind) {
    case kAxisWidth: return {Text("Width"), Text("Width"), Text("wd"), Text("CN"), Text("NO"), Text("EX")};
    case kAxisOptical: return {Text("Optical Size"), Text("Optical"), Text("op"), Text("OP"), Text("OP"), Text("OP")};
    default: return {Text("Weight"), Text("Weight"), Text("wt"), Text("LT"), Text("RG"), Text("BL")};
  }
}

MMSetup BuildMMSetupFromDialog(const MMDialogSettings& settings, const std::vector<ObjRef>& fonts,
                               const std::array<MMAxisTexts, 2>& custom) {
  MMSetup s;
  // The setting may go up to 4, but the rows below hold two axes. For 1 and 2 the product 2 * n is
  // also the number of corners.
  const int n = std::clamp<int>(settings.dimensions, 1, 2);
  s.format = 2;
  s.axis_count = static_cast<int16_t>(n);
  s.master_count = static_cast<int16_t>(2 * n);
  s.instance_count = static_cast<int16_t>(2 * n + 1);
  const std::string font_name = NameCharacters(FamilyName(fonts.empty() ? kNullObject : fonts[0])) + "MM";
  SetMMText(s.font_name, font_name);
  SetMMText(s.prefix, Abbreviate533(font_name) + "_");

  const int16_t kinds[2] = {settings.first_kind, settings.second_kind};
  const int16_t from[2] = {settings.first_from, settings.second_from};
  const int16_t to[2] = {settings.first_to, settings.second_to};
  std::array<MMAxisTexts, 2> texts;
  for (int k = 0; k < n; ++k) {
    texts[k] = kinds[k] == kAxisCustom ? custom[k] : StandardAxisTexts(kinds[k]);
    MMAxis& axis = s.axes[k];
    axis.minimum = std::min<int16_t>(kMMRangeLimit, from[k]);
    axis.maximum = std::max<int16_t>(0, to[k]);
    SetMMText(axis.type, texts[k].type);
    SetMMText(axis.label, texts[k].label);
    SetMMText(axis.short_label, " " + texts[k].short_label + (k + 1 < n ? " " : ""));
    axis.point_count = 2;
    axis.points[0] = {axis.minimum, 0};
    axis.points[1] = {axis.maximum, 1};
  }
  for (int i = 0; i < s.master_count; ++i) {
    SetMMText(s.masters[i].file_name, FontTitle(i < static_cast<int>(fonts.size()) ? fonts[i] : kNullObject));
    // Bit k of the master number is its corner on axis k: with two axes, masters 0 to 3 sit at
    // (0,0), (1,0), (0,1) and (1,1).
    s.masters[i].design = {static_cast<float>(i & 1), n == 2 ? static_cast<float>((i & 2) / 2) : 0.0f};
  }
  for (int k = 0; k < n; ++k) {
    if (kinds[k] != kAxisWeight) continue;
    MMStyle& style = s.styles[0];
    style = {1, 0, static_cast<int16_t>(k + 1), 1, {}};
    // The range is divided in whole numbers before it becomes a float: 0 to 1000 gives 200, 0 to
    // 999 gives 199.
    style.points[0] = {s.axes[k].minimum, static_cast<float>((s.axes[k].maximum - s.axes[k].minimum) / 5)};
    s.style_count = 1;
    break;
  }
  const auto name = [&](const std::array<int16_t, kMMMaxAxes>& user, const auto& label) {
    std::string text;
    for (int k = 0; k < n; ++k) text += (k > 0 ? " " : "") + std::to_string(user[k]) + " " + label(k);
    return text;
  };
  MMInstance& middle = s.instances[0];
  for (int k = 0; k < n; ++k) {
    // The sum is taken as an int, so two ends near 30000 do not overflow before they are halved.
    middle.user[k] = static_cast<int16_t>((s.axes[k].minimum + s.axes[k].maximum) / 2);
    middle.normalized[k] = 0.5f;
  }
  SetMMText(middle.name, name(middle.user, [&](int k) { return texts[k].regular; }));
  for (int i = 0; i < s.master_count; ++i) {
    // Instance 0 is the middle, which the font output takes as its default, so corner i goes to
    // instance i + 1.
    MMInstance& corner = s.instances[i + 1];
    for (int k = 0; k < n; ++k) {
      corner.normalized[k] = s.masters[i].design[k];
      corner.user[k] = corner.normalized[k] == 0 ? s.axes[k].minimum : s.axes[k].maximum;
    }
    SetMMText(corner.name, name(corner.user, [&](int k) {
                return corner.normalized[k] == 0 ? texts[k].minimum : texts[k].maximum;
              }));
  }
  return s;
}

ObjRef MakeMultiMasterFromDialog(const MMSetup& setup, const MMDialogSettings& settings, const std::vector<ObjRef>& fonts) {
  ObjRef masters = kNullObject;
  ObjRef mm = kNullObject;
  WithCleanupOnFailure(
      [&] {
        LogSetup(MMSetupLogOpening() + MMSetupLogBody(setup) + MMSetupLogClosing());
        masters = Retain(NewMList(kClassMList, 0));
        for (int i = 0; i < setup.master_count && i < static_cast<int>(fonts.size()); ++i)
          MListInsLast(masters, fonts[i]);
        const int32_t options = (settings.insert_points != 0 ? kMMInsertPoints : 0) |
                                (settings.correct_direction != 0 ? kMMCorrectDirections : 0);
        // The fonts leave their old objects before the new one is made and attached to them.
        for (ObjRef font : fonts) DetachMultiMaster(MultiMasterOfFont(font));
        mm = NewMultiMaster(masters, setup, options);
        AttachMultiMaster(mm);
      },
      [&] {
        if (masters != kNullObject) Release(masters);
        fontio::LogFileClose();
      });
  // The cleanup above serves failures only, so the normal path gives back its reference and closes
  // the log itself.
  Release(masters);
  fontio::LogFileClose();
  return mm;
}

}  // namespace generate
