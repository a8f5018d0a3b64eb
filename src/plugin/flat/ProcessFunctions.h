// The flat functions that concern the whole process.
#pragma once

// A slot of the label table, from the ANSI code page. kFailed for a slot out of range or a null text.
int KXCore_SetText(int slot, const char* text);
// kTimeout once the time has passed. Safe on any thread.
int KXCore_Sleep(int milliseconds);
