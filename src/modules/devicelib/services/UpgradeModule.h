#pragma once

#include "devicelib/ServiceSdk.h"
#include "devicelib/channels/UpgradeChannel.h"
#include "devicelib/services/Module.h"

namespace GX_LIB {

class UpgradeStartAnswer;

// The upgrades that devices have accepted, each known by its channel's address, and the starts that wait for a
// device's word. The module's lock is never held while a channel opens, closes or is waited for.
class CDvrUpgradeModule final : public IDvrModule {
public:
    // A file that cannot be announced sets the last error; a device that does not accept leaves it alone.
    SdkHandle StartUpgrade(CDvrDevice& device, const char* path, SdkUpgradeCallback onProgress, void* user,
                           SdkUpgradeAbandoned isAbandoned = nullptr);
    int SendUpgrade(SdkHandle upgrade);
    int StopUpgrade(SdkHandle upgrade);

    int Stop() override;
    int DropDevice(CDvrDevice& device) override;

private:
    struct Session {
        KXPtr<CDvrDevice> device; // outlives the channel
        KXPtr<CDvrUpgradeChannel> channel;
    };

    struct Start {
        CDvrDevice* device;
        std::shared_ptr<UpgradeStartAnswer> answer;
    };

    // A start that a logout or the library's end reaches while it lives: listed before its request goes out, so that
    // one that comes at any moment after the request ends the wait.
    class ListedStart {
    public:
        ListedStart(CDvrUpgradeModule& module, CDvrDevice& device, std::shared_ptr<UpgradeStartAnswer> answer);
        ~ListedStart();
        ListedStart(const ListedStart&) = delete;
        ListedStart& operator=(const ListedStart&) = delete;

    private:
        CDvrUpgradeModule& m_module;
        const std::shared_ptr<UpgradeStartAnswer> m_answer;
    };

    static bool AwaitAcceptance(const std::shared_ptr<UpgradeStartAnswer>& answer, void* user,
                                SdkUpgradeAbandoned isAbandoned);
    // Those starts get no upgrade.
    void AbandonStarts(const CDvrDevice* device);
    // Gives how many there were.
    size_t StopIf(const std::function<bool(const Session&)>& matches);

    os::Mutex m_lock;
    std::vector<Start> m_starts;
    std::vector<Session> m_sessions;
    std::vector<Session> m_unjoined; // stopped from a callback; a later stop joins their threads
};

} // namespace GX_LIB
