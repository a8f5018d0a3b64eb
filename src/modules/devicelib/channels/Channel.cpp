#include "devicelib/channels/Channel.h"

#include "devicelib/channels/FrameQueue.h"
#include "devicelib/device/Device.h"

namespace GX_LIB {

int CConnect::AddRef()
{
    int count = m_references;
    while (count > 0 && !m_references.compare_exchange_weak(count, count + 1)) {
    }
    return count > 0 ? count + 1 : 0;
}

int CConnect::Release()
{
    const int count = --m_references;
    if (count == 0)
        delete this;
    return count;
}

CDvrChannel::CDvrChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param)
    : m_device(device), m_type(type), m_param(std::move(param)), m_hasCallback(m_param.callback != nullptr)
{
}

int CDvrChannel::OnData(const DvrPacket& packet)
{
    AddCount(packet.Size());
    return 1;
}

bool CDvrChannel::Close()
{
    const bool wasClosed = m_isClosed.exchange(true);
    // Before the link lock, which the running callback may want.
    DropCallback();
    if (wasClosed)
        return false;
    const auto lock = m_device.LockLinksFor(m_type);
    SendStop();
    m_device.RemoveChannel(*this);
    return true;
}

void CDvrChannel::Abandon()
{
    m_isClosed = true;
    DropCallback();
    m_device.RemoveChannel(*this);
}

void CDvrChannel::StartCount()
{
    m_byteCount = 0;
    m_isCounting = true;
}

void CDvrChannel::AddCount(size_t bytes)
{
    if (m_isCounting)
        m_byteCount += uint32_t(bytes);
}

int64_t CDvrChannel::TakeCount()
{
    m_isCounting = false;
    return m_byteCount.exchange(0);
}

int CDvrChannel::Call(const void* data, int length, int value)
{
    std::lock_guard lock(m_callbackLock);
    return m_hasCallback ? m_param.callback(*this, data, length, value) : kNoCallback;
}

int CDvrChannel::CountUnlessRefused(const DvrPacket& packet, int answer)
{
    if (answer != 0)
        AddCount(packet.Size());
    return answer;
}

void CDvrChannel::DropCallback()
{
    m_hasCallback = false;
    std::lock_guard runningCall(m_callbackLock);
}

void CDvrChannel::NotifyQueued() const
{
    if (m_param.onQueued)
        m_param.onQueued();
}

int CDvrChannel::QueueFrames(CFrameQueue& frames, const DvrPacket& packet)
{
    const bool isSound = frames.Feed(packet.Body());
    if (frames.Size() > 0)
        NotifyQueued();
    if (!isSound)
        return -1;
    AddCount(packet.Size());
    return 0;
}

} // namespace GX_LIB
