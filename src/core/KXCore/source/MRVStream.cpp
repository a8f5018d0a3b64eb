/*
 * Shares one real stream among the users of a URL and its keys. Callers find or make the shared
 * source, and their starts, stops, connections and releases become changes that Settle turns into
 * opening or closing the inner stream, whose events are relayed to the subscribers. A source must
 * claim its URL and keys before it opens; one that finds them taken is settled again when they are
 * freed. Each source's m_mutex guards its inner stream and settling flags.
 */
#include "KXCore/source/MRVStream.h"

#include "KXCore/KXCore.h"
#include "KXMedia/Forward.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXUrl.h"

#include <algorithm>
#include <map>

namespace {

// Guards the list, the URL of each source in it, and the claims.
CKXMutex g_listLock;
// Holds no references; Release takes a source out as its count reaches 0.
std::vector<IMRVStream*> g_sources;
// The URLs and keys whose real stream is opening, open or closing, with the sources that wait for it to close.
std::map<StreamName, std::vector<IMRVStream*>> g_claims;

} // namespace

int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url, const StreamKeys& keys)
{
    source.Reset();
    const KXMD5Digest digest = keys.Digest();
    CKXGuard guard(g_listLock);
    for (IMRVStream* known : g_sources) {
        if (known->m_keysDigest == digest && known->Url().Full() == url.Full()) {
            // Retained under the lock that Release drops the count under, so the source cannot go
            // away in between.
            source = KXRetain(known);
            return kOk;
        }
    }
    source = KXPtr<IMRVStream>::Adopt(new IMRVStream(keys));
    source->Url() = url;
    g_sources.push_back(source.Get());
    return kOk;
}

int IMRVStream::Release()
{
    {
        // Nobody may find a source whose count has reached 0, nor wake it.
        CKXGuard guard(g_listLock);
        if (const int count = DropRef(); count > 0)
            return count;
        std::erase(g_sources, this);
        for (auto& [url, waiting] : g_claims)
            std::erase(waiting, this);
    }
    // May delete this, so no member may be touched afterwards.
    Settle(Change::Released);
    return 0;
}

int IMRVStream::SetUrl(const char* url)
{
    return Open(CKXUrl(url));
}

int IMRVStream::Open(const CKXUrl& url)
{
    {
        CKXGuard list(g_listLock);
        Url() = url;
    }
    // The new URL is read at the next opening; an inner stream that subscribers keep open runs on
    // with the old one.
    Settle(Change::LetGo);
    return kOk;
}

int IMRVStream::Start()
{
    return Settle(Change::HoldOpen);
}

int IMRVStream::Stop()
{
    return Settle(Change::LetGo);
}

int IMRVStream::Connect(void* user, KXSignalCallback callback)
{
    if (m_signal.Connect(user, callback) == kOk)
        Settle(Change::Subscribers);
    return kOk;
}

int IMRVStream::Disconnect(void* user, KXSignalCallback callback)
{
    m_signal.Disconnect(user, callback);
    // Ends a hold from Start as well, so only remaining subscribers keep the stream open.
    Settle(Change::LetGo);
    return kOk;
}

// One caller at a time does the work, in a loop. A call that comes meanwhile, from another thread
// or from a subscriber told of an event, only notes its change and gets kOk at once, so openings
// and closings of a source do not overlap.
int IMRVStream::Settle(Change change)
{
    {
        CKXGuard guard(m_mutex);
        // HoldOpen sets the hold, Subscribers leaves it as it was, and the other changes end it.
        m_heldOpen = change == Change::HoldOpen || (m_heldOpen && change == Change::Subscribers);
        m_released = m_released || change == Change::Released;
        m_changed = true;
        if (std::exchange(m_settling, true))
            return kOk;
    }
    int result = kOk;
    for (;;) {
        bool open = false;
        bool close = false;
        {
            CKXGuard guard(m_mutex);
            // Checked under the same lock that ends the settling, so no change is lost. If Stop
            // comes while the first pass opens for Start, the second pass closes and the third
            // finds nothing new and returns. A failed opening is not retried until another change
            // comes.
            if (!std::exchange(m_changed, false)) {
                m_settling = false;
                if (!m_released)
                    return result;
                break;
            }
            const bool wanted = !m_released && (m_heldOpen || m_signal.GetCount() > 0);
            open = wanted && !m_inner;
            close = !wanted && m_inner;
        }
        if (open)
            result = OpenInner();
        else if (close)
            CloseInner();
    }
    // Released, and closed: nobody else calls it any more.
    delete this;
    return kOk;
}

int IMRVStream::OpenInner()
{
    const CKXUrl url = [this] {
        CKXGuard guard(g_listLock);
        return Url();
    }();
    const StreamName name{url.Full(), m_keysDigest};
    // Not a failure: FreeUrl settles this source again once the claim is gone.
    if (!ClaimUrl(name))
        return kOk;
    const KXPtr<IKXStream> inner = KXCore_Create<IKXStream>("IKXStream", url.Full().c_str());
    if (!inner) {
        FreeUrl(name);
        return ReportFailure(kFailed, url);
    }

    {
        // Set before opening, so that calls made during Open are forwarded and CloseInner can undo
        // a failed one.
        CKXGuard guard(m_mutex);
        m_inner = inner;
        m_innerName = name;
    }
    m_keys.GiveTo(*inner);
    inner->Connect(this, KXCallback<&IMRVStream::OnSourceEvent>);
    // Opening starts the delivery.
    const int result = inner->Open(url);
    if (result == kOk)
        return kOk;
    // Frees the claim before the subscribers hear of the failure.
    CloseInner();
    return ReportFailure(result, url);
}

int IMRVStream::ReportFailure(int result, const CKXUrl& url)
{
    CKXMsg failure;
    failure.SetValue(result);
    failure.url = url;
    Emit(KXEvent::SourceFailed, &failure);
    return result;
}

void IMRVStream::CloseInner()
{
    KXPtr<IKXStream> inner;
    StreamName name;
    {
        CKXGuard guard(m_mutex);
        inner = std::move(m_inner);
        // The name kept from the opening frees the right claim even if Open has changed the URL
        // since.
        name = std::exchange(m_innerName, {});
    }
    if (!inner)
        return;
    // Waits for the relaying callback, unless this is its thread.
    inner->Disconnect(this, KXCallback<&IMRVStream::OnSourceEvent>);
    // A forwarded call may hold the stream a moment longer, but the session ends here, and only then may the URL have
    // another.
    inner->Stop();
    inner.Reset();
    FreeUrl(name);
}

// The entry itself is the claim, and its list holds only those who wait, each once.
bool IMRVStream::ClaimUrl(const StreamName& name)
{
    CKXGuard guard(g_listLock);
    const auto [claim, isFree] = g_claims.try_emplace(name);
    if (!isFree && std::find(claim->second.begin(), claim->second.end(), this) == claim->second.end())
        claim->second.push_back(this);
    return isFree;
}

void IMRVStream::FreeUrl(const StreamName& name)
{
    std::vector<KXPtr<IMRVStream>> waiting;
    {
        CKXGuard guard(g_listLock);
        const auto claim = g_claims.find(name);
        if (claim == g_claims.end())
            return;
        for (IMRVStream* source : claim->second)
            waiting.push_back(KXRetain(source));
        g_claims.erase(claim);
    }
    // Outside the lock, as Settle takes it again. If three still want the stream, the first to
    // claim it opens and the others queue again.
    for (const KXPtr<IMRVStream>& source : waiting)
        source->Settle(Change::Subscribers);
}

KXPtr<IKXStream> IMRVStream::Inner() const
{
    CKXGuard guard(m_mutex);
    // The caller's own reference keeps the stream alive through a forwarded call, which runs
    // without the lock.
    return m_inner;
}

int IMRVStream::OnSourceEvent(void*, KXEvent code, void* data, intptr_t param)
{
    return Emit(code, data, param);
}

int IMRVStream::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    // The keys are part of what a source is found by, so they cannot change; only the same ones
    // are accepted.
    return StreamKeys::From(encrypt, decrypt, media).Digest() == m_keysDigest ? kOk : kWrongState;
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
    // Without an inner stream the caller is left with null, not an earlier packet.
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
