#include "devicelib/services/StreamModule.h"

namespace GX_LIB {

namespace {

// New frames wake the thread; this is how soon a refused one is offered again.
constexpr int kPassIntervalMs = 5;

} // namespace

bool CStreamModule::Start()
{
    return m_thread.Create([this] { DeliveryThreadProc(); });
}

int CStreamModule::Stop()
{
    CloseIf([](const Stream&) { return true; });
    m_thread.Terminate();
    return SDK_OK;
}

int CStreamModule::DropDevice(CDvrDevice& device)
{
    CloseIf([&device](const Stream& stream) { return stream.device == &device; });
    return SDK_OK;
}

int CStreamModule::CloseStream(SdkHandle handle)
{
    return CloseIf([handle](const Stream& stream) { return stream.channel.Get() == handle; }) > 0
               ? SDK_OK
               : SDK_ERR_INVALID_HANDLE;
}

SdkHandle CStreamModule::OpenStream(CDvrDevice& device, DvrChannelType type, DvrOpenParam param,
                                    std::shared_ptr<void> state)
{
    param.onQueued = [this] { m_thread.Wake(); };
    const KXPtr<CDvrChannel> channel = device.OpenChannel(type, param);
    if (!channel)
        return FailWith(SDK_ERR_OPEN_CHANNEL);

    std::lock_guard lock(m_lock);
    if (m_streams.empty())
        m_thread.Wake();
    m_streams.push_back({KXRetain(&device), channel, std::move(state)});
    return channel.Get();
}

std::optional<CStreamModule::Stream> CStreamModule::Find(SdkHandle handle) const
{
    std::lock_guard lock(m_lock);
    for (const Stream& stream : m_streams)
        if (stream.channel.Get() == handle)
            return stream;
    return std::nullopt;
}

void CStreamModule::DeliveryThreadProc()
{
    size_t served = 0;
    while (m_thread.Rest(served > 0 ? kPassIntervalMs : os::kInfinite)) {
        const std::vector<Stream> streams = Streams();
        for (const Stream& stream : streams)
            stream.channel->Deliver();
        served = streams.size();
    }
}

std::vector<CStreamModule::Stream> CStreamModule::Streams() const
{
    std::lock_guard lock(m_lock);
    return m_streams;
}

size_t CStreamModule::CloseIf(const std::function<bool(const Stream&)>& matches)
{
    std::vector<Stream> closing;
    {
        std::lock_guard lock(m_lock);
        closing = TakeIf(m_streams, matches);
    }
    for (const Stream& stream : closing)
        stream.channel->Close();
    return closing.size();
}

} // namespace GX_LIB
