#include "fontlib/glyph/kit_session.h"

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

KitStatus KitSession::Answer(const std::string& glyph, std::vector<uint8_t>* reply) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (hasLast_ && glyph == lastGlyph_) {
    *reply = lastReply_;
    return KitStatus::kOk;
  }
  hasLast_ = false;
  reply->clear();
  if (!EnsureRunning()) return KitStatus::kMissing;
  // A program that has ended may still have left its answer (a missing module).
  const bool sent = process_->Send(std::span(reinterpret_cast<const uint8_t*>(glyph.data()), glyph.size()));
  const KitStatus status = process_->Receive(reply, sent ? kGlyphTimeLimitMs : kEndedAnswerLimitMs);
  if (status == KitStatus::kMissing) missing_ = "the Python module " + std::string(reply->begin(), reply->end());
  if (status != KitStatus::kOk) return status;
  lastGlyph_ = glyph;
  lastReply_ = *reply;
  hasLast_ = true;
  return status;
}

}  // namespace fontlib
