#pragma once

#include "devicelib/ServiceSdk.h"
#include "devicelib/channels/UpgradeChannel.h"
#include "devicelib/services/Module.h"

namespace GX_LIB {

// The upgrades that devices have accepted, each known by its channel's address.
// The module's lock is never held while a channel opens, closes or is waited for.
class CDvrUpgradeModule final : public IDvrModule {
public:
    // A file that cannot be announced sets the last error; a device that does not accept leaves it alone.
    SdkHandle StartUpgrade(CDvrDevice& device, const char* path, SdkUpgradeCallback onProgress, void* user);
    int SendUpgrade(SdkHandle upgrade);
    int StopUpgrade(SdkHandle upgrade);

    int Stop() override;
    int DropDevice(CDvrDevice& device) override;

private:
    struct Session {
        KXPtr<CDvrDevice> device; // outlives the channel
        KXPtr<CDvrUpgradeChannel> channel;
    };

    // Gives how many there were.
    size_t StopIf(const std::function<bool(const Session&)>& matches);

    os::Mutex m_lock;
    std::vector<Session> m_sessions;
    std::vector<Session> m_unjoined; // stopped from a callback; a later stop joins their threads
};

} // namespace GX_LIB
