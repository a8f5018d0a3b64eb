#include "ZUTANetSDK/ZUTAStreamSmart.h"

#include "kxbase/KXText.h"

int IZUTAStreamSmart::SetUrl(const CKXUrl& url)
{
    return m_stream ? kWrongState : m_url.Copy(url);
}

int IZUTAStreamSmart::Start()
{
    constexpr int kSmartStreamType = 4;
    const auto manager = m_manager.lock();
    if (!manager || m_stream || m_url.IsEmpty())
        return kWrongState;
    const int number = KX_NumberAfter(m_url.Path(), "/mode=smart&idc=").value_or(0);
    if (number < 1)
        return kBadArgument;

    int result = manager->GetDevice(m_device, m_url);
    if (result == kOk)
        result = m_device->OpenStream(m_stream, number - 1, kSmartStreamType, true);
    if (result == kOk)
        return m_stream->Subscribe(this, KXCallback<&IZUTAStreamSmart::Relay>);
    m_device.reset();
    return result;
}

int IZUTAStreamSmart::Stop()
{
    if (m_stream)
        m_stream->Unsubscribe(this, KXCallback<&IZUTAStreamSmart::Relay>);
    m_stream.reset();
    m_device.reset();
    return kOk;
}
