// The flat functions that concern the whole process, or a whole site.
#pragma once

class CaptureLabels;

// A slot of the site's label table, from the ANSI code page. kFailed for a slot out of range or a null text.
int KXCore_SetText(CaptureLabels& labels, int slot, const char* text);
// kTimeout once the time has passed. Safe on any thread.
int KXCore_Sleep(int milliseconds);
