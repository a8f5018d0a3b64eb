#pragma once

#include "KXMedia/StreamKeys.h"

// The one source of a URL, shared by all who play or download it. The real stream is open while there is a subscriber,
// and all its events are relayed. Operations on it give kWrongState while it is not open.
class IMRVStream final : public IKXStream {
public:
    int Release() override;
    const char* GetScheme() const override { return "IMRVSTREAM"; }

    // A stream that is open for subscribers stays as it is.
    int SetUrl(const char* url) override;
    int Open(const CKXUrl& url) override;
    // Opens the real stream; a failure is also emitted as SourceFailed.
    int Start() override;
    // Closes the real stream, unless there is a subscriber.
    int Stop() override;
    int Close() override { return Stop(); }
    // Succeeds even when the real stream does not open. The next subscriber tries again.
    int Connect(void* user, KXSignalCallback callback) override;
    int Disconnect(void* user, KXSignalCallback callback) override;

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
    friend int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url);

    IMRVStream() = default;

    int OpenInner();
    void CloseInner();
    KXPtr<IKXStream> Inner() const;
    int OnSourceEvent(void* sender, KXEvent code, void* data, intptr_t param);

    // Held while the real stream opens or closes, which waits for its callback. Calls that are only forwarded may come
    // from that callback, so they take just m_mutex, which guards the two fields below.
    CKXMutex m_openLock;
    KXPtr<IKXStream> m_inner;
    StreamKeys m_keys;
};

// URLs are compared exactly, credentials included.
int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url);
