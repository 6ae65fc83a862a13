/*
 * Turns catalogue keys into alert requests and passes them to whichever presenter is installed.
 * ShowAlert looks up the message and explanation, fills the message's placeholders and returns the
 * presenter's answer. Presenter, lookup and sound player are process-wide slots that start empty;
 * each is tested before it is called, so alerts work before anything is installed.
 */
#include "runtime/core/alert.h"

#include <cstdio>

namespace {

AlertPresenter& Presenter() {
  static AlertPresenter presenter;
  return presenter;
}

CatalogueLookup& Lookup() {
  static CatalogueLookup lookup;
  return lookup;
}

SoundPlayer& Sound() {
  static SoundPlayer player;
  return player;
}

int PresentOnStandardError(const AlertRequest& request) {
  std::fprintf(stderr, "%s\n", request.message.c_str());
  if (!request.explanation.empty()) std::fprintf(stderr, "  %s\n", request.explanation.c_str());
  // Nobody can choose here, so the answer is 1, which AnsweredFirstButton accepts as the first
  // button.
  return 1;
}

}  // namespace

std::string FillPlaceholders(std::string_view format,
                             std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 's')) {
      // With arguments used up, the placeholder is dropped: "%@ in %@" with only "A" gives "A in
      // ". Surplus arguments are ignored, and a lone or final '%' is copied.
      if (next != args.end()) out.append(*next++);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

std::string CatalogueText(std::string_view catalogue, std::string_view key) {
  return Lookup() ? Lookup()(catalogue, key) : std::string{};
}

int ShowAlert(uint16_t kind, std::array<std::string_view, 3> buttons, std::string_view message,
              std::string_view explanation, std::initializer_list<std::string_view> args) {
  AlertRequest request;
  request.kind = kind;
  for (size_t i = 0; i < buttons.size(); ++i) request.buttons[i] = std::string(buttons[i]);

  std::string format = CatalogueText("Alerts", message);
  // An empty text counts as no entry, so the key itself becomes the format.
  if (format.empty()) format = std::string(message);
  request.message = FillPlaceholders(format, args);

  if (!explanation.empty()) {
    std::string text = CatalogueText("Alerts", explanation);
    request.explanation = text.empty() ? std::string(explanation) : text;
  } else {
    // Built from the message key, before lookup and filling, so translations don't affect it.
    request.explanation = CatalogueText("Alerts", std::string(message) + "_Explanation");
  }
  return Presenter() ? Presenter()(request) : PresentOnStandardError(request);
}

void SetAlertPresenter(AlertPresenter presenter) { Presenter() = std::move(presenter); }
bool HasAlertPresenter() { return static_cast<bool>(Presenter()); }
void SetCatalogueLookup(CatalogueLookup lookup) { Lookup() = std::move(lookup); }
void SetWarningSoundPlayer(SoundPlayer player) { Sound() = std::move(player); }

void ResetAlertHooks() {
  Presenter() = nullptr;
  Lookup() = nullptr;
  Sound() = nullptr;
}

void PlayWarningSound() {
  if (Sound()) {
    Sound()();
  } else {
    std::fputc('\a', stderr);
  }
}
