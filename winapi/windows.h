// The window layer in one include: window manager, drawing, menus, memory blocks, the clipboard,
// the common file dialogs, dropped files and resources.
#pragma once

#include "winapi/caret.h"
#include "winapi/clipboard.h"
#include "winapi/commdlg.h"
#include "winapi/controls.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/memory_stream.h"
#include "winapi/menu.h"
#include "winapi/owner_draw.h"
#include "winapi/resources.h"
#include "winapi/shell_drop.h"
#include "winapi/user.h"
