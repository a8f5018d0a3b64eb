#pragma once

// Hands a finished log text to the debug hub, if there is one.
void KX_PublishLogText(const char* text, int length);
