// The plain-language texts of the licence warning, composed from a font's licence metadata:
// who the font is licensed for, which embedding, conversion, modification, sharing and
// transfer its licence allows, and where its full licence is. Word texts come from the
// "Localizable" catalogue (the key itself when it has none); the sentence forms are the
// program's own and never come from a catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "epar/document.h"

namespace licence {

// "may not" (2), "may with conditions" (3), "may not with conditions" (4), else "may".
std::string PermissionPhrase(std::uint16_t value1);
// Names of embedding kinds (8 Document, 9 Video, 10 Application), embedding values and
// licensing units; empty for codes without a name.
std::string EmbeddingKindName(std::uint16_t kind);
std::string EmbeddingValueName(std::uint16_t value1);
std::string LicensingUnitName(std::uint16_t value1);

// "This font is licensed for 1 device, 5 users at <organization>.\n\n" and its shorter forms;
// appends nothing when neither units nor a site are given. Answers whether a unit was listed.
bool AppendLicensedFor(std::string& text, const epar::Document& document);
// "Please consult the full EULA (<address>) for details[ and (<address>) for license upgrade
// information].\n".
void AppendEulaLinks(std::string& text, const epar::Document& document);

std::string BuildFontWarningText(const epar::Document& document);
std::string BuildGlyphWarningText(const epar::Document& document);
// The font's name, then ", <copyright word> <notice>" when there is a notice; the word is left
// out (empty) when the notice begins with it.
std::string BuildFontWarningTitle(const std::string& name, const std::string& notice);

}  // namespace licence
