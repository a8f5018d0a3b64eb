#pragma once

#include "KXMedia/KXModule.h"

// The module "KXAudio": the one microphone and the one loudspeaker.
int KXAudio_GetModuleOps(KXModuleOps* ops);
KXPtr<IKXInterface> KXAudio_CreateInterface(const char* name, const char* url = nullptr);
