#pragma once

// Has the compiler check the arguments of a printf-style function. Positions count from 1, `this` included.
#ifdef _WIN32
#define OS_PRINTF(formatAt, argumentsAt) __attribute__((format(gnu_printf, formatAt, argumentsAt)))
#else
#define OS_PRINTF(formatAt, argumentsAt) __attribute__((format(printf, formatAt, argumentsAt)))
#endif

namespace os {

// To the debugger's output, where the platform has one.
void DebugOutput(const char* text);

} // namespace os
