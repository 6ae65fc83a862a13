#include "fontlib/font/auto_hint_driver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fontlib/font/font.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

CAutoHint::CAutoHint(int32_t flagWord, FONT* f) : flags(flagWord), font(f) {
  upm = f != nullptr ? f->info.unitsPerEm : 1000;
  hasZoneArrays = f != nullptr && (flagWord & kAutoHintNoZoneArrays) == 0;
}

CAutoHint::~CAutoHint() = default;

void CAutoHint::LoadMaster(int32_t m) {
  if (hasZoneArrays && m != master && font != nullptr) {
    ownZones.clear(), zones.clear(), otherZones.clear();
    const int32_t engine = flags & kAutoHintEngineMask;
    if (engine == 0) {
      int32_t pairs[2 * kMostZones] = {};
      const int32_t n = font->GetAutohintZones(pairs, kMostZones, m);
      for (int32_t i = 0; i < std::clamp(n, 0, kMostZones); ++i)
        ownZones.push_back(
            {static_cast<int16_t>(pairs[2 * i]), static_cast<int16_t>(pairs[2 * i + 1])});
    } else if (engine == 1) {
      if (const MASTER_INFO* record = font->GetMasterRecord(m)) {
        stemSnapHCount = std::clamp(font->info.stemSnapHCount, 0, 12);
        stemSnapVCount = std::clamp(font->info.stemSnapVCount, 0, 12);
        std::copy(record->stemSnapH, record->stemSnapH + 12, stemSnapH);
        std::copy(record->stemSnapV, record->stemSnapV + 12, stemSnapV);
        const auto pairs = [](const int32_t* values, int32_t count, int32_t room,
                              std::vector<KitZone>* into) {
          for (int32_t i = 0; i < std::min(count, room) / 2; ++i)
            into->push_back(
                {static_cast<int16_t>(values[2 * i]), static_cast<int16_t>(values[2 * i + 1])});
        };
        pairs(record->blueValues, font->info.blueValuesCount, 14, &zones);
        pairs(record->otherBlues, font->info.otherBluesCount, 10, &otherZones);
      }
    }
  }
  master = m;
}

int CAutoHint::HintGlyph(int32_t m, GLYPH* glyph, int32_t, const std::function<void(int32_t)>&) {
  if (glyph == nullptr) return -1;
  if (m >= 0) LoadMaster(std::clamp(m, 0, std::max(glyph->masters - 1, 0)));
  const int32_t engine = flags & kAutoHintEngineMask;
  if (engine == 0) {
    glyph->BuildIndex();
    const LIBRARY_OPTIONS* library = LibraryOptions();
    const AUTOHINT_PARAMS params = font != nullptr && font->generationOptions != nullptr
                                       ? font->generationOptions->AutohintParams()
                                   : library != nullptr ? library->AutohintParams()
                                                        : AUTOHINT_PARAMS{};
    AutohintGlyph(glyph, std::max(master, 0), ownZones.data(),
                  static_cast<int32_t>(ownZones.size()), upm, params, 1);
    return 0;
  }
  if (engine == 1) return HintWithKit(glyph);
  return -1;
}

std::vector<int32_t> CAutoHint::KitInputs(int32_t kitFlags) const {
  std::vector<int32_t> inputs = {kitFlags, upm, static_cast<int32_t>(zones.size()),
                                 static_cast<int32_t>(otherZones.size())};
  for (const auto* list : {&zones, &otherZones})
    for (const KitZone& z : *list) inputs.insert(inputs.end(), {z.bottom, z.top});
  for (const auto& [values, count] : {std::pair{stemSnapH, stemSnapHCount}, std::pair{stemSnapV, stemSnapVCount}}) {
    inputs.push_back(count);
    inputs.insert(inputs.end(), values, values + std::clamp(count, 0, 12));
  }
  return inputs;
}

// Settings built afresh for every glyph would cost more than the glyph: they are compared by
// what they are made of.
CAutoColor& CAutoHint::KitFor(int32_t kitFlags) {
  std::vector<int32_t> inputs = KitInputs(kitFlags);
  if (kit_ == nullptr || inputs != kitInputs_) {
    kit_ = std::make_unique<CAutoColor>(
        zones.data(), static_cast<int32_t>(zones.size()), otherZones.data(),
        static_cast<int32_t>(otherZones.size()), stemSnapH, stemSnapHCount, stemSnapV,
        stemSnapVCount, upm, kitFlags);
    kitInputs_ = std::move(inputs);
  }
  return *kit_;
}

namespace {

// What the kit needs changed in a glyph: it takes cubic outlines whose outer contours run
// counter-clockwise.
struct KitForm {
  bool quadratic;
  bool clockwise;
  bool Changes() const { return quadratic || clockwise; }
};

KitForm KitFormOf(const GLYPH& glyph, int32_t m) {
  return {glyph.HasQuadratic() != 0, glyph.GetOuterDirection(m) != 0};
}

void ToKitForm(GLYPH* glyph, KitForm form) {
  if (form.quadratic) glyph->ToCubic();
  if (form.clockwise) glyph->ReverseContours();
}

}  // namespace

int32_t CAutoHint::KitFlags() const {
  const LIBRARY_OPTIONS* library = LibraryOptions();
  int32_t kitFlags = 0;
  if (flags & kAutoHintKitMessages) kitFlags |= kKitOwnMessages;
  if (library != nullptr && library->replaceHints == 0) kitFlags |= kKitKeepHints;
  if (flags & kAutoHintHorizontal) kitFlags |= kKitHorizontal;
  return kitFlags;
}

std::optional<std::string> CAutoHint::KitQuestion(const GLYPH& glyph) {
  if ((flags & kAutoHintEngineMask) != 1) return std::nullopt;
  CAutoColor& kit = KitFor(KitFlags());
  const int32_t m = std::max(master, 0);
  const KitForm form = KitFormOf(glyph, m);
  if (!form.Changes()) return kit.Question(m, glyph);
  GLYPH copy;
  copy.Assign(&glyph);
  ToKitForm(&copy, form);
  return kit.Question(m, copy);
}

void CAutoHint::ExpectKitQuestions(std::vector<std::string> questions) {
  if ((flags & kAutoHintEngineMask) == 1) KitFor(KitFlags()).ExpectQuestions(std::move(questions));
}

void CAutoHint::ForgetKitQuestions() {
  if ((flags & kAutoHintEngineMask) == 1) KitFor(KitFlags()).ForgetExpected();
}

int CAutoHint::HintWithKit(GLYPH* glyph) {
  CAutoColor& kit = KitFor(KitFlags());
  const int32_t m = std::max(master, 0);
  const KitForm form = KitFormOf(*glyph, m);
  std::unique_ptr<GLYPH> saved;
  if (form.Changes()) {
    saved = std::make_unique<GLYPH>();
    saved->Assign(glyph);
    ToKitForm(glyph, form);
  }
  const int result = kit.HintGlyph(m, glyph);
  missing_ = kit.Missing();
  if (!saved) return result == 0 ? 0 : -1;
  if (result != 0) {
    glyph->Assign(saved.get());
    return -1;
  }
  // The hints were found on the cubic, reversed copy: group starts name its elements, which
  // are mapped back to the original node with the same end point.
  if (glyph->hints != nullptr) {
    HINTS* h = glyph->hints;
    for (int32_t i = 0; i < h->program.count; ++i) {
      HINTSTEP& step = h->program.data[i];
      if (step.code != 255 || step.value < 0 || step.value >= glyph->nodeCount) continue;
      const SHORTPOINT p = glyph->OnPoint(glyph->GetNode(step.value), m);
      for (int32_t k = 0; k < saved->nodeCount; ++k) {
        const NODE* node = saved->GetNode(k);
        if (node->GetType() == kNodeQuadratic) continue;
        const SHORTPOINT q = saved->OnPoint(node, m);
        if (q.x == p.x && q.y == p.y) {
          step.value = k;
          break;
        }
      }
    }
    if (saved->hints == nullptr) saved->hints = new HINTS(glyph->masters);
    saved->hints->Assign(glyph->hints);
  } else {
    delete saved->hints;
    saved->hints = nullptr;
  }
  glyph->Assign(saved.get());
  return 0;
}

int SolveQuadratic(double out[2], double a, double b, double c) {
  out[0] = out[1] = 0;
  if (a != 0) {
    const double f = -b / (2 * a);
    const double d = f * f - c / a;
    if (d > 0) {
      out[0] = f - std::sqrt(d);
      out[1] = f + std::sqrt(d);
      return 2;
    }
    if (d == 0) {
      out[0] = f;
      return 1;
    }
    return 0;
  }
  if (b == 0) return 0;
  out[0] = -c / b;
  return 1;
}

int SolveQuadraticInUnitInterval(double out[2], double a, double b, double c) {
  int n = SolveQuadratic(out, a, b, c);
  const auto outside = [](double t) { return t < 0 || t > 1; };
  if (n == 2 && outside(out[1])) n = 1;
  if (n > 0 && outside(out[0])) {
    if (n == 2) out[0] = out[1];
    return n - 1;
  }
  return n;
}

int32_t RoundedDivide(int32_t a, int32_t b) {
  return b == 0 ? 0 : (a + b / 2) / b;
}

}  // namespace fontlib
