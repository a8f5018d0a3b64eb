#include "KXNetSDK/NetSDKModule.h"

#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/search/ZUTASearchEvent.h"
#include "KXNetSDK/search/ZUTASearchFile.h"
#include "KXNetSDK/session/SnapshotSession.h"
#include "KXNetSDK/stream/ZUTAStream.h"
#include "KXNetSDK/stream/ZUTAStreamFile.h"
#include "KXNetSDK/talk/ZUTATalk.h"
#include "KXNetSDK/upgrade/ZUTADeviceUpgradeEx.h"

namespace {

constexpr int kParamCustomId = 0;

struct Module {
    CKXMutex lock;
    ZUTAManagerPtr manager;
    int users = 0;
};

// Never destroyed, as no thread may be joined while the library unloads.
Module& TheModule()
{
    static Module& module = *new Module;
    return module;
}

template <class Object>
KXPtr<IKXInterface> Make(ZUTAManagerPtr manager, const CKXUrl&)
{
    return KXMake<Object>(std::move(manager));
}

KXPtr<IKXInterface> MakeSnapshot(ZUTAManagerPtr manager, const CKXUrl&)
{
    return KXMake<CZUTASnapshot>(manager->GetCustomID());
}

// Only a URL that names its protocol gets the session, whatever its scheme.
KXPtr<IKXInterface> MakeUpgrade(ZUTAManagerPtr manager, const CKXUrl& url)
{
    const std::optional<uint32_t> protocol = AccessProtocolOf(url);
    if (!protocol)
        return nullptr;
    const bool asksForSession = *protocol != kAccessLibrary && url.Path().find("ap=") != std::string::npos;
    return (asksForSession ? Make<IZUTADeviceUpgradeEx> : Make<IZUTADeviceUpgrade>)(std::move(manager), url);
}

constexpr struct {
    std::string_view name;
    KXPtr<IKXInterface> (*make)(ZUTAManagerPtr, const CKXUrl&);
} kObjects[] = {
    {"IKXStream", Make<IZUTAStream>},
    {"IKXStreamFileR", Make<IZUTAStreamFile>},
    {IKXDevice::kPluginName, Make<IZUTADeviceUpgrade>},
    {IKXAudioTalk::kName, Make<IZUTATalk>},
    {"IKXFSSearchFileAV", Make<IZUTASearchFile>},
    {"IKXFSSearchEvent", Make<IZUTASearchEvent>},
    {"IKXSnapshot", MakeSnapshot},
    {IKXDevice::kUpgradeName, MakeUpgrade},
};

} // namespace

int KXNetSDK_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops,
                            {KXNetSDK_ModuleInit, KXNetSDK_ModuleUninit, KXNetSDK_SetParam, KXNetSDK_CreateInterface});
}

int KXNetSDK_ModuleInit(const CKXXmlNode* configuration)
{
    Module& module = TheModule();
    CKXGuard guard(module.lock);
    if (++module.users > 1)
        return module.users;
    module.manager = std::make_shared<IZUTAManager>();
    module.manager->LoadConfig(configuration);
    return kOk;
}

int KXNetSDK_ModuleUninit()
{
    Module& module = TheModule();
    CKXGuard guard(module.lock);
    if (module.users > 0 && --module.users == 0)
        std::exchange(module.manager, nullptr)->Shutdown();
    return module.users;
}

ZUTAManagerPtr KXNetSDK_GetManager()
{
    CKXGuard guard(TheModule().lock);
    return TheModule().manager;
}

int KXNetSDK_SetParam(int kind, const char* text)
{
    const ZUTAManagerPtr manager = KXNetSDK_GetManager();
    return manager && kind == kParamCustomId ? manager->SetCustomID(text ? text : "") : kOk;
}

KXPtr<IKXInterface> KXNetSDK_CreateInterface(const char* name, const char* url)
{
    const CKXUrl parsed(url);
    if (!name || !IsDeviceUrl(parsed))
        return nullptr;
    for (const auto& object : kObjects) {
        if (object.name == name) {
            ZUTAManagerPtr manager = KXNetSDK_GetManager();
            return manager ? object.make(std::move(manager), parsed) : nullptr;
        }
    }
    return nullptr;
}
