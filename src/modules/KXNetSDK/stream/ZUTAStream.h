#pragma once

#include "KXNetSDK/manager/ZUTAManager.h"

// The live view of one URL. It holds the shared device and live adapter, and passes on what they emit.
// One thread at a time starts and stops it. Once stopped it stays so: the owner makes a new one.
class IZUTAStream final : public IKXStream {
public:
    explicit IZUTAStream(ZUTAManagerPtr manager) : m_manager(std::move(manager)) {}

    const char* GetScheme() const override { return "zuta"; }
    // Also starts it.
    int Open(const CKXUrl& url) override;
    int Start() override;
    int Stop() override;
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;

    int GetBitRate() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override;
    int GetHeadPacket(KXPtr<CPacket>& packet) override;
    int SendData(intptr_t data) override;
    int RequestKeyFrame() override;
    int Pause() override;
    int Resume() override;
    int SendUserData(int kind, ByteSpan first, ByteSpan second) override;
    int SendRequest(int first, int second) override;
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third) override;

private:
    // Gives back the device and the live adapter.
    void Detach(bool ends);
    void OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param);
    KXPtr<IZUTAStreamLive> Live() const;

    const ZUTAManagerPtr m_manager;

    // Changed under m_mutex, which is never held while waiting for a callback.
    ZUTADevicePtr m_device;
    KXPtr<IZUTAStreamLive> m_live;
    StreamKeys m_keys;
};
