// The log: standard output, the debugger's output, and the debug hub while there is one.
// Each function returns the length of what it wrote. Outside text goes in as an argument, never as the format.
#pragma once

#include "os/Debug.h"

int KX_Log(const char* format, ...) OS_PRINTF(1, 2);
// A length of 0 means up to the terminator.
int KX_LogText(const char* text, int length = 0);
int KX_LogRaw(const char* text, int length);

// Reports a failed allocation, a null argument or an impossible state: KX_REPORT_FAILURE("CKXTime::Compare").
#define KX_REPORT_FAILURE(function) KX_Log("%s====>(Func = %s, line = %d)\n", __FILE__, function, __LINE__)
