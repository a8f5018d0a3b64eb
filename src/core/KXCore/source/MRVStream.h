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
    // Opens the real stream, even without a subscriber; a failure is also emitted as SourceFailed.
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

    enum class Change { Subscribers, HoldOpen, LetGo, Released };

    IMRVStream() = default;

    // Opens or closes the real stream until it is as the subscribers want. One thread at a time does so; a change that
    // comes meanwhile is left to it, as it may be waiting for the very callback that makes the change. The one that
    // settles a released source deletes it.
    int Settle(Change change);
    int OpenInner();
    void CloseInner();
    int ReportFailure(int result, const CKXUrl& url);
    KXPtr<IKXStream> Inner() const;
    int OnSourceEvent(void* sender, KXEvent code, void* data, intptr_t param);

    // A camera limits its sessions, so a URL has one real stream at a time, also while one source goes and the next
    // comes. False when another source has it: this one is settled again once it is free.
    bool ClaimUrl(const std::string& url);
    static void FreeUrl(const std::string& url);

    // m_mutex guards these. It is never held while the real stream or a subscriber is called.
    KXPtr<IKXStream> m_inner;
    std::string m_innerUrl;
    StreamKeys m_keys;
    bool m_heldOpen = false;
    bool m_settling = false;
    bool m_changed = false;
    bool m_released = false;
};

// URLs are compared exactly, credentials included.
int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url);
