// Alerts as the runtime sees them: a message from the "Alerts" catalogue with "%@"
// placeholders filled in, an explanation, and up to three buttons. The dialogs layer installs
// the presenter that shows the modal window; until one is installed, alerts are written to
// standard error so that no report is lost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr uint16_t kAlertError = 0x30;  // error icon, one Close or OK button

struct AlertRequest {
  uint16_t kind = 0;
  std::array<std::string, 3> buttons;  // empty: none
  std::string message;                 // placeholders already filled
  std::string explanation;             // empty: none
};

// Shows an alert. `message` and `explanation` are catalogue keys: a key without an entry is
// used as it stands; an empty explanation takes the entry "<message>_Explanation". Returns the
// number of the button chosen.
int ShowAlert(uint16_t kind, std::array<std::string_view, 3> buttons, std::string_view message,
              std::string_view explanation, std::initializer_list<std::string_view> args);

// An alert answers with the identifier of the common button its first custom button stands
// for: OK (1) in the OK/Cancel sets, Yes (6) in the Yes/No sets (kind bits 3 and 4).
inline bool AnsweredFirstButton(int answer) { return answer == 1 || answer == 6; }

// Replaces every "%@" of `format` by the next argument, in order; the catalogue's texts
// write the same placeholders as "%s". Arguments are inserted as they are, never read as
// formats.
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> args);

using AlertPresenter = std::function<int(const AlertRequest&)>;
using CatalogueLookup = std::function<std::string(std::string_view catalogue, std::string_view key)>;
using SoundPlayer = std::function<void()>;

// Installed by the dialogs layer (and by tests); an empty function restores the default.
void SetAlertPresenter(AlertPresenter presenter);
// Whether a presenter other than the default is installed.
bool HasAlertPresenter();
void SetCatalogueLookup(CatalogueLookup lookup);
void SetWarningSoundPlayer(SoundPlayer player);
// Removes every installed presenter, lookup and sound player (test isolation).
void ResetAlertHooks();

// The catalogue text of `key`, empty when the catalogue has no entry (or none is installed).
std::string CatalogueText(std::string_view catalogue, std::string_view key);

void PlayWarningSound();
