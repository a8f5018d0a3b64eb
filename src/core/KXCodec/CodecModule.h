#pragma once

#include "KXMedia/KXModule.h"

// The module "KXCodec": video decoders, the picture codec, the converter and audio codecs.
int KXCodec_GetModuleOps(KXModuleOps* ops);
int KXCodec_ModuleInit(const CKXXmlNode* configuration);
int KXCodec_ModuleUninit();
KXPtr<IKXInterface> KXCodec_CreateInterface(const char* name, const char* url = nullptr);
