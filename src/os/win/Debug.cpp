/*
 * Passes text to an attached debugger through the ANSI form of OutputDebugString.
 */
#include "os/Debug.h"

#include "os/win/Windows.h"

namespace os {

void DebugOutput(const char* text)
{
    OutputDebugStringA(text);
}

} // namespace os
