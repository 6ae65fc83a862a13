#include "ui/framework/dialogs/name_lists.h"

#include <cstring>

#include "runtime/collections/arrays.h"
#include "runtime/collections/mstring.h"

namespace ui::framework {

ObjRef SplitIntoNames(char* text, char separator) {
  if (text == nullptr || separator == '\0' || std::strchr(text, separator) == nullptr) return kNullObject;
  const ObjRef names = Retain(Instantiate(kClassOidArray, 0));
  char* piece = text;
  while (true) {
    char* next = std::strchr(piece, separator);
    if (next != nullptr) *next = '\0';
    if (const ObjRef name = FindMName(kClassMName, piece)) OidArrayAppend(names, name);
    if (next == nullptr) break;
    piece = next + 1;
    while (*piece == separator) ++piece;
    if (*piece == '\0') break;
  }
  return names;
}

}  // namespace ui::framework
