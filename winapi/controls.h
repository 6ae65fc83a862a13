// The standard controls' public constants: styles, messages and notifications of each class.
#pragma once

#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/controls/static.h"
#include "winapi/controls/listview.h"
#include "winapi/controls/progress.h"
#include "winapi/controls/tab.h"
#include "winapi/controls/tooltip.h"
#include "winapi/controls/trackbar.h"
#include "winapi/controls/updown.h"
