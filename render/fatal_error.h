// The program's one way of reporting a failure it cannot run on from.
#pragma once

#include "platform/win32.h"

// Shows `text` in a modal message box with the caption "Error" and the error
// icon, owned by `owner`, then ends the process with status 1. Does not return.
[[noreturn]] void ExitWithError(HWND owner, const char* text);
