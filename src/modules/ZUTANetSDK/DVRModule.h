#pragma once

#include "KXMedia/KXModule.h"

// The module "ZUTANetSDK": the smart streams of "zuta" devices, over a small client of its own.
int ZUTANetSDK_GetModuleOps(KXModuleOps* ops);
int ZUTANetSDK_ModuleInit(const CKXXmlNode* configuration);
int ZUTANetSDK_ModuleUninit();
// Kind 0 is the custom id that logins carry.
int ZUTANetSDK_SetParam(int kind, const char* text);
KXPtr<IKXInterface> ZUTANetSDK_CreateInterface(const char* name, const char* url);
