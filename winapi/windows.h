// The window layer in one include: window manager, drawing and resources.
#pragma once

#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"
