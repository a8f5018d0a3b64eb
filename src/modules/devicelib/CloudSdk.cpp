#include "devicelib/CloudSdk.h"

#include "devicelib/cloud/MRVCloudNew.h"
#include "devicelib/cloud/P2P.h"

#include <memory>

using namespace GX_LIB;

ICloudBridge* SDK_CreateP2P(const char* server, uint16_t port, const char* user, const char* password, int kind)
{
    if (!server || !user || !password)
        return nullptr;
    std::unique_ptr<ICloudBridge> bridge;
    if (kind == kCloudP2P)
        bridge = std::make_unique<CP2P>();
    else if (kind == kCloudMrv)
        bridge = std::make_unique<MRVCloudNew>();
    return bridge && bridge->Start(server, port, user, password) ? bridge.release() : nullptr;
}

void SDK_DestroyP2P(ICloudBridge* bridge)
{
    if (const std::unique_ptr<ICloudBridge> owned{bridge})
        owned->Stop();
}

void SDK_UseFixedCloudServer()
{
    CP2P::UseFixedServer();
}
