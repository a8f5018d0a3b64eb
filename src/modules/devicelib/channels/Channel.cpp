#include "devicelib/channels/Channel.h"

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
    // Before the link lock, which the running callback may want.
    DropCallback();
    if (m_isClosed.exchange(true))
        return false;
    const auto lock = m_device.LockLinksFor(m_type);
    SendStop();
    m_device.RemoveChannel(*this);
    return true;
}

void CDvrChannel::Abandon()
{
    DropCallback();
    m_isClosed = true;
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

} // namespace GX_LIB
