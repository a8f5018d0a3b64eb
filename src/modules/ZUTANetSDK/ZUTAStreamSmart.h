#pragma once

#include "KXMedia/KXStreamSmart.h"
#include "ZUTANetSDK/DVRDeviceManager.h"

// One user's hold on the smart stream of a channel, whose events it repeats. Its calls come from one thread at a time.
class IZUTAStreamSmart final : public IKXStreamSmart {
public:
    explicit IZUTAStreamSmart(std::weak_ptr<IDVRDeviceManager> manager) : m_manager(std::move(manager)) {}
    ~IZUTAStreamSmart() override { Stop(); }

    const char* GetType() const override { return "zuta"; }
    int SetUrl(const CKXUrl& url) override;
    int Start() override;
    int Stop() override;

private:
    void Relay(void*, KXEvent code, void* data, intptr_t param) { Emit(code, data, param); }

    const std::weak_ptr<IDVRDeviceManager> m_manager;
    CKXUrl m_url;
    std::shared_ptr<IDVRDevice> m_device;
    std::shared_ptr<IDVRStreamLive> m_stream;
};
