#pragma once

#include "KXMedia/KXModule.h"

class IZUTAManager;

// The module for "zuta" URLs, and for "nimb" and "mrvs", which name such devices behind a cloud service.
int KXNetSDK_GetModuleOps(KXModuleOps* ops);

// Counted. The first start and the last stop give 0, the others the number of users.
int KXNetSDK_ModuleInit(const CKXXmlNode* configuration);
int KXNetSDK_ModuleUninit();
// Null while the module is stopped.
std::shared_ptr<IZUTAManager> KXNetSDK_GetManager();
// Kind 0 sets the custom identifier that later logins send; other kinds do nothing.
int KXNetSDK_SetParam(int kind, const char* text);
// The caller opens the object with the URL afterwards.
KXPtr<IKXInterface> KXNetSDK_CreateInterface(const char* name, const char* url);
