// One running kit program for one set of font-wide settings, shared by the autohinters that
// use the same settings, with the answer to the last glyph kept. Hinting a glyph in both
// directions asks the kit twice about the same outline; its answer holds the stems of both
// directions, so the second question is answered from the first without a round trip.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fontlib/glyph/kit_process.h"

namespace fontlib {

class KitSession {
 public:
  // The session of these settings and of the kit program set now: the one in use when there
  // is one, else a new one (its program started at the first question).
  static std::shared_ptr<KitSession> For(const std::string& fontInfo);

  explicit KitSession(std::string fontInfo);
  KitSession(const KitSession&) = delete;
  KitSession& operator=(const KitSession&) = delete;

  // The kit's answer to one glyph in its text form: kOk with the answer in `reply`; kMissing
  // when the kit cannot run (Missing() says what it lacks); kFailed when it did not answer.
  KitStatus Answer(const std::string& glyph, std::vector<uint8_t>* reply);
  // What the kit needs and lacks, empty while nothing is missing.
  std::string Missing() const;
  // The time the kit may take for one glyph, and for a program that ended to leave its answer.
  static constexpr int kGlyphTimeLimitMs = 20000;
  static constexpr int kEndedAnswerLimitMs = 2000;

 private:
  bool EnsureRunning();

  const std::string fontInfo_;
  const std::string program_;
  mutable std::mutex mutex_;
  std::unique_ptr<KitProcess> process_;
  std::string missing_;
  // The last glyph answered and its answer.
  std::string lastGlyph_;
  std::vector<uint8_t> lastReply_;
  bool hasLast_ = false;
};

}  // namespace fontlib
