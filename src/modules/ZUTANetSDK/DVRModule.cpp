#include "ZUTANetSDK/DVRModule.h"

#include "ZUTANetSDK/ZUTAStreamSmart.h"
#include "kxbase/KXLog.h"

#include <utility>

namespace {

// The registry calls the module only between its init and uninit. It is never destroyed as a static, which would join
// threads under the loader lock.
std::shared_ptr<IDVRDeviceManager>& g_manager = *new std::shared_ptr<IDVRDeviceManager>;

} // namespace

int ZUTANetSDK_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(
        ops, {ZUTANetSDK_ModuleInit, ZUTANetSDK_ModuleUninit, ZUTANetSDK_SetParam, ZUTANetSDK_CreateInterface});
}

int ZUTANetSDK_ModuleInit(const CKXXmlNode*)
{
    if (g_manager)
        return kWrongState;
    g_manager = std::make_shared<IDVRDeviceManager>();
    return kOk;
}

int ZUTANetSDK_ModuleUninit()
{
    return std::exchange(g_manager, nullptr) ? kOk : kWrongState;
}

int ZUTANetSDK_SetParam(int kind, const char* text)
{
    if (kind == 0 && g_manager) {
        g_manager->SetCustomId(text ? text : "");
        KX_Log("===>ZUTANetSDK change custom id!, custom id = %s\n", text ? text : "NULL");
    }
    return kOk;
}

KXPtr<IKXInterface> ZUTANetSDK_CreateInterface(const char* name, const char* url)
{
    if (KX_StrIsEmpty(name) || KX_StrIsEmpty(url)) {
        KX_Log("--->Module param error!\n");
        return nullptr;
    }
    if (!KX_StartsWithNoCase(url, "zuta") || !KX_EqualNoCase(name, IKXStreamSmart::kName))
        return nullptr;
    return KXMake<IZUTAStreamSmart>(g_manager);
}
