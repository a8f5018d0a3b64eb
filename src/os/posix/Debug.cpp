#include "os/Debug.h"

namespace os {

// A debugger here shows standard output, which has the text already.
void DebugOutput(const char*) {}

} // namespace os
