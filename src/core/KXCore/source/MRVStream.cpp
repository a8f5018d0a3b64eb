#include "KXCore/source/MRVStream.h"

#include "KXCore/KXCore.h"
#include "KXMedia/Forward.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXUrl.h"

namespace {

// Guards the list, and the URL of each source in it.
CKXMutex g_listLock;
std::vector<IMRVStream*> g_sources;

} // namespace

int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url)
{
    source.Reset();
    CKXGuard guard(g_listLock);
    for (IMRVStream* known : g_sources) {
        if (known->Url().Full() == url.Full()) {
            source = KXRetain(known);
            return kOk;
        }
    }
    source = KXPtr<IMRVStream>::Adopt(new IMRVStream);
    source->Url() = url;
    g_sources.push_back(source.Get());
    return kOk;
}

int IMRVStream::Release()
{
    {
        // Nobody may find a source whose count has reached 0.
        CKXGuard guard(g_listLock);
        if (const int count = DropRef(); count > 0)
            return count;
        std::erase(g_sources, this);
    }
    CloseInner();
    delete this;
    return 0;
}

int IMRVStream::SetUrl(const char* url)
{
    return Open(CKXUrl(url));
}

int IMRVStream::Open(const CKXUrl& url)
{
    {
        CKXGuard open(m_openLock);
        Stop();
        CKXGuard list(g_listLock);
        Url() = url;
    }
    if (m_signal.GetCount() > 0)
        Start();
    return kOk;
}

int IMRVStream::Start()
{
    CKXMsg failure;
    {
        CKXGuard guard(m_openLock);
        if (Inner() || failure.SetValue(OpenInner()) == kOk)
            return kOk;
        failure.url = Url();
    }
    Emit(KXEvent::SourceFailed, &failure);
    return failure.GetValue();
}

int IMRVStream::OpenInner()
{
    const KXPtr<IKXStream> inner = KXCore_Create<IKXStream>("IKXStream", Url().Full().c_str());
    if (!inner)
        return kFailed;

    StreamKeys keys;
    {
        CKXGuard guard(m_mutex);
        m_inner = inner;
        keys = m_keys;
    }
    keys.GiveTo(*inner);
    inner->Connect(this, KXCallback<&IMRVStream::OnSourceEvent>);
    // Opening starts the delivery.
    const int result = inner->Open(Url());
    if (result != kOk)
        CloseInner();
    return result;
}

int IMRVStream::Stop()
{
    CKXGuard guard(m_openLock);
    if (m_signal.GetCount() == 0)
        CloseInner();
    return kOk;
}

void IMRVStream::CloseInner()
{
    const KXPtr<IKXStream> inner = KX_TakeGuarded(m_mutex, m_inner);
    if (inner)
        inner->Disconnect(this, KXCallback<&IMRVStream::OnSourceEvent>);
}

int IMRVStream::Connect(void* user, KXSignalCallback callback)
{
    if (m_signal.Connect(user, callback) == kOk)
        Start();
    return kOk;
}

int IMRVStream::Disconnect(void* user, KXSignalCallback callback)
{
    m_signal.Disconnect(user, callback);
    return Stop();
}

KXPtr<IKXStream> IMRVStream::Inner() const
{
    CKXGuard guard(m_mutex);
    return m_inner;
}

int IMRVStream::OnSourceEvent(void*, KXEvent code, void* data, intptr_t param)
{
    return Emit(code, data, param);
}

int IMRVStream::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    if (const KXPtr<IKXStream> inner = Inner())
        return inner->SetKeys(encrypt, decrypt, media);

    CKXGuard guard(m_mutex);
    m_keys = StreamKeys::From(encrypt, decrypt, media);
    return kOk;
}

int IMRVStream::GetBitRate()
{
    const KXPtr<IKXStream> inner = Inner();
    return inner ? inner->GetBitRate() : 0;
}

int IMRVStream::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    return ForwardTo(Inner(), &IKXStream::GetMediaDesc, desc);
}

int IMRVStream::GetHeadPacket(KXPtr<CPacket>& packet)
{
    packet.Reset();
    return ForwardTo(Inner(), &IKXStream::GetHeadPacket, packet);
}

int IMRVStream::SendData(intptr_t data)
{
    return ForwardTo(Inner(), &IKXStream::SendData, data);
}

int IMRVStream::RequestKeyFrame()
{
    return ForwardTo(Inner(), &IKXStream::RequestKeyFrame);
}

int IMRVStream::Pause()
{
    return ForwardTo(Inner(), &IKXStream::Pause);
}

int IMRVStream::Resume()
{
    return ForwardTo(Inner(), &IKXStream::Resume);
}

int IMRVStream::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    return ForwardTo(Inner(), &IKXStream::SendUserData, kind, first, second);
}

int IMRVStream::SendRequest(int first, int second)
{
    return ForwardTo(Inner(), &IKXStream::SendRequest, first, second);
}

int IMRVStream::SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third)
{
    return ForwardTo(Inner(), &IKXStream::SendBuffers, kind, first, second, third);
}
