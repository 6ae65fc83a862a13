// Small services over the shell and the system: the program's folders, greying the system
// menu of tool windows, the framework's start-up step and a few text and number helpers.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The user's documents folder; false when it cannot be found.
bool DocumentsFolder(std::string* path);
// The folder named after the product inside the user's settings folder (both made when
// missing); the current folder when the settings folder cannot be had.
DirRef ApplicationDataDirectory();
// Keeps the current folder at start-up.
void InitSystemDirectories();
DirRef StartupDirectory();

// Greys restore, minimise and maximise (positions 0, 3 and 4) of the window's system menu.
void GreySystemMenuItems(HWND window);

// The framework's start-up step, inside a failure frame of its own and in this order: the
// two identity transforms; the class initialisers (with the tool globals after them, which
// need the framework's classes and the cursor list); the graphics state stack of 32 states;
// the start-up folder; the application's window list (capacity 32). Every area has attached
// its class methods before. `codeName` is not used. Answers the number of class initialisers
// run, or -1 after a failure, which is reported with its code and extra (0xC80001 when it
// carried none): the caller then ends the program.
int InitFramework(const char* codeName);

// Appends a new layer (class `Layer`) named by the "Localizable" text of `key`, with the two
// numbers of the layer's constructor, to `list`. The layer class is the document model's;
// it is reached through its constructor message.
void AddLayer(ObjRef list, const char* key, int32_t first, int32_t second);

// A counted text (length byte, then the characters) as a zero-terminated text in one shared
// 256-byte buffer, valid until the next call.
const char* PascalToCString(const uint8_t* counted);
// The absolute value; the most negative value has none and is returned as it is.
int32_t IntegerAbs(int32_t value);

void ResetShellServices();

}  // namespace ui::framework
