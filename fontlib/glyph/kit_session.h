// One running kit program for one set of font-wide settings, shared by the autohinters that
// use the same settings, with the answer to the last glyph kept. Hinting a glyph in both
// directions asks the kit twice about the same outline; its answer holds the stems of both
// directions, so the second question is answered from the first without a round trip.
// A caller about to ask about many glyphs in a known order says so first: each question then
// goes to the program together with the next ones expected, and their answers wait here, so
// that a font costs a round trip per batch instead of one per glyph.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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
  // The questions about to be asked, in the order they will come; a question asked out of
  // that order is answered alone. ForgetExpected drops them and the answers not yet asked for.
  void ExpectQuestions(std::vector<std::string> questions);
  void ForgetExpected();
  // What the kit needs and lacks, empty while nothing is missing.
  std::string Missing() const;
  // The time the kit may take for one glyph, and for a program that ended to leave its answer.
  static constexpr int kGlyphTimeLimitMs = 20000;
  static constexpr int kEndedAnswerLimitMs = 2000;
  // A batch holds at most this many questions and, beyond its first, these many bytes of
  // them: the program reads a batch while it answers, so the batch must fit the socket's
  // buffer without our side reading.
  static constexpr size_t kMostBatchQuestions = 32;
  static constexpr size_t kMostBatchBytes = 32 * 1024;

 private:
  struct Stored {
    KitStatus status;
    std::vector<uint8_t> reply;
  };
  bool EnsureRunning();
  // The question and the expected ones that go with it.
  std::vector<std::string> BatchFor(const std::string& glyph);
  void Remember(const std::string& glyph, const std::vector<uint8_t>& reply);
  // Sends the batch and reads its answers: the first one's status and answer are returned,
  // the others kept for when they are asked.
  KitStatus Exchange(const std::vector<std::string>& batch, std::vector<uint8_t>* reply);

  const std::string fontInfo_;
  const std::string program_;
  mutable std::mutex mutex_;
  std::unique_ptr<KitProcess> process_;
  std::string missing_;
  // The last glyph answered and its answer.
  std::string lastGlyph_;
  std::vector<uint8_t> lastReply_;
  bool hasLast_ = false;
  std::deque<std::string> expected_;
  // Answers read with a batch, by question, until they are asked for.
  std::unordered_map<std::string, Stored> early_;
};

}  // namespace fontlib
