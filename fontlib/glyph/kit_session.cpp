#include "fontlib/glyph/kit_session.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace fontlib {
namespace {

// The kit program's identity: the interpreter and the program it runs.
std::string ProgramNow() {
  return KitPython() + "\n" + KitProgramPath();
}

}  // namespace

std::shared_ptr<KitSession> KitSession::For(const std::string& fontInfo) {
  static std::mutex mutex;
  static std::weak_ptr<KitSession> latest;
  const std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<KitSession> session = latest.lock();
  if (session == nullptr || session->fontInfo_ != fontInfo || session->program_ != ProgramNow()) {
    session = std::make_shared<KitSession>(fontInfo);
    latest = session;
  }
  return session;
}

KitSession::KitSession(std::string fontInfo) : fontInfo_(std::move(fontInfo)), program_(ProgramNow()) {}

std::string KitSession::Missing() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return missing_;
}

bool KitSession::EnsureRunning() {
  if (process_ && process_->Running()) return true;
  if (!missing_.empty()) return false;
  process_ = std::make_unique<KitProcess>();
  std::string error;
  // Outlines are never edited by the kit; hint substitution is allowed.
  if (!process_->Start({"0", "1"}, &error)) {
    missing_ = error;
    return false;
  }
  const std::vector<uint8_t> info(fontInfo_.begin(), fontInfo_.end());
  process_->Send(info);  // a program that ended at once says why in its answer
  return true;
}

void KitSession::ExpectQuestions(std::vector<std::string> questions) {
  const std::lock_guard<std::mutex> lock(mutex_);
  expected_.assign(std::make_move_iterator(questions.begin()),
                   std::make_move_iterator(questions.end()));
}

void KitSession::ForgetExpected() {
  const std::lock_guard<std::mutex> lock(mutex_);
  expected_.clear();
  early_.clear();
}

std::vector<std::string> KitSession::BatchFor(const std::string& glyph) {
  std::vector<std::string> batch = {glyph};
  // The expected questions before this one were passed over; a question not among the first
  // ones expected goes alone.
  const size_t look = std::min(expected_.size(), kMostBatchQuestions);
  size_t at = 0;
  while (at < look && expected_[at] != glyph) ++at;
  if (at == look) return batch;
  expected_.erase(expected_.begin(), expected_.begin() + static_cast<std::ptrdiff_t>(at) + 1);
  size_t bytes = 0;
  while (!expected_.empty() && batch.size() < kMostBatchQuestions &&
         bytes + expected_.front().size() <= kMostBatchBytes) {
    std::string& next = expected_.front();
    bytes += next.size();
    // A question already answered or already in the batch is not asked twice at once.
    if (!early_.contains(next) && std::find(batch.begin(), batch.end(), next) == batch.end())
      batch.push_back(std::move(next));
    expected_.pop_front();
  }
  return batch;
}

void KitSession::Remember(const std::string& glyph, const std::vector<uint8_t>& reply) {
  lastGlyph_ = glyph;
  lastReply_ = reply;
  hasLast_ = true;
}

KitStatus KitSession::Exchange(const std::vector<std::string>& batch, std::vector<uint8_t>* reply) {
  const std::vector<std::string_view> records(batch.begin(), batch.end());
  // A program that has ended may still have left its answer (a missing module).
  const bool sent = process_->SendAll(records);
  KitStatus status = KitStatus::kFailed;
  for (size_t i = 0; i < batch.size(); ++i) {
    std::vector<uint8_t> answer;
    const KitStatus got =
        process_->Receive(&answer, sent ? kGlyphTimeLimitMs : kEndedAnswerLimitMs);
    // A program that ended leaves no more answers; the questions after it are asked again
    // when they come.
    const bool running = process_->Running();
    if (i == 0) {
      status = got;
      *reply = std::move(answer);
    } else if (running) {
      early_.emplace(batch[i], Stored{got, std::move(answer)});
    }
    if (!running) break;
  }
  return status;
}

KitStatus KitSession::Answer(const std::string& glyph, std::vector<uint8_t>* reply) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (hasLast_ && glyph == lastGlyph_) {
    *reply = lastReply_;
    return KitStatus::kOk;
  }
  hasLast_ = false;
  reply->clear();
  if (const auto early = early_.find(glyph); early != early_.end()) {
    const KitStatus status = early->second.status;
    *reply = std::move(early->second.reply);
    early_.erase(early);
    if (status == KitStatus::kOk) Remember(glyph, *reply);
    return status;
  }
  if (!EnsureRunning()) return KitStatus::kMissing;
  const std::vector<std::string> batch = BatchFor(glyph);
  KitStatus status = Exchange(batch, reply);
  // A program that ended within a batch (on a glyph the kit does not survive) may have taken
  // this question's answer with it: the question is asked again alone, as it would have been.
  if (status == KitStatus::kFailed && batch.size() > 1 && !process_->Running() && EnsureRunning())
    status = Exchange({glyph}, reply);
  if (status == KitStatus::kMissing) missing_ = "the Python module " + std::string(reply->begin(), reply->end());
  if (status == KitStatus::kOk) Remember(glyph, *reply);
  return status;
}

}  // namespace fontlib
