#include "kxbase/KXStream.h"

#include "kxbase/KXUrl.h"

IKXStream::IKXStream() : m_url(std::make_unique<CKXUrl>()) {}

IKXStream::~IKXStream() = default;

int IKXStream::SetUrl(const char* url)
{
    return m_url->Parse(url);
}

int IKXStream::Open(const CKXUrl& url)
{
    m_url->Copy(url);
    return kOk;
}

int IKXStream::GetHeadPacket(KXPtr<CPacket>& packet)
{
    packet.Reset();
    return kNotSupported;
}

void IKXStream::FinalRelease()
{
    Stop();
    delete this;
}
