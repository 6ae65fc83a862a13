#include "app/documents/command_texts.h"

#include <cstdio>

#include "runtime/core/alert.h"
#include "ui/framework/app/application.h"
#include "ui/framework/menus/menu.h"

namespace app::documents {
namespace {

struct NumberedText {
  int32_t number;
  const char* text;
};

constexpr NumberedText kToolCommandNames[] = {
#define TOOL_COMMAND(number, name) {number, name},
#include "app/documents/command_texts.def"
#undef TOOL_COMMAND
};

constexpr NumberedText kProgressTexts[] = {
#define PROGRESS_TEXT(number, text) {number, text},
#include "app/documents/command_texts.def"
#undef PROGRESS_TEXT
};

const char* Lookup(const auto& table, int32_t number) {
  for (const NumberedText& row : table) {
    if (row.number == number) return row.text;
  }
  return nullptr;
}

}  // namespace

std::string Localized(std::string_view key) {
  std::string text = CatalogueText("Localizable", key);
  return text.empty() ? std::string(key) : text;
}

std::string CommandName(uint16_t number) {
  if (number < 1000) {
    const ObjRef menu = ui::framework::MenuBar();
    if (menu == kNullObject) return {};
    std::string text = ui::framework::MenuItemText(menu, number, 0);
    return text.substr(0, text.find('\t'));
  }
  const char* name = Lookup(kToolCommandNames, number);
  return name ? Localized(name) : std::string();
}

void AppendCommandName(std::string& text, uint16_t number) {
  if (number == 0) return;
  text += ' ';
  text += CommandName(number);
}

std::string UndoRedoText(uint16_t item, const int32_t* number) {
  const bool undo = item == 120;
  std::string text = Localized(number ? (undo ? "Undo" : "Redo") : (undo ? "Can't Undo" : "Can't Redo"));
  if (number) AppendCommandName(text, uint16_t(*number));
  text += '\t';
  text += Localized(undo ? "Ctrl+Z" : "Ctrl+Y");
  return text;
}

std::string ProgressTextForCommand(int32_t number) {
  const char* text = Lookup(kProgressTexts, number);
  return Localized(text ? text : Lookup(kProgressTexts, 1));
}

std::string CharLabelText(int32_t code) {
  const unsigned byte = unsigned(code) & 0xFF;
  char buffer[16];
  if (byte < 32) {
    std::snprintf(buffer, sizeof buffer, "C-%c", char(byte + 64));
  } else if (byte < 128) {
    buffer[0] = char(byte);
    buffer[1] = '\0';
  } else {
    std::snprintf(buffer, sizeof buffer, "A0%u", byte);
  }
  return buffer;
}

bool SameLowByte(int32_t a, int32_t b) { return (a & 0xFF) == (b & 0xFF); }

int CompareInts(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int ComparePairs(const int32_t a[2], const int32_t b[2]) {
  const int first = CompareInts(a[0], b[0]);
  return first != 0 ? first : CompareInts(a[1], b[1]);
}

int CompareNames(const char* a, const char* b) {
  if (!a || !b) return 0;
  for (; *a == *b; ++a, ++b) {
    if (*a == '\0') return 0;
  }
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
}

}  // namespace app::documents
