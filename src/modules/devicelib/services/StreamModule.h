#pragma once

#include "devicelib/services/Module.h"

namespace GX_LIB {

// Keeps open streams, each known by its channel's address, and runs the thread that delivers their frames.
// No lock of the module is held while a callback runs or a channel opens or closes.
class CStreamModule : public IDvrModule {
public:
    bool Start() override;
    int Stop() override;
    int DropDevice(CDvrDevice& device) override;

    // Waits for the stream's running callback.
    int CloseStream(SdkHandle handle);

protected:
    struct Stream {
        KXPtr<CDvrDevice> device; // outlives the channel
        KXPtr<CDvrChannel> channel;
        std::shared_ptr<void> state; // the derived module's
    };

    ~CStreamModule() = default;

    // Frames that come before the stream is listed wait in its channel. Sets the last error when it gives no handle.
    SdkHandle OpenStream(CDvrDevice& device, DvrChannelType type, DvrOpenParam param, std::shared_ptr<void> state = {});
    std::optional<Stream> Find(SdkHandle handle) const;

private:
    void DeliveryThreadProc();
    std::vector<Stream> Streams() const;
    // Gives how many there were.
    size_t CloseIf(const std::function<bool(const Stream&)>& matches);

    mutable os::Mutex m_lock;
    std::vector<Stream> m_streams;
    COSThread m_thread;
};

} // namespace GX_LIB
