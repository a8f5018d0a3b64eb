// The one way to windows.h. It takes back the macros that would rename operations of ours, so Win32's own functions
// of those names are called with their suffix (::PostMessageW, ::GetMessageW, ::LoadLibraryW).
#pragma once

// Winsock 2 has to come before windows.h.
#include <winsock2.h>

#include <windows.h>

#undef GetCurrentTime
#undef GetFreeSpace
#undef GetMessage
#undef LoadLibrary
#undef PostMessage
#undef SetPort
