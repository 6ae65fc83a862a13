// The CFF reader's charstrings decoded on worker threads. Each worker takes runs of glyphs in
// glyph order and decodes them with a copy of the reader's decoding state (subroutines,
// widths, masters); the reader meanwhile names the finished glyphs and adds them to the font
// in glyph order, as the serial read does. The result is the serial read's, glyph for glyph:
//   - the operation budget is spent in glyph order: a worker's run may spend all the reader
//     had when the glyphs began, and the reader charges each glyph's spending when it takes
//     the glyph, refusing the font where the serial read would have run out;
//   - a failing glyph ends the read with its own result, the glyphs after it unused;
//   - a run that used the state one run leaves for the next (the transient array, the random
//     number) was decoded without it: from that glyph on the reader decodes the glyphs itself.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/cff_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

namespace {

constexpr int32_t kMostWorkers = 4;
// Fonts of fewer glyphs are decoded serially: threads would cost more than they save.
constexpr int32_t kFewestGlyphsForWorkers = 512;
// Glyphs a worker takes at a time.
constexpr int32_t kGlyphsPerRun = 32;

int32_t ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

}  // namespace

struct CFF_READER::DecodedGlyph {
  GLYPH* glyph = nullptr;  // owned until the reader takes it
  int32_t result = 0;
  int64_t spent = 0;  // budget units the run took
  bool flex = false;
  bool sharedState = false;
  std::exception_ptr failure;
};

// The workers of one read and the glyphs they decode. Destroying it stops the workers, waits
// for them and frees every glyph the reader did not take.
class CFF_READER::DecodeWorkers {
 public:
  DecodeWorkers(const CFF_READER& reader, const CFF_INDEX& charStrings, int32_t workers)
      : charStrings_(charStrings),
        decoded_(static_cast<size_t>(charStrings.Count())),
        runDone_(static_cast<size_t>((charStrings.Count() + kGlyphsPerRun - 1) / kGlyphsPerRun), false),
        budget_(reader.budget_),
        fdSelect_(reader.fdSelect_) {
    for (int32_t w = 0; w < workers; ++w) decoders_.push_back(reader.DecoderCopy());
    for (int32_t w = 0; w < workers; ++w) threads_.emplace_back([this, w] { Work(*decoders_[size_t(w)]); });
  }
  ~DecodeWorkers() {
    Stop();
    for (DecodedGlyph& d : decoded_) delete d.glyph;
  }
  DecodeWorkers(const DecodeWorkers&) = delete;
  DecodeWorkers& operator=(const DecodeWorkers&) = delete;

  // Ends the workers' runs where they are and waits for them.
  void Stop() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  // Glyph i once its run is decoded.
  DecodedGlyph& Wait(int32_t i) {
    const size_t run = static_cast<size_t>(i / kGlyphsPerRun);
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return runDone_[run]; });
    return decoded_[static_cast<size_t>(i)];
  }

 private:
  void Work(CFF_READER& decoder) {
    const int32_t n = charStrings_.Count();
    for (;;) {
      const int32_t first = nextRun_.fetch_add(kGlyphsPerRun);
      if (first >= n || stop_) return;
      for (int32_t i = first; i < std::min(n, first + kGlyphsPerRun) && !stop_; ++i) {
        const std::span<const uint8_t> bytes = charStrings_.Item(i);
        if (bytes.empty()) continue;
        DecodedGlyph& d = decoded_[static_cast<size_t>(i)];
        try {
          decoder.DecodeGlyph(bytes, fdSelect_[static_cast<size_t>(i)], budget_, &d);
        } catch (...) {
          d.failure = std::current_exception();
        }
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        runDone_[static_cast<size_t>(first / kGlyphsPerRun)] = true;
      }
      finished_.notify_all();
    }
  }

  const CFF_INDEX& charStrings_;
  std::vector<DecodedGlyph> decoded_;
  std::vector<bool> runDone_;  // under mutex_
  const int64_t budget_;
  const std::vector<uint8_t>& fdSelect_;
  std::vector<std::unique_ptr<CFF_READER>> decoders_;
  std::vector<std::thread> threads_;
  std::atomic<int32_t> nextRun_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
};

int32_t CFF_READER::WorkersFor(int32_t glyphs) const {
  if (decodeWorkers >= 0) return std::min(decodeWorkers, kMostWorkers);
  if (glyphs < kFewestGlyphsForWorkers) return 0;
  // The reader keeps one processor for naming and keeping the glyphs.
  return std::clamp(ProcessorsAvailable() - 1, 0, kMostWorkers);
}

std::unique_ptr<CFF_READER> CFF_READER::DecoderCopy() const {
  auto copy = std::make_unique<CFF_READER>();
  copy->decoderCopy_ = true;
  copy->masters = masters;
  copy->font = font;
  for (const auto& subrs : localSubrs) copy->localSubrs.push_back(subrs ? std::make_unique<CFF_INDEX>(*subrs) : nullptr);
  copy->localBias = localBias;
  copy->globalSubrs = globalSubrs;
  copy->globalBias = globalBias;
  copy->defaultWidths = defaultWidths;
  copy->nominalWidths = nominalWidths;
  copy->table_ = table_;
  copy->cidKeyed_ = cidKeyed_;
  return copy;
}

void CFF_READER::DecodeGlyph(std::span<const uint8_t> bytes, int32_t fd, int64_t budget, DecodedGlyph* out) {
  flexSeen_ = false;
  sharedStateUsed_ = false;
  depth_ = 0;
  budget_ = budget;
  fdIndex = fd;
  auto glyph = std::make_unique<GLYPH>(masters);
  out->result = ReadGlyphHinted(glyph.get(), bytes);
  out->spent = budget - budget_;
  out->flex = flexSeen_;
  out->sharedState = sharedStateUsed_;
  if (out->result < 0) return;
  FinishGlyph(glyph.get());
  out->glyph = glyph.release();
}

int32_t CFF_READER::ReadGlyphsOnWorkers(const CFF_INDEX& charStrings, Progress progress, int32_t workers) {
  const int32_t n = charStrings.Count();
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  DecodeWorkers decoding(*this, charStrings, workers);
  for (int32_t i = 0; i < n; ++i) {
    depth_ = 0;
    GLYPH* glyph = nullptr;
    if (!charStrings.Item(i).empty()) {
      DecodedGlyph& d = decoding.Wait(i);
      if (d.failure) std::rethrow_exception(d.failure);
      if (d.sharedState) {
        decoding.Stop();
        return ReadGlyphsFrom(charStrings, progress, i);
      }
      if (d.spent > budget_) {
        endFlag_ = 1;
        return kCffOverBudget;
      }
      budget_ -= d.spent;
      if (d.result < 0) return d.result;
      glyph = d.glyph;
      d.glyph = nullptr;
      NameGlyph(glyph, i);
      if (d.flex) font->info.flex = 1;
    }
    glyphs.Append(&glyph, 1);
    if (progress != nullptr && i % kProgressStep == 0 && progress(1, i) != 0) break;
  }
  return 0;
}

}  // namespace fontlib
