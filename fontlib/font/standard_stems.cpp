// Standard stem widths from the hints of all glyphs: every stem width of one master goes
// into a frequency table per direction; the most frequent widths that differ from each
// other by more than a fifteenth of the most frequent become the StemSnap values.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

constexpr size_t kMostWidths = 512;
constexpr int32_t kFewestSamples = 16;
constexpr int32_t kMostStems = 12;
constexpr uint32_t kAnyHintFlags = 0x306;
constexpr char16_t kProgressMessage[] = u"Autohinting font...";

struct WidthEntry {
  int32_t count;
  int16_t widths[16];
};

class FrequencyTable {
 public:
  FrequencyTable(int32_t master, int32_t masters) : master_(master), masters_(masters) {}

  void Add(const STEM* stem) {
    ++samples;
    int16_t wanted = static_cast<int16_t>(std::abs(stem[master_].width));
    // Each width of the master has at most one entry: found through its slot, not by a walk
    // over the entries.
    int32_t& slot = slots_[static_cast<uint16_t>(wanted)];
    if (slot >= 0) {
      ++entries[static_cast<size_t>(slot)].count;
      return;
    }
    if (entries.size() >= kMostWidths) return;
    WidthEntry e{1, {}};
    for (int32_t m = 0; m < masters_; ++m) e.widths[m] = static_cast<int16_t>(std::abs(stem[m].width));
    slot = static_cast<int32_t>(entries.size());
    entries.push_back(e);
  }

  // Appends the chosen widths to every master's values; returns how many were chosen.
  int32_t Choose(int32_t most, int32_t* values[16]) {
    if (samples <= kFewestSamples || entries.empty()) return 0;
    std::stable_sort(entries.begin(), entries.end(), [](const WidthEntry& a, const WidthEntry& b) { return a.count > b.count; });
    int32_t threshold = std::max(1, entries[0].widths[master_] / 15);
    int32_t candidates = std::min<int32_t>(most, static_cast<int32_t>(entries.size()) / 5);
    std::vector<int16_t> accepted;
    int32_t chosen = 0;
    for (int32_t i = 0; i < candidates && chosen < kMostStems; ++i) {
      int16_t w = entries[static_cast<size_t>(i)].widths[master_];
      bool distinct = std::all_of(accepted.begin(), accepted.end(), [&](int16_t a) { return std::abs(a - w) > threshold; });
      if (!distinct) continue;
      accepted.push_back(w);
      for (int32_t m = 0; m < masters_; ++m) values[m][chosen] = entries[static_cast<size_t>(i)].widths[m];
      ++chosen;
    }
    return chosen;
  }

  int32_t samples = 0;
  std::vector<WidthEntry> entries;

 private:
  int32_t master_;
  int32_t masters_;
  // The entry of each width of the master (as its 16 bits), -1 for none; Choose reorders the
  // entries, after which nothing is added.
  std::vector<int32_t> slots_ = std::vector<int32_t>(size_t{1} << 16, -1);
};

bool IsGhostEverywhere(const STEM* stem, int32_t masters) {
  for (int32_t m = 0; m < masters; ++m) {
    if (stem[m].width != kGhostTopWidth && stem[m].width != kGhostBottomWidth) return false;
  }
  return true;
}

void SortAfterFirst(int32_t* values, int32_t count) {
  if (count > 2) std::sort(values + 1, values + count);
}

void AddTrueTypeStems(ITEMARRAY<TT_STEM>* stems, const int32_t* widths, int32_t count, const char* format,
                      int32_t unitsPerEm, int32_t (TT_INFO::*find)(int32_t) const, const TT_INFO& info) {
  for (int32_t i = 0; i < count; ++i) {
    if ((info.*find)(widths[i]) >= 0) continue;
    TT_STEM stem;
    stem.Clear();
    stem.Init(static_cast<uint16_t>(widths[i]), unitsPerEm);
    if (stem.name[0] == 0) std::snprintf(stem.name, sizeof stem.name, format, widths[i]);
    stems->Append(&stem, 1);
  }
}

}  // namespace

void FONT::Autohint(int32_t master, int32_t mostHorizontal, int32_t mostVertical, uint8_t autohint,
                    ProgressCallback progress) {
  int32_t masterCount = design->Masters();
  if (master < 0 || master >= masterCount) return;
  mostHorizontal = std::clamp(mostHorizontal, 0, kMostStems);
  mostVertical = std::clamp(mostVertical, 0, kMostStems);
  info.stemSnapHCount = 0;
  info.stemSnapVCount = 0;
  const LIBRARY_OPTIONS* library = LibraryOptions();
  AUTOHINT_PARAMS params{};
  if (generationOptions != nullptr) {
    params = generationOptions->AutohintParams();
  } else if (library != nullptr) {
    params = library->AutohintParams();
  }
  if (progress != nullptr) {
    progress(11, reinterpret_cast<intptr_t>(kProgressMessage));
    POINT range(0, glyphs->count);
    progress(2, reinterpret_cast<intptr_t>(&range));
  }
  FrequencyTable horizontal(master, masterCount), vertical(master, masterCount);
  // A link's stem, per master: one buffer for every glyph.
  std::vector<STEM> stem(static_cast<size_t>(masterCount));
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (progress != nullptr && g % 5 == 0) progress(1, g);
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    bool temporary = false;
    if (!glyph->HasParts(kAnyHintFlags) && autohint &&
        (generationOptions != nullptr || library != nullptr)) {
      AutohintGlyph(glyph, master, nullptr, 0, info.unitsPerEm, params, 0);
      temporary = true;
    }
    const HINTS* hints = glyph->hints;
    if (hints != nullptr && glyph->masters == masterCount) {
      if (hints->vertical != nullptr) {
        for (int32_t i = 0; i < hints->vertical->count; ++i) {
          const STEM* s = hints->vertical->Get(i);
          if (s[master].width != 0) vertical.Add(s);
        }
      }
      if (hints->verticalLinks != nullptr) {
        for (int32_t i = 0; i < hints->verticalLinks->count; ++i) {
          if (hints->verticalLinks->data[i].ToStem(glyph, stem.data(), kVertical) && stem[static_cast<size_t>(master)].width != 0) {
            vertical.Add(stem.data());
          }
        }
      }
      if (hints->horizontal != nullptr) {
        for (int32_t i = 0; i < hints->horizontal->count; ++i) {
          const STEM* s = hints->horizontal->Get(i);
          if (s[master].width != 0 && !IsGhostEverywhere(s, masterCount)) horizontal.Add(s);
        }
      }
      if (hints->horizontalLinks != nullptr) {
        for (int32_t i = 0; i < hints->horizontalLinks->count; ++i) {
          const HINT_LINK& link = hints->horizontalLinks->data[i];
          if (link.second >= 0 && link.ToStem(glyph, stem.data(), kHorizontal) && stem[static_cast<size_t>(master)].width != 0) {
            horizontal.Add(stem.data());
          }
        }
      }
    }
    if (temporary) {
      delete glyph->hints;
      glyph->hints = nullptr;
    }
  }
  int32_t* h[16];
  int32_t* v[16];
  for (int32_t m = 0; m < 16; ++m) {
    h[m] = masters.records[m].stemSnapH;
    v[m] = masters.records[m].stemSnapV;
  }
  info.stemSnapHCount = horizontal.Choose(mostHorizontal, h);
  info.stemSnapVCount = vertical.Choose(mostVertical, v);
  for (int32_t m = masterCount - 1; m >= 0; --m) {
    SortAfterFirst(masters.records[m].stemSnapH, info.stemSnapHCount);
    SortAfterFirst(masters.records[m].stemSnapV, info.stemSnapVCount);
  }
  MASTER_INFO& first = masters.records[0];
  if (info.stemSnapHCount > 0) first.stdHW = first.stemSnapH[0];
  if (info.stemSnapVCount > 0) first.stdVW = first.stemSnapV[0];
  AddTrueTypeStems(&ttInfo.hStems, first.stemSnapH, info.stemSnapHCount, "Y: %d", info.unitsPerEm, &TT_INFO::FindHStem, ttInfo);
  AddTrueTypeStems(&ttInfo.vStems, first.stemSnapV, info.stemSnapVCount, "X: %d", info.unitsPerEm, &TT_INFO::FindVStem, ttInfo);
  ttInfo.HarmonizeStemPpms();
}

}  // namespace fontlib
