// The EDIT control class: styles, messages and notifications.
#pragma once

#include "winapi/win_types.h"
