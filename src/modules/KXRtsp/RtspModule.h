#pragma once

#include "KXMedia/KXModule.h"

// The module "KXRtsp": streams of "rtsp" (interleaved), "rtspu" (UDP), "rtspm" (multicast) and "rtsph" (HTTP tunnel)
// URLs.
int KXRtsp_GetModuleOps(KXModuleOps* ops);
KXPtr<IKXInterface> KXRtsp_CreateInterface(const char* name, const char* url);
