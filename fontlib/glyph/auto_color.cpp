#include "fontlib/glyph/auto_color.h"

#include <algorithm>
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/kit_bez.h"
#include "fontlib/glyph/kit_session.h"

namespace fontlib {

const char* const kKitFontInfoKeys[25] = {
    "OrigEmSqUnits",
    "FontName",
    "BaselineOvershoot",
    "BaselineYCoord",
    "FlexOK",
    "LcHeight",
    "LcOvershoot",
    "CapHeight",
    "CapOvershoot",
    "AscenderHeight",
    "AscenderOvershoot",
    "FigHeight",
    "FigOvershoot",
    "DescenderHeight",
    "DescenderOvershoot",
    "Baseline5",
    "Baseline5Overshoot",
    "SuperiorBaseline",
    "SuperiorOvershoot",
    "DominantV",
    "StemSnapV",
    "DominantH",
    "StemSnapH",
    "VCounterChars",
    "HCounterChars",
};

namespace {

constexpr int32_t kMostRecords = 1024;
// A glyph of more nodes is not sent to the kit.
constexpr int32_t kMostKitNodes = 1000;
constexpr int16_t kGroupStart = 255;

// The zone keys: (height key, overshoot key) for zones 1 … 5 and other zones 1 … 3. For a
// zone the height is its bottom and the overshoot top − bottom; for an other zone the height
// is its top and the overshoot bottom − top.
struct ZoneKeys {
  const char* height;
  const char* overshoot;
};
constexpr ZoneKeys kZoneKeys[] = {{"BaselineYCoord", "BaselineOvershoot"},
                                  {"LcHeight", "LcOvershoot"},
                                  {"CapHeight", "CapOvershoot"},
                                  {"AscenderHeight", "AscenderOvershoot"},
                                  {"FigHeight", "FigOvershoot"}};
constexpr ZoneKeys kOtherZoneKeys[] = {{"DescenderHeight", "DescenderOvershoot"},
                                       {"Baseline5", "Baseline5Overshoot"},
                                       {"SuperiorBaseline", "SuperiorOvershoot"}};

std::string StemText(const int32_t* stems, int32_t count) {
  std::string text = "[";
  for (int32_t i = 0; stems != nullptr && i < count; ++i) text += std::to_string(stems[i]) + " ";
  return text + "]";
}

}  // namespace

CAutoColor::CAutoColor(const KitZone* zones, int32_t zoneCount, const KitZone* otherZones,
                       int32_t otherZoneCount, const int32_t* stemsH, int32_t stemHCount,
                       const int32_t* stemsV, int32_t stemVCount, int32_t unitsPerEm, int32_t flags)
    : flags_(flags) {
  for (const char* key : kKitFontInfoKeys) keys_[key] = "";
  keys_["OrigEmSqUnits"] = std::to_string(unitsPerEm);
  keys_["FontName"] = "Anonymous";
  keys_["FlexOK"] = "false";
  if (zones != nullptr && zoneCount >= 1) {
    // The baseline zone passes its bottom as the overshoot and its top as the position.
    keys_["BaselineOvershoot"] = std::to_string(zones[0].bottom);
    keys_["BaselineYCoord"] = std::to_string(zones[0].top);
    for (int32_t k = 1; k < std::min<int32_t>(zoneCount, 5); ++k) {
      keys_[kZoneKeys[k].height] = std::to_string(zones[k].bottom);
      keys_[kZoneKeys[k].overshoot] = std::to_string(zones[k].top - zones[k].bottom);
    }
    if (zoneCount < 3) keys_["CapOvershoot"] = "0";
  } else {
    keys_["BaselineOvershoot"] = "-250";
    keys_["BaselineYCoord"] = "-250";
    keys_["CapHeight"] = "1100";
    keys_["AscenderHeight"] = "1100";
  }
  for (int32_t k = 0; otherZones != nullptr && k < std::min<int32_t>(otherZoneCount, 3); ++k) {
    keys_[kOtherZoneKeys[k].height] = std::to_string(otherZones[k].top);
    keys_[kOtherZoneKeys[k].overshoot] = std::to_string(otherZones[k].bottom - otherZones[k].top);
  }
  const std::string h = stemHCount != 0 ? StemText(stemsH, stemHCount) : "[]";
  const std::string v = stemVCount != 0 ? StemText(stemsV, stemVCount) : "[]";
  keys_["DominantH"] = keys_["StemSnapH"] = h;
  keys_["DominantV"] = keys_["StemSnapV"] = v;
  for (const char* key : kKitFontInfoKeys) {
    const std::string& value = keys_[key];
    if (!value.empty()) fontInfo_ += std::string(key) + " " + value + "\n";
  }
  session_ = KitSession::For(fontInfo_);
}

CAutoColor::~CAutoColor() = default;

std::optional<std::string> CAutoColor::Question(int32_t master, const GLYPH& glyph) const {
  if (glyph.nodeCount > kMostKitNodes) return std::nullopt;
  return WriteKitGlyph(glyph, std::clamp(master, 0, std::max(glyph.masters - 1, 0)));
}

void CAutoColor::ExpectQuestions(std::vector<std::string> questions) {
  session_->ExpectQuestions(std::move(questions));
}

void CAutoColor::ForgetExpected() {
  session_->ForgetExpected();
}

int CAutoColor::HintGlyph(int32_t master, GLYPH* glyph, int32_t) {
  if (glyph == nullptr) return -1;
  const std::optional<std::string> question = Question(master, *glyph);
  if (!question) return -1;
  std::vector<uint8_t> reply;
  const KitStatus status = session_->Answer(*question, &reply);
  missing_ = session_->Missing();
  if (status != KitStatus::kOk) return -1;
  const std::optional<KitAnswer> answer = ReadKitAnswer(reply);
  if (!answer) return -1;

  auto scratch = std::make_unique<HINTS>(glyph->masters);
  scratch->program.Reserve(256);
  scratch->program.Clear();
  if ((flags_ & kKitKeepHints) && glyph->hints != nullptr) scratch->Assign(glyph->hints);
  int32_t consumed = 0, element = 0;
  bool grouped = false, dropped = false;
  const bool horizontal = (flags_ & kKitHorizontal) != 0;
  const int32_t direction = horizontal ? kHorizontal : kVertical;
  for (const KitElement& e : answer->elements) {
    if (e.total > kMostRecords) {
      dropped = true;
      break;
    }
    if (e.total > consumed) {
      const KitHintRecord& first = answer->records[static_cast<size_t>(consumed)];
      if (first.groupSize > 0 && first.changed) {
        HINTSTEP step;
        step.Set(kGroupStart, element);
        scratch->program.Append(&step, 1);
        grouped = true;
      }
      for (int32_t i = consumed; i < e.total; ++i) {
        const KitHintRecord& r = answer->records[static_cast<size_t>(i)];
        if ((r.vertical != 0) == horizontal) continue;
        std::vector<STEM> values(static_cast<size_t>(glyph->masters));
        for (STEM& s : values)
          s.position = static_cast<int16_t>(r.position), s.width = static_cast<int16_t>(r.width);
        int32_t index = scratch->FindStem(direction, values.data());
        if (index < 0) {
          HINTS_STEMS* list = scratch->Stems(direction);
          index = list->count;
          std::copy(values.begin(), values.end(), list->At(index));
        }
        HINTSTEP step;
        step.Set(static_cast<int16_t>(horizontal ? 1 : 2), index);
        scratch->program.Append(&step, 1);
      }
      consumed = e.total;
    }
    if (e.kind == kKitMove || e.kind == kKitLine || e.kind == kKitCurve) ++element;
  }
  if (!dropped && (!grouped || scratch->program.count < 2)) scratch->program.Clear();
  if (glyph->hints == nullptr) glyph->hints = new HINTS(glyph->masters);
  if (dropped) {
    glyph->hints->Init(glyph->masters);
  } else {
    glyph->hints->Assign(scratch.get());
  }
  return 0;
}

}  // namespace fontlib
